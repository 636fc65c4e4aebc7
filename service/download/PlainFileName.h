// Which listed names the download cycle may turn into local paths.
#pragma once

#include <string>

namespace zsr {

// Not empty, not "." or "..", and no "\", "/" or ":": the name stays inside the
// download folder. No control character (0x01-0x1F, 0x7F) either: Windows
// refuses such names, and on Linux they would hide in listings and logs.
bool IsPlainFileName(const std::string& name);

}  // namespace zsr
