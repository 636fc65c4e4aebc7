// POSIX: a plain new file written out behind the arriving bytes, fsync before
// the rename, fsync of the folder after it.
#include "platform/partial_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Error.h"
#include "platform/name_limit.h"
#include "platform/posix/held_folder_native.h"
#include "platform/posix/rename_no_replace.h"
#include "platform/system_error_text.h"
#include "platform/posix/write_behind.h"

namespace zsr::platform {

struct PartialFile::Impl {
    int folder = -1;  // the held download folder's descriptor, our own copy
    std::string temporaryName;
    std::string finalName;
    std::string finalPath;  // for messages
    int fd = -1;
    uint64_t position = 0;
    bool committed = false;
    std::unique_ptr<WriteBehind> writeBehind;
    // Closed also when the constructor throws half way.
    ~Impl()
    {
        if (folder >= 0)
            close(folder);
    }
};

namespace {

std::string CannotCreate(const std::string& path, int error)
{
    return "Cannot create file \"" + path + "\". " + SystemErrorText(error);
}

void SyncFolder(int folder)
{
    const int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// The error that making `name` in `folder` would meet, or 0: a name too long,
// or anything other than a plain file under it.
int FinalNameError(int folder, const std::string& name, const std::string& path)
{
    if (!NameFits(name) || !PathFits(path))
        return ENAMETOOLONG;
    struct stat info {};
    if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : errno;
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    return S_ISREG(info.st_mode) ? 0 : EEXIST;
}

// Where neither a no-replace rename nor a hard link can be made: a rename
// after a look, the closest this file system allows.
int RenameIfFree(int folder, const char* from, const char* to)
{
    struct stat info {};
    if (fstatat(folder, to, &info, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return renameat(folder, from, folder, to) == 0 ? 0 : errno;
}

}  // namespace

PartialFile::PartialFile(const HeldFolder& folder, const std::string& temporaryName, const std::string& finalName)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->temporaryName = temporaryName;
    m_impl->finalName = finalName;
    m_impl->finalPath = folder.Path() + finalName;
    m_impl->folder = fcntl(FolderDescriptor(folder), F_DUPFD_CLOEXEC, 0);
    if (m_impl->folder < 0)
        throw Error(CannotCreate(m_impl->finalPath, errno));
    if (const int error = FinalNameError(m_impl->folder, finalName, m_impl->finalPath))
        throw Error(CannotCreate(m_impl->finalPath, error));
    m_impl->fd = openat(m_impl->folder, temporaryName.c_str(),
        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (m_impl->fd < 0 && errno == EEXIST)
        throw NameTaken(CannotCreate(m_impl->finalPath, errno));
    if (m_impl->fd < 0)
        throw Error(CannotCreate(m_impl->finalPath, errno));
    m_impl->writeBehind = std::make_unique<WriteBehind>(m_impl->fd);
}

PartialFile::~PartialFile()
{
    // The write-out thread must not outlive the descriptor it uses.
    m_impl->writeBehind.reset();
    if (m_impl->fd >= 0)
        close(m_impl->fd);
    if (!m_impl->committed)
        unlinkat(m_impl->folder, m_impl->temporaryName.c_str(), 0);
}

void PartialFile::Write(const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = write(m_impl->fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw Error("Stream write error: " + SystemErrorText(written < 0 ? errno : ENOSPC));
        data += written;
        size -= static_cast<size_t>(written);
        m_impl->position += static_cast<uint64_t>(written);
    }
    m_impl->writeBehind->Written(m_impl->position);
}

uint64_t PartialFile::Position() const
{
    return m_impl->position;
}

void PartialFile::TruncateTo(uint64_t position)
{
    const auto offset = static_cast<off_t>(position);
    if (ftruncate(m_impl->fd, offset) != 0 || lseek(m_impl->fd, offset, SEEK_SET) < 0)
        throw Error("Stream write error: " + SystemErrorText(errno));
    m_impl->position = position;
    m_impl->writeBehind->CutTo(position);
}

void PartialFile::Flush()
{
    // A write-out error met on the way was reported to that call only; the
    // fsync below would not see it again.
    if (const int earlier = m_impl->writeBehind->Finish())
        throw Error("Stream write error: " + SystemErrorText(earlier));
    if (fsync(m_impl->fd) != 0)
        throw Error("Stream write error: " + SystemErrorText(errno));
    // Nobody reads the file again soon; its pages are clean now.
    m_impl->writeBehind->DropAll();
}

bool PartialFile::Commit()
{
    m_impl->writeBehind->Finish();
    const int closed = close(m_impl->fd);
    const int closeError = errno;
    m_impl->fd = -1;
    if (closed != 0)
        throw Error("Stream write error: " + SystemErrorText(closeError));
    const char* from = m_impl->temporaryName.c_str();
    const char* to = m_impl->finalName.c_str();
    int error = RenameNoReplace(m_impl->folder, from, m_impl->folder, to);
    if (error == EXDEV)
        error = RenameIfFree(m_impl->folder, from, to);
    if (error == EEXIST)
        return false;
    if (error != 0)
        throw Error(CannotCreate(m_impl->finalPath, error));
    m_impl->committed = true;
    // The name must survive a power cut before the script is told the file arrived.
    SyncFolder(m_impl->folder);
    return true;
}

}  // namespace zsr::platform
