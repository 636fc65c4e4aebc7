// Unicode text (UTF-8) turned into 8-bit text in the system's code page, where
// the XML list's names and sizes meet the service's 8-bit strings.
#pragma once

#include <memory>
#include <string>

namespace zsr::platform {

// Made once and used for many texts: what the code page needs is looked up
// and prepared when it is made. Characters the code page lacks become '?'.
// On Windows the code page is the ANSI one (CP_ACP); on Linux the character
// set of the environment's locale: text passes unchanged when that set is
// UTF-8, and also when it is ASCII (the C or POSIX locale), since file names
// there are bytes and UTF-8 by convention.
class SystemCodePage {
public:
    SystemCodePage();
    ~SystemCodePage();
    SystemCodePage(const SystemCodePage&) = delete;
    SystemCodePage& operator=(const SystemCodePage&) = delete;

    // Takes the text over: unchanged text is handed back without a copy.
    std::string FromUtf8(std::string utf8);

private:
    struct Converter;
    std::unique_ptr<Converter> m_converter;  // null when text passes unchanged
};

// One text on its own; a loop over many texts keeps one SystemCodePage instead.
std::string Utf8ToSystemCodePage(const std::string& utf8);

}  // namespace zsr::platform
