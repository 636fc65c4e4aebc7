// POSIX: the two folders as descriptors; renameat2, linkat or an O_EXCL copy
// between them, then fsync of both (see the header).
#include "platform/held_sub_folder.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Error.h"
#include "platform/posix/held_folder_native.h"
#include "platform/posix/rename_no_replace.h"
#include "platform/system_error_text.h"

namespace zsr::platform {

struct HeldSubFolder::Impl {
    int folder = -1;
    int sub = -1;
    // Closed also when the constructor throws half way.
    ~Impl()
    {
        if (sub >= 0)
            close(sub);
        if (folder >= 0)
            close(folder);
    }
};

namespace {

[[noreturn]] void Fail(int error)
{
    throw Error(SystemErrorText(error));
}

int OpenSubFolder(int folder, const std::string& name)
{
    return openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Why `name` cannot be held, once opening it failed with `error`.
[[noreturn]] void FailToHold(int folder, const std::string& name, int error)
{
    struct stat info {};
    if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(info.st_mode))
            throw Error(name + " is a link, not a folder");
        if (!S_ISDIR(info.st_mode))
            throw Error(name + " is not a folder");
    }
    Fail(error);
}

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Makes the entries of the folder `folder` durable: fsync needs a descriptor
// that may read, while the held upload folder is an O_PATH one. A failure
// changes nothing for the move that came before; it is not reported.
void SyncFolder(int folder)
{
    const int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

// Copies the regular file `from` into a new entry `to` that nothing stood
// under, makes it durable, then removes the original. Stopped half way, the
// original is still in place.
void CopyThenRemove(int folder, const std::string& from, int sub, const std::string& to)
{
    const int source = openat(folder, from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (source < 0)
        Fail(errno);
    struct stat info {};
    if (fstat(source, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISREG(info.st_mode) ? errno : EINVAL;
        close(source);
        Fail(error);
    }
    const int target = openat(sub, to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, info.st_mode & 0777);
    if (target < 0) {
        const int error = errno;
        close(source);
        Fail(error);
    }
    char buffer[65536];
    int error = 0;
    for (;;) {
        const ssize_t got = read(source, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || (got > 0 && !WriteAll(target, buffer, static_cast<size_t>(got))))
            error = errno;
        if (got <= 0 || error != 0)
            break;
    }
    if (error == 0 && fsync(target) != 0)
        error = errno;
    close(source);
    if (close(target) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        unlinkat(sub, to.c_str(), 0);
        Fail(error);
    }
    // The copy's name first: a power cut must not leave it nowhere.
    fsync(sub);
    if (unlinkat(folder, from.c_str(), 0) != 0)
        Fail(errno);
}

// Opens (creating it when missing) the sub-folder `name` of the held folder.
void HoldSubFolder(HeldSubFolder::Impl& held, const std::string& name)
{
    held.sub = OpenSubFolder(held.folder, name);
    if (held.sub < 0 && errno == ENOENT) {
        // Made where the descriptor points: mkdirat never follows a link planted meanwhile.
        if (mkdirat(held.folder, name.c_str(), 0777) != 0 && errno != EEXIST)
            Fail(errno);
        held.sub = OpenSubFolder(held.folder, name);
    }
    if (held.sub < 0)
        FailToHold(held.folder, name, errno);
    if (faccessat(held.sub, ".", W_OK | X_OK, AT_EACCESS) != 0)
        Fail(errno);
}

}  // namespace

HeldSubFolder::HeldSubFolder(const std::string& folder, const std::string& name) : m_impl(std::make_unique<Impl>())
{
    m_impl->folder = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_impl->folder < 0)
        Fail(errno);
    HoldSubFolder(*m_impl, name);
}

HeldSubFolder::HeldSubFolder(const HeldFolder& folder, const std::string& name) : m_impl(std::make_unique<Impl>())
{
    m_impl->folder = fcntl(FolderDescriptor(folder), F_DUPFD_CLOEXEC, 0);
    if (m_impl->folder < 0)
        Fail(errno);
    HoldSubFolder(*m_impl, name);
}

HeldSubFolder::~HeldSubFolder() = default;

bool HeldSubFolder::Contains(const std::string& entry) const
{
    struct stat info {};
    return fstatat(m_impl->sub, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

void HeldSubFolder::MoveIn(const std::string& from, const std::string& to)
{
    const int error = RenameNoReplace(m_impl->folder, from.c_str(), m_impl->sub, to.c_str());
    if (error == EXDEV)
        CopyThenRemove(m_impl->folder, from, m_impl->sub, to);
    else if (error != 0)
        Fail(error);
    // Both entries, the new one and the one gone, must outlast a power cut
    // before the next post: undone, the move would post the file again.
    fsync(m_impl->sub);
    SyncFolder(m_impl->folder);
}

void HeldSubFolder::ForEachFile(const std::function<void(const std::string&)>& visit) const
{
    // A listing of its own: the held descriptor's position stays untouched.
    const int fd = openat(m_impl->sub, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* listing = fdopendir(fd);
    if (listing == nullptr) {
        close(fd);
        return;
    }
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        struct stat info {};
        const bool plain = entry->d_type == DT_REG
            || (entry->d_type == DT_UNKNOWN && fstatat(m_impl->sub, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISREG(info.st_mode));
        if (plain)
            visit(name);
    }
    closedir(listing);
}

bool HeldSubFolder::RemoveFile(const std::string& entry) const
{
    struct stat info {};
    if (entry.empty() || fstatat(m_impl->sub, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
        return false;
    // unlinkat removes the entry itself: a link swapped in meanwhile goes, never what it leads to.
    return unlinkat(m_impl->sub, entry.c_str(), 0) == 0;
}

}  // namespace zsr::platform
