// Unicode text (UTF-8) turned into 8-bit text in the system's code page, where
// the XML list's names and sizes meet the service's 8-bit strings.
#pragma once

#include <string>

namespace zsr::platform {

// Characters the code page lacks become '?'. On Windows the code page is the
// ANSI one (CP_ACP); on Linux the character set of the environment's locale
// (unchanged text on a UTF-8 locale).
std::string Utf8ToSystemCodePage(const std::string& utf8);

}  // namespace zsr::platform
