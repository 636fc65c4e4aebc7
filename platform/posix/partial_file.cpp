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
#include "platform/posix/system_error_text.h"
#include "platform/posix/write_behind.h"

namespace zsr::platform {

struct PartialFile::Impl {
    std::string temporaryPath;
    std::string finalPath;
    int fd = -1;
    uint64_t position = 0;
    bool committed = false;
    std::unique_ptr<WriteBehind> writeBehind;
};

namespace {

std::string CannotCreate(const std::string& path, int error)
{
    return "Cannot create file \"" + path + "\". " + SystemErrorText(error);
}

void SyncFolderOf(const std::string& path)
{
    const size_t cut = path.rfind('/');
    const std::string folder = cut == std::string::npos ? "." : path.substr(0, cut + 1);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// The error that making `path` would meet, or 0: a name too long, or anything
// other than a plain file under it.
int FinalNameError(const std::string& path)
{
    const size_t cut = path.rfind('/');
    if (!NameFits(cut == std::string::npos ? path : path.substr(cut + 1)) || !PathFits(path))
        return ENAMETOOLONG;
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        return errno == ENOENT ? 0 : errno;
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    return S_ISREG(info.st_mode) ? 0 : EEXIST;
}

}  // namespace

PartialFile::PartialFile(const std::string& temporaryPath, const std::string& finalPath)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->temporaryPath = temporaryPath;
    m_impl->finalPath = finalPath;
    if (const int error = FinalNameError(finalPath))
        throw Error(CannotCreate(finalPath, error));
    m_impl->fd = open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (m_impl->fd < 0 && errno == EEXIST)
        throw NameTaken(CannotCreate(finalPath, errno));
    if (m_impl->fd < 0)
        throw Error(CannotCreate(finalPath, errno));
    m_impl->writeBehind = std::make_unique<WriteBehind>(m_impl->fd);
}

PartialFile::~PartialFile()
{
    // The write-out thread must not outlive the descriptor it uses.
    m_impl->writeBehind.reset();
    if (m_impl->fd >= 0)
        close(m_impl->fd);
    if (!m_impl->committed)
        unlink(m_impl->temporaryPath.c_str());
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

void PartialFile::Commit()
{
    m_impl->writeBehind->Finish();
    const int closed = close(m_impl->fd);
    const int closeError = errno;
    m_impl->fd = -1;
    if (closed != 0)
        throw Error("Stream write error: " + SystemErrorText(closeError));
    if (rename(m_impl->temporaryPath.c_str(), m_impl->finalPath.c_str()) != 0)
        throw Error(CannotCreate(m_impl->finalPath, errno));
    m_impl->committed = true;
    // The name must survive a power cut before the script is told the file arrived.
    SyncFolderOf(m_impl->finalPath);
}

}  // namespace zsr::platform
