// Win32: UTF-8 to UTF-16 to the ANSI code page, the way the 8-bit text of the
// service is made from the list's Unicode text. The system keeps the code
// page's tables, so there is nothing to prepare.
#include "platform/code_page.h"

#include <windows.h>

namespace zsr::platform {

struct SystemCodePage::Converter {};

SystemCodePage::SystemCodePage() = default;

SystemCodePage::~SystemCodePage() = default;

std::string SystemCodePage::FromUtf8(std::string utf8)
{
    if (utf8.empty())
        return utf8;
    const int wideLength = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (wideLength <= 0)
        return utf8;
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), wideLength);
    const int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, out.data(), length, nullptr, nullptr);
    return out;
}

std::string Utf8ToSystemCodePage(const std::string& utf8) { return SystemCodePage().FromUtf8(utf8); }

}  // namespace zsr::platform
