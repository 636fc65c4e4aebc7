// Win32: a hidden, unshared new file written in large pieces; FlushFileBuffers,
// then MoveFileExA without replacing, with write-through.
#include "platform/partial_file.h"

#include <windows.h>

#include <vector>

#include "base/Error.h"
#include "platform/file_system.h"
#include "platform/name_limit.h"
#include "platform/win32/held_folder_native.h"
#include "platform/system_error_text.h"

namespace zsr::platform {

struct PartialFile::Impl {
    std::string temporaryPath;
    std::string finalPath;
    std::string shownPath;  // the final path as messages name it
    HANDLE handle = INVALID_HANDLE_VALUE;
    uint64_t position = 0;
    bool committed = false;
    // The body arrives in small pieces; the file gets them a MiB at a time.
    std::vector<char> pending;
};

namespace {

std::string CannotCreate(const std::string& path, DWORD error)
{
    return "Cannot create file \"" + path + "\". " + SystemErrorText(error);
}

// The error that making `path` would meet, or 0: a name too long, or anything
// other than a plain file under it (a folder, a link or junction).
DWORD FinalNameError(const std::string& path)
{
    const size_t cut = path.find_last_of("\\/");
    if (!NameFits(cut == std::string::npos ? path : path.substr(cut + 1)) || !PathFits(path))
        return ERROR_FILENAME_EXCED_RANGE;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? 0 : error;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return ERROR_ACCESS_DENIED;
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && LinkExists(path) ? ERROR_ALREADY_EXISTS : 0;
}

constexpr size_t kWritePiece = 1u << 20;

void WriteAll(HANDLE handle, const char* data, size_t size)
{
    while (size > 0) {
        const DWORD piece = static_cast<DWORD>(size < 0x40000000u ? size : 0x40000000u);
        DWORD written = 0;
        if (!WriteFile(handle, data, piece, &written, nullptr) || written == 0)
            throw Error("Stream write error: " + SystemErrorText(GetLastError()));
        data += written;
        size -= written;
    }
}

void WritePending(PartialFile::Impl& file)
{
    WriteAll(file.handle, file.pending.data(), file.pending.size());
    file.pending.clear();
}

}  // namespace

PartialFile::PartialFile(const HeldFolder& folder, const std::string& temporaryName, const std::string& finalName)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->temporaryPath = EntriesPath(folder) + temporaryName;
    m_impl->finalPath = EntriesPath(folder) + finalName;
    m_impl->shownPath = folder.Path() + finalName;
    if (const DWORD error = FinalNameError(m_impl->finalPath))
        throw Error(CannotCreate(m_impl->shownPath, error));
    // Hidden, so an upload scan of the same folder never takes a partial file.
    // CREATE_NEW fails on anything under the name, a link included, and
    // never opens what a link points to.
    m_impl->handle = CreateFileA(m_impl->temporaryPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (m_impl->handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
            throw NameTaken(CannotCreate(m_impl->shownPath, error));
        throw Error(CannotCreate(m_impl->shownPath, error));
    }
    m_impl->pending.reserve(kWritePiece);
}

PartialFile::~PartialFile()
{
    if (m_impl->handle != INVALID_HANDLE_VALUE)
        CloseHandle(m_impl->handle);
    if (!m_impl->committed)
        DeleteFileA(m_impl->temporaryPath.c_str());
}

void PartialFile::Write(const char* data, size_t size)
{
    if (m_impl->pending.size() + size > kWritePiece)
        WritePending(*m_impl);
    if (size >= kWritePiece)
        WriteAll(m_impl->handle, data, size);
    else
        m_impl->pending.insert(m_impl->pending.end(), data, data + size);
    m_impl->position += size;
}

uint64_t PartialFile::Position() const
{
    return m_impl->position;
}

void PartialFile::TruncateTo(uint64_t position)
{
    WritePending(*m_impl);
    LARGE_INTEGER offset {};
    offset.QuadPart = static_cast<LONGLONG>(position);
    if (!SetFilePointerEx(m_impl->handle, offset, nullptr, FILE_BEGIN) || !SetEndOfFile(m_impl->handle))
        throw Error("Stream write error: " + SystemErrorText(GetLastError()));
    m_impl->position = position;
}

void PartialFile::Flush()
{
    WritePending(*m_impl);
    if (!FlushFileBuffers(m_impl->handle))
        throw Error("Stream write error: " + SystemErrorText(GetLastError()));
}

bool PartialFile::Commit()
{
    WritePending(*m_impl);
    CloseHandle(m_impl->handle);
    m_impl->handle = INVALID_HANDLE_VALUE;
    SetFileAttributesA(m_impl->temporaryPath.c_str(), FILE_ATTRIBUTE_NORMAL);
    // Without the replace flag: a file that appeared under the name stays.
    if (!MoveFileExA(m_impl->temporaryPath.c_str(), m_impl->finalPath.c_str(), MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
            return false;
        throw Error(CannotCreate(m_impl->shownPath, error));
    }
    m_impl->committed = true;
    return true;
}

}  // namespace zsr::platform
