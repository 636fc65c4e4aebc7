// Win32: a handle with read, write and delete sharing (see the header).
#include "platform/unobtrusive_read_file.h"

#include <windows.h>

#include "base/Error.h"
#include "platform/system_error_text.h"

namespace zsr::platform {

// Opens an existing file for reading while others may still write, rename or delete it, and reads
// at explicit offsets.
struct UnobtrusiveReadFile::Impl {
    HANDLE handle = INVALID_HANDLE_VALUE;
};

UnobtrusiveReadFile::UnobtrusiveReadFile(const std::string& path) : m_impl(std::make_unique<Impl>())
{
    m_impl->handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // On failure the handle stays invalid, so there is nothing to close.
    if (m_impl->handle == INVALID_HANDLE_VALUE)
        throw Error(SystemErrorText(GetLastError()));
}

UnobtrusiveReadFile::~UnobtrusiveReadFile()
{
    if (m_impl->handle != INVALID_HANDLE_VALUE)
        CloseHandle(m_impl->handle);
}

size_t UnobtrusiveReadFile::ReadAt(uint64_t offset, char* buffer, size_t capacity)
{
    OVERLAPPED at {};
    // The offset is split into halves: 0x100000005 gives Offset 5 and OffsetHigh 1.
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    // One call reads at most 1 GiB, so callers must go by the returned count.
    const DWORD wanted = static_cast<DWORD>(capacity < 0x40000000u ? capacity : 0x40000000u);
    DWORD got = 0;
    if (!ReadFile(m_impl->handle, buffer, wanted, &got, &at)) {
        const DWORD error = GetLastError();
        // Reading at or past the end is no error here but zero bytes.
        if (error == ERROR_HANDLE_EOF)
            return 0;
        throw Error(SystemErrorText(error));
    }
    return got;
}

}  // namespace zsr::platform
