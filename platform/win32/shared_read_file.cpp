// Win32: a handle opened with FILE_SHARE_READ only (see the header).
#include "platform/shared_read_file.h"

#include <windows.h>

#include "common/error/Error.h"
#include "platform/win32/system_error_text.h"

namespace zsr::platform {

// Reads a file in sequence through one handle that keeps others from opening it for writing or
// deletion meanwhile. The size is taken once, at opening. Read moves the handle's own position
// forward and Rewind sets it back to the start, so all users of one object share that position.
struct SharedReadFile::Impl {
    HANDLE handle = INVALID_HANDLE_VALUE;
    uint64_t size = 0;
};

SharedReadFile::SharedReadFile(const std::string& path) : m_impl(std::make_unique<Impl>())
{
    const HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw Error(SystemErrorText(GetLastError()));
    LARGE_INTEGER size {};
    if (!GetFileSizeEx(handle, &size)) {
        // The destructor does not run when the constructor throws, so the handle is closed by
        // hand, after the error code is saved from being overwritten.
        const DWORD error = GetLastError();
        CloseHandle(handle);
        throw Error(SystemErrorText(error));
    }
    m_impl->handle = handle;
    m_impl->size = static_cast<uint64_t>(size.QuadPart);
}

SharedReadFile::~SharedReadFile()
{
    if (m_impl->handle != INVALID_HANDLE_VALUE)
        CloseHandle(m_impl->handle);
}

uint64_t SharedReadFile::Size() const
{
    return m_impl->size;
}

void SharedReadFile::Rewind()
{
    LARGE_INTEGER start {};
    if (!SetFilePointerEx(m_impl->handle, start, nullptr, FILE_BEGIN))
        throw Error(SystemErrorText(GetLastError()));
}

size_t SharedReadFile::Read(char* buffer, size_t capacity)
{
    // ReadFile counts in 32 bits, so one call asks for 1 GiB at most: filling a 3 GiB buffer takes
    // at least three calls.
    const DWORD wanted = static_cast<DWORD>(capacity < 0x40000000u ? capacity : 0x40000000u);
    DWORD got = 0;
    if (!ReadFile(m_impl->handle, buffer, wanted, &got, nullptr))
        throw Error(SystemErrorText(GetLastError()));
    return got;
}

}  // namespace zsr::platform
