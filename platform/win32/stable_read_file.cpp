// Win32: a handle opened with FILE_SHARE_READ only (see the header).
#include "platform/stable_read_file.h"

#include <windows.h>

#include "base/Error.h"
#include "platform/win32/held_folder_native.h"
#include "platform/win32/link_reparse.h"
#include "platform/system_error_text.h"

namespace zsr::platform {

struct StableReadFile::Impl {
    HANDLE handle = INVALID_HANDLE_VALUE;
    uint64_t size = 0;
};

namespace {

HANDLE OpenDenyingWriters(const std::string& path, DWORD flags)
{
    return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN | flags, nullptr);
}

bool SameFile(HANDLE first, HANDLE second)
{
    BY_HANDLE_FILE_INFORMATION a {}, b {};
    return GetFileInformationByHandle(first, &a) && GetFileInformationByHandle(second, &b)
        && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh
        && a.nFileIndexLow == b.nFileIndexLow;
}

[[noreturn]] void Fail(DWORD error, HANDLE first, HANDLE second = INVALID_HANDLE_VALUE)
{
    if (first != INVALID_HANDLE_VALUE)
        CloseHandle(first);
    if (second != INVALID_HANDLE_VALUE)
        CloseHandle(second);
    throw Error(SystemErrorText(error));
}

// Opens the entry itself, never what a symbolic link or junction points to: a
// link swapped in after the folder scan is refused. Another kind of reparse
// point is the file (deduplicated, cloud placeholder): it is opened again the
// ordinary way so its content reads as usual, and kept only when that second
// handle is the same file as the first.
HANDLE OpenWithoutFollowingLinks(const std::string& path)
{
    const HANDLE entry = OpenDenyingWriters(path, FILE_FLAG_OPEN_REPARSE_POINT);
    if (entry == INVALID_HANDLE_VALUE)
        Fail(GetLastError(), entry);
    FILE_ATTRIBUTE_TAG_INFO info {};
    if (!GetFileInformationByHandleEx(entry, FileAttributeTagInfo, &info, sizeof info))
        Fail(GetLastError(), entry);
    if (IsLinkReparse(info.FileAttributes, info.ReparseTag))
        Fail(ERROR_CANT_ACCESS_FILE, entry);
    if (!(info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return entry;
    const HANDLE content = OpenDenyingWriters(path, 0);
    if (content == INVALID_HANDLE_VALUE)
        Fail(GetLastError(), entry);
    if (!SameFile(entry, content))
        Fail(ERROR_CANT_ACCESS_FILE, entry, content);
    CloseHandle(entry);
    return content;
}

}  // namespace

StableReadFile::StableReadFile(const std::string& path) : m_impl(std::make_unique<Impl>())
{
    const HANDLE handle = OpenWithoutFollowingLinks(path);
    LARGE_INTEGER size {};
    if (!GetFileSizeEx(handle, &size))
        Fail(GetLastError(), handle);
    m_impl->handle = handle;
    m_impl->size = static_cast<uint64_t>(size.QuadPart);
}

StableReadFile::StableReadFile(const HeldFolder& folder, const std::string& name)
    : StableReadFile(name.empty() ? std::string() : EntriesPath(folder) + name)
{
}

StableReadFile::~StableReadFile()
{
    if (m_impl->handle != INVALID_HANDLE_VALUE)
        CloseHandle(m_impl->handle);
}

uint64_t StableReadFile::Size() const
{
    return m_impl->size;
}

void StableReadFile::Rewind()
{
    LARGE_INTEGER start {};
    if (!SetFilePointerEx(m_impl->handle, start, nullptr, FILE_BEGIN))
        throw Error(SystemErrorText(GetLastError()));
}

size_t StableReadFile::Read(char* buffer, size_t capacity)
{
    const DWORD wanted = static_cast<DWORD>(capacity < 0x40000000u ? capacity : 0x40000000u);
    DWORD got = 0;
    if (!ReadFile(m_impl->handle, buffer, wanted, &got, nullptr))
        throw Error(SystemErrorText(GetLastError()));
    return got;
}

}  // namespace zsr::platform
