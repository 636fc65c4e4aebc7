// Win32: the standard output handle when the starter gave one (a pipe, a
// file); otherwise the starting command's console, attached for the write.
// A GUI-subsystem program started at a prompt gets neither handle nor
// console of its own, and the prompt does not wait for it: the text then
// comes after the prompt, as it does for any such program.
#include "platform/console_output.h"

#include <windows.h>

namespace zsr::platform {
namespace {

bool WriteAll(HANDLE handle, const std::string& text)
{
    size_t written = 0;
    while (written < text.size()) {
        DWORD now = 0;
        if (!WriteFile(handle, text.data() + written, static_cast<DWORD>(text.size() - written), &now, nullptr) || now == 0)
            return false;
        written += now;
    }
    return true;
}

}  // namespace

void WriteToConsole(const std::string& text)
{
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output != nullptr && output != INVALID_HANDLE_VALUE && GetFileType(output) != FILE_TYPE_UNKNOWN) {
        WriteAll(output, text);
        return;
    }
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    HANDLE console = CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) {
        WriteAll(console, text);
        CloseHandle(console);
    }
    FreeConsole();
}

}  // namespace zsr::platform
