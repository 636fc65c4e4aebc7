// POSIX: whole-file replacement through a flushed temporary and rename(2),
// appends with O_APPEND to whatever the file holds, a log renamed away by
// rename(2).
#include "platform/safe_file.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/portable/safe_file.h"

namespace zsr::platform {

bool SameFileName(std::string_view first, std::string_view second) { return first == second; }

namespace {

std::string SystemText(int error) { return std::strerror(error); }

FileResult Failure(FileStatus status, int error) { return {status, SystemText(error), {}}; }

FileIdentity IdentityOf(const struct stat& info)
{
    return {true, static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
        static_cast<uint64_t>(info.st_size), static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

// Closes the descriptor on every road out.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    int Release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// Writes all of `bytes`; false with errno set when the system took fewer.
bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : path.substr(0, slash));
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a replacement lands on. A link in the programs' folder may point to
// where the file really lives (a folder its users may write, the programs'
// folder not): the temporary is made beside the link's target and renamed over
// it, so the link stays. One level only: rename(2) replaces a link found at the
// target itself instead of following it.
std::string ReplacedPath(const std::string& path)
{
    char target[4096];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof target)
        return path;
    const std::string linked(target, static_cast<size_t>(length));
    if (linked.front() == '/')
        return linked;
    return FolderOf(path) + "/" + linked;
}

// A file that could not be opened for reading: missing, or not readable.
FileResult OpenFailure(int error)
{
    return error == ENOENT ? FileResult {FileStatus::Missing, SystemText(error), {}} : Failure(FileStatus::CannotOpen, error);
}

// Appends the rest of the file to `bytes`; TooLarge once they would pass
// `limit` (the file may grow while it is read). `bytes` is empty after a failure.
FileResult ReadRest(int fd, std::string& bytes, uint64_t limit)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            bytes.clear();
            return Failure(FileStatus::CannotOpen, errno);
        }
        if (got == 0)
            return {};
        if (bytes.size() + static_cast<uint64_t>(got) > limit) {
            bytes.clear();
            return {FileStatus::TooLarge, {}, {}};
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
}

}  // namespace

FileResult ReadWholeFile(const std::string& path, std::string& bytes, ReadSharing)
{
    // Without mandatory locks there is nobody to deny: writers replace the
    // file by rename, and a reader keeps the version it opened.
    bytes.clear();
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.Valid())
        return OpenFailure(errno);
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0)
        return Failure(FileStatus::CannotOpen, errno);
    if (S_ISDIR(info.st_mode))
        return Failure(FileStatus::CannotOpen, EISDIR);
    bytes.reserve(static_cast<size_t>(info.st_size));
    if (FileResult failed = ReadRest(file.Get(), bytes, UINT64_MAX); failed.status != FileStatus::Ok)
        return failed;
    return {FileStatus::Ok, {}, IdentityOf(info)};
}

FileResult ReadSmallFile(const std::string& linkOrPath, std::string& bytes, uint64_t limit)
{
    bytes.clear();
    // Never blocks: a FIFO opens at once without a writer, and is refused
    // below before anything is read from it.
    Descriptor file(::open(ReplacedPath(linkOrPath).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (!file.Valid()) {
        if (errno == ELOOP)
            return Failure(FileStatus::LinkToLink, errno);
        if (errno == ENXIO)  // a socket, or a device without its driver
            return {FileStatus::NotRegular, {}, {}};
        if (errno == EACCES)
            return Failure(FileStatus::Refused, errno);
        return OpenFailure(errno);
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0)
        return Failure(FileStatus::CannotOpen, errno);
    if (!S_ISREG(info.st_mode))
        return {FileStatus::NotRegular, {}, {}};
    if (static_cast<uint64_t>(info.st_size) > limit)
        return {FileStatus::TooLarge, {}, {}};
    bytes.reserve(static_cast<size_t>(info.st_size));
    if (FileResult failed = ReadRest(file.Get(), bytes, limit); failed.status != FileStatus::Ok)
        return failed;
    return {FileStatus::Ok, {}, IdentityOf(info)};
}

FileResult CheckReadable(const std::string& path)
{
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.Valid())
        return OpenFailure(errno);
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0)
        return Failure(FileStatus::CannotOpen, errno);
    if (S_ISDIR(info.st_mode))
        return Failure(FileStatus::CannotOpen, EISDIR);
    return {FileStatus::Ok, {}, IdentityOf(info)};
}

// The rights follow the replaced file: on Linux the settings folder's group
// and mode are what shut out other users. Only EveryoneReads sets the mode.
FileResult ReplaceWholeFile(const std::string& linkOrPath, std::string_view bytes, FileRights rights, Durability durability,
    LinkAtName link)
{
    const std::string path = link == LinkAtName::Replace ? linkOrPath : ReplacedPath(linkOrPath);
    // The rename would replace even a write-protected file: refuse as a
    // direct write would. The new file keeps the old one's permissions.
    // A pipe or socket planted there is no file to protect: the rename
    // replaces it with one, like a missing file; so is a link to be replaced.
    mode_t mode = 0666;
    gid_t group = static_cast<gid_t>(-1);
    struct stat found {};
    const bool plantedNonFile = ::lstat(path.c_str(), &found) == 0
        && (S_ISFIFO(found.st_mode) || S_ISSOCK(found.st_mode) || (link == LinkAtName::Replace && S_ISLNK(found.st_mode)));
    if (!plantedNonFile) {
        Descriptor existing(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
        if (existing.Valid()) {
            struct stat info {};
            if (::fstat(existing.Get(), &info) == 0) {
                mode = info.st_mode & 07777;
                group = info.st_gid;
            }
        } else if (errno != ENOENT) {
            return Failure(FileStatus::CannotCreate, errno);
        }
    }

    const std::string temporary = TemporaryPathFor(path, static_cast<uint64_t>(::getpid()));
    Descriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!file.Valid())
        return Failure(FileStatus::CannotCreate, errno);
    // ... and its group, where the writer belongs to it (a set-group-ID
    // folder gives the same group anyway); the mode follows, since a change
    // of group may clear the set-group-ID bit.
    if (group != static_cast<gid_t>(-1))
        (void)::fchown(file.Get(), static_cast<uid_t>(-1), group);
    if (rights == FileRights::EveryoneReads)
        mode = 0644;
    if (mode != 0666)
        ::fchmod(file.Get(), mode);

    FileResult result;
    struct stat info {};
    if (!WriteAll(file.Get(), bytes) || (durability == Durability::SurvivesPowerCut && ::fsync(file.Get()) != 0))
        result = Failure(FileStatus::ShortWrite, errno);
    else if (::fstat(file.Get(), &info) != 0)
        result = Failure(FileStatus::ShortWrite, errno);
    else if (::close(file.Release()) != 0)
        result = Failure(FileStatus::ShortWrite, errno);
    else if (::rename(temporary.c_str(), path.c_str()) != 0)
        result = Failure(FileStatus::CannotCreate, errno);
    else
        return {FileStatus::Ok, {}, IdentityOf(info)};

    ::unlink(temporary.c_str());
    return result;
}

FileResult AppendOnNewLine(const std::string& path, std::string_view bytes)
{
    Descriptor file(::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666));
    if (!file.Valid())
        return Failure(FileStatus::CannotCreate, errno);
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0)
        return Failure(FileStatus::CannotCreate, errno);
    if (S_ISDIR(info.st_mode))
        return Failure(FileStatus::CannotCreate, EISDIR);
    char last = '\n';
    if (info.st_size > 0 && ::pread(file.Get(), &last, 1, info.st_size - 1) != 1)
        return Failure(FileStatus::CannotCreate, errno);
    const bool lineOpen = last != '\n' && last != '\r';

    if ((lineOpen && !WriteAll(file.Get(), "\r\n")) || !WriteAll(file.Get(), bytes) || ::fdatasync(file.Get()) != 0) {
        const int error = errno;
        // Leave the file as we found it rather than with a torn record.
        if (::ftruncate(file.Get(), info.st_size) == 0)
            ::fdatasync(file.Get());
        return Failure(FileStatus::ShortWrite, error);
    }
    if (::fstat(file.Get(), &info) != 0)
        return Failure(FileStatus::ShortWrite, errno);
    return {FileStatus::Ok, {}, IdentityOf(info)};
}

void RemoveLeftoverTemporaries(const std::string& linkOrPath)
{
    const std::string path = ReplacedPath(linkOrPath);
    const std::string folder = FolderOf(path);
    const std::string name = NameOf(path);
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr)
        return;
    while (const dirent* entry = ::readdir(directory)) {
        if (IsTemporaryOf(entry->d_name, name))
            ::unlink((folder + "/" + entry->d_name).c_str());
    }
    ::closedir(directory);
}

std::string WrittenPath(const std::string& path) { return ReplacedPath(path); }

std::optional<uint64_t> FileSize(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return std::nullopt;
    return static_cast<uint64_t>(info.st_size);
}

FileResult RenameReplacing(const std::string& from, const std::string& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
        return Failure(FileStatus::CannotCreate, errno);
    return {};
}

}  // namespace zsr::platform
