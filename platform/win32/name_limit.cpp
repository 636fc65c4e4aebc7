// Win32: NTFS names of 255 UTF-16 units, paths of MAX_PATH for the ANSI functions.
#include "platform/name_limit.h"

#include <windows.h>

namespace zsr::platform {

namespace {

size_t Utf16Units(const std::string& text)
{
    if (text.empty())
        return 0;
    return static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0));
}

}  // namespace

bool NameFits(const std::string& name)
{
    return Utf16Units(name) <= 255;
}

bool PathFits(const std::string& path)
{
    return Utf16Units(path) < MAX_PATH;
}

size_t LastCharacterStart(const std::string& text)
{
    // Lead bytes are only known walking forward.
    size_t start = 0;
    for (size_t i = 0; i < text.size(); i += IsDBCSLeadByte(static_cast<BYTE>(text[i])) && i + 1 < text.size() ? 2 : 1)
        start = i;
    return start;
}

}  // namespace zsr::platform
