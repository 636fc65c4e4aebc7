// POSIX file-system operations.
#include "platform/file_system.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace zsr::platform {

namespace {

bool StatPath(const std::string& path, struct stat& info)
{
    return !path.empty() && stat(path.c_str(), &info) == 0;
}

// Another volume: as MoveFileA does, copy (never over an existing file), make
// the copy durable, then remove the original. Stopped half way, the original
// is still in place.
bool CopyThenRemove(const std::string& from, const std::string& to)
{
    std::error_code error;
    if (!std::filesystem::copy_file(from, to, std::filesystem::copy_options::none, error))
        return false;
    const int fd = open(to.c_str(), O_RDONLY | O_CLOEXEC);
    const bool durable = fd >= 0 && fsync(fd) == 0;
    if (fd >= 0)
        close(fd);
    if (!durable) {
        unlink(to.c_str());
        return false;
    }
    return unlink(from.c_str()) == 0;
}

}  // namespace

bool FolderExists(const std::string& path)
{
    struct stat info {};
    return StatPath(path, info) && S_ISDIR(info.st_mode);
}

bool FileExists(const std::string& path)
{
    struct stat info {};
    return StatPath(path, info) && !S_ISDIR(info.st_mode);
}

bool EntryExists(const std::string& path)
{
    struct stat info {};
    return !path.empty() && lstat(path.c_str(), &info) == 0;
}

bool CreateFolderWithParents(const std::string& path)
{
    if (path.empty())
        return false;
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (FolderExists(folder))
        return true;
    const size_t cut = folder.rfind('/');
    if (cut != std::string::npos && cut > 0)
        CreateFolderWithParents(folder.substr(0, cut));
    return mkdir(folder.c_str(), 0777) == 0 || (errno == EEXIST && FolderExists(folder));
}

bool MoveFileTo(const std::string& from, const std::string& to)
{
    // Never replace: an archived file of that name must survive.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EXDEV)
        return CopyThenRemove(from, to);
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without RENAME_NOREPLACE: check, then rename.
    if (EntryExists(to))
        return false;
    return rename(from.c_str(), to.c_str()) == 0 || (errno == EXDEV && CopyThenRemove(from, to));
}

bool RemoveFile(const std::string& path)
{
    return unlink(path.c_str()) == 0;
}

}  // namespace zsr::platform
