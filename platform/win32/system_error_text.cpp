// Win32: FormatMessage from the system's message table.
#include "platform/system_error_text.h"

#include <windows.h>

namespace zsr::platform {

// Lets FormatMessage allocate the text, copies it into a string, frees the buffer with LocalFree,
// then strips the line break and spaces at its end. An error code the system has no text for gives
// an empty string.
std::string SystemErrorText(uint32_t error)
{
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
        reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length > 0 && text ? std::string(text, length) : std::string();
    if (text)
        LocalFree(text);
    while (!message.empty() && (message.back() == '\r' || message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return message;
}

}  // namespace zsr::platform
