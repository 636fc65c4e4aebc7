// Win32: whole-file replacement through a flushed temporary and MoveFileEx,
// appends to whatever the file holds. Every write opens the log without sharing, so it fails while another
// program holds the file open. A log is renamed away by MoveFileEx, which
// fails while a reader holds it without delete sharing.
#include "platform/safe_file.h"

#include <windows.h>

#include <optional>

#include "platform/portable/safe_file.h"
#include "platform/win32/administrators_only.h"
#include "platform/win32/link_reparse.h"

namespace zsr::platform {

bool SameFileName(std::string_view first, std::string_view second)
{
    return first.size() == second.size()
        && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, first.data(), static_cast<int>(first.size()), second.data(),
               static_cast<int>(second.size())) == CSTR_EQUAL;
}

namespace {

std::string SystemText(DWORD error)
{
    char* buffer = nullptr;
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string text = length > 0 && buffer != nullptr ? std::string(buffer, length) : "System error " + std::to_string(error);
    if (buffer != nullptr)
        LocalFree(buffer);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

FileResult Failure(FileStatus status, DWORD error) { return {status, SystemText(error), {}}; }

bool IsMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND; }

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info)
{
    return {true, info.dwVolumeSerialNumber, (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
        (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
        static_cast<int64_t>((static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime)};
}

// Closes the handle on every road out.
class Handle {
public:
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE Get() const { return m_handle; }
    bool Valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    void Close()
    {
        if (Valid())
            CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE m_handle;
};

bool WriteAll(HANDLE file, std::string_view bytes)
{
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr))
            return false;
        if (written == 0) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

// The identity as a later open will see it: the write time settles when the
// writing handle is closed.
FileResult IdentityByPath(const std::string& path)
{
    Handle file(CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION info {};
    if (!file.Valid() || !GetFileInformationByHandle(file.Get(), &info))
        return {FileStatus::Ok, {}, {}};  // written; unknown identity only costs a whole rewrite next time
    return {FileStatus::Ok, {}, IdentityOf(info)};
}

size_t NameStart(const std::string& path)
{
    const size_t separator = path.find_last_of("\\/:");
    return separator == std::string::npos ? 0 : separator + 1;
}

// A file that could not be opened for reading: missing, or not readable.
FileResult OpenFailure(DWORD error)
{
    return IsMissing(error) || error == ERROR_PATH_NOT_FOUND ? FileResult {FileStatus::Missing, SystemText(error), {}}
                                                             : Failure(FileStatus::CannotOpen, error);
}

// Appends the rest of the file to `bytes`; TooLarge once they would pass
// `limit` (the file may grow while it is read). `bytes` is empty after a failure.
FileResult ReadRest(HANDLE file, std::string& bytes, uint64_t limit)
{
    LARGE_INTEGER size {};
    if (GetFileSizeEx(file, &size) && static_cast<uint64_t>(size.QuadPart) <= limit)
        bytes.reserve(static_cast<size_t>(size.QuadPart));
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
            const DWORD error = GetLastError();
            bytes.clear();
            return Failure(FileStatus::CannotOpen, error);
        }
        if (got == 0)
            return {};
        if (bytes.size() + got > limit) {
            bytes.clear();
            return {FileStatus::TooLarge, {}, {}};
        }
        bytes.append(buffer, got);
    }
}

}  // namespace

FileResult ReadWholeFile(const std::string& path, std::string& bytes, ReadSharing sharing)
{
    bytes.clear();
    const DWORD share = sharing == ReadSharing::DenyWriters ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    Handle file(CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid())
        return OpenFailure(GetLastError());
    BY_HANDLE_FILE_INFORMATION info {};
    if (!GetFileInformationByHandle(file.Get(), &info))
        return Failure(FileStatus::CannotOpen, GetLastError());
    if (FileResult failed = ReadRest(file.Get(), bytes, UINT64_MAX); failed.status != FileStatus::Ok)
        return failed;
    return {FileStatus::Ok, {}, IdentityOf(info)};
}

FileResult ReadSmallFile(const std::string& path, std::string& bytes, uint64_t limit)
{
    bytes.clear();
    // Backup semantics open a folder too, so it is told apart below; a link
    // or junction is opened itself, not what it leads to.
    Handle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.Valid()) {
        const DWORD error = GetLastError();
        return error == ERROR_ACCESS_DENIED ? Failure(FileStatus::Refused, error) : OpenFailure(error);
    }
    // A device name (NUL, CON, COM1) or a named pipe is refused before any read.
    if (GetFileType(file.Get()) != FILE_TYPE_DISK)
        return {FileStatus::NotRegular, {}, {}};
    FILE_ATTRIBUTE_TAG_INFO tag {};
    BY_HANDLE_FILE_INFORMATION info {};
    if (!GetFileInformationByHandleEx(file.Get(), FileAttributeTagInfo, &tag, sizeof tag)
        || !GetFileInformationByHandle(file.Get(), &info))
        return Failure(FileStatus::CannotOpen, GetLastError());
    if (IsLinkReparse(tag.FileAttributes, tag.ReparseTag) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return {FileStatus::NotRegular, {}, {}};
    if (((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow) > limit)
        return {FileStatus::TooLarge, {}, {}};
    if (FileResult failed = ReadRest(file.Get(), bytes, limit); failed.status != FileStatus::Ok)
        return failed;
    return {FileStatus::Ok, {}, IdentityOf(info)};
}

FileResult CheckReadable(const std::string& path)
{
    // Others may read meanwhile but not write, as for a read of the log.
    Handle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid())
        return OpenFailure(GetLastError());
    BY_HANDLE_FILE_INFORMATION info {};
    if (!GetFileInformationByHandle(file.Get(), &info))
        return Failure(FileStatus::CannotOpen, GetLastError());
    return {FileStatus::Ok, {}, IdentityOf(info)};
}

// How long a replacement waits for a reader to let go: 40 x 50 ms.
constexpr int kReplaceAttempts = 40;
constexpr DWORD kReplaceRetryMs = 50;

FileResult ReplaceWholeFile(const std::string& path, std::string_view bytes, FileRights rights, Durability durability,
    LinkAtName link)
{
    // The file as a writer would meet it: missing is fine; write-protected,
    // held open for writing by another program or a missing folder is not.
    // Readers are let in: a window that reads the log with full sharing must
    // never make a write of the service fail. A link to be replaced is met
    // as itself, not as what it leads to.
    {
        const DWORD flags = FILE_ATTRIBUTE_NORMAL | (link == LinkAtName::Replace ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
        Handle existing(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
            flags, nullptr));
        if (!existing.Valid() && !IsMissing(GetLastError()))
            return Failure(FileStatus::CannotCreate, GetLastError());
    }

    // Given at creation, the rights hold before the first byte is written,
    // and the rename keeps them.
    std::optional<AdministratorsOnlyDescriptor> administratorsOnly;
    SECURITY_ATTRIBUTES attributes {sizeof attributes, nullptr, FALSE};
    if (rights == FileRights::AdministratorsOnly) {
        administratorsOnly.emplace();
        if (!administratorsOnly->Get())
            return Failure(FileStatus::CannotCreate, administratorsOnly->Error());
        attributes.lpSecurityDescriptor = administratorsOnly->Get();
    }
    const std::string temporary = TemporaryPathFor(path, GetCurrentProcessId());
    Handle file(CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, attributes.lpSecurityDescriptor ? &attributes : nullptr,
        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid())
        return Failure(FileStatus::CannotCreate, GetLastError());

    const bool durable = durability == Durability::SurvivesPowerCut;
    FileResult result;
    if (!WriteAll(file.Get(), bytes) || (durable && !FlushFileBuffers(file.Get()))) {
        result = Failure(FileStatus::ShortWrite, GetLastError());
    } else {
        file.Close();
        const DWORD flags = MOVEFILE_REPLACE_EXISTING | (durable ? MOVEFILE_WRITE_THROUGH : 0);
        // A reader that holds the file (with every kind of sharing) keeps it
        // from being replaced until it closes; readers hold it only briefly.
        for (int attempt = 0;; ++attempt) {
            if (MoveFileExA(temporary.c_str(), path.c_str(), flags))
                return IdentityByPath(path);
            const DWORD error = GetLastError();
            if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || attempt == kReplaceAttempts) {
                result = Failure(FileStatus::CannotCreate, error);
                break;
            }
            Sleep(kReplaceRetryMs);
        }
    }
    file.Close();
    DeleteFileA(temporary.c_str());
    return result;
}

FileResult AppendOnNewLine(const std::string& path, std::string_view bytes)
{
    // Readers that let writers in may read meanwhile.
    Handle file(CreateFileA(path.c_str(), GENERIC_WRITE | GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid())
        return Failure(FileStatus::CannotCreate, GetLastError());
    LARGE_INTEGER size {};
    if (!GetFileSizeEx(file.Get(), &size))
        return Failure(FileStatus::CannotCreate, GetLastError());
    char last = '\n';
    if (size.QuadPart > 0) {
        LARGE_INTEGER lastByte {};
        lastByte.QuadPart = size.QuadPart - 1;
        DWORD read = 0;
        if (!SetFilePointerEx(file.Get(), lastByte, nullptr, FILE_BEGIN) || !ReadFile(file.Get(), &last, 1, &read, nullptr) || read != 1)
            return Failure(FileStatus::CannotCreate, GetLastError());
    }
    const bool lineOpen = last != '\n' && last != '\r';

    if (!SetFilePointerEx(file.Get(), size, nullptr, FILE_BEGIN))
        return Failure(FileStatus::ShortWrite, GetLastError());
    if ((lineOpen && !WriteAll(file.Get(), "\r\n")) || !WriteAll(file.Get(), bytes) || !FlushFileBuffers(file.Get())) {
        const DWORD error = GetLastError();
        // Leave the file as we found it rather than with a torn record.
        if (SetFilePointerEx(file.Get(), size, nullptr, FILE_BEGIN) && SetEndOfFile(file.Get()))
            FlushFileBuffers(file.Get());
        return Failure(FileStatus::ShortWrite, error);
    }
    file.Close();
    return IdentityByPath(path);
}

void RemoveLeftoverTemporaries(const std::string& path)
{
    const size_t nameStart = NameStart(path);
    const std::string folder = path.substr(0, nameStart);
    const std::string name = path.substr(nameStart);
    WIN32_FIND_DATAA found {};
    HANDLE search = FindFirstFileA((path + std::string(kTemporaryTag) + "*" + std::string(kTemporaryEnd)).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (IsTemporaryOf(found.cFileName, name))
            DeleteFileA((folder + found.cFileName).c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

std::string WrittenPath(const std::string& path) { return path; }

std::optional<uint64_t> FileSize(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data {};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return std::nullopt;
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

FileResult RenameReplacing(const std::string& from, const std::string& to)
{
    if (!MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING))
        return Failure(FileStatus::CannotCreate, GetLastError());
    return {};
}

}  // namespace zsr::platform
