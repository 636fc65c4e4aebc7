// POSIX file-system operations.
#include "platform/file_system.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system_error_text.h"

namespace zsr::platform {

namespace {

bool StatPath(const std::string& path, struct stat& info)
{
    // stat follows links, so a link whose target is gone counts as absent here, while EntryExists
    // and LinkExists still see it through lstat.
    return !path.empty() && stat(path.c_str(), &info) == 0;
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
    // Whatever exists and is not a folder passes, devices and sockets included.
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
    // Trailing slashes go first, or the parent of "/a/b/" would come out as "/a/b" itself; a lone
    // "/" stays.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (FolderExists(folder))
        return true;
    const size_t cut = folder.rfind('/');
    // "/a/b" first makes "/a", whose own slash at 0 ends the recursion. The parent's result is
    // ignored because mkdir below fails if it is still missing.
    if (cut != std::string::npos && cut > 0)
        CreateFolderWithParents(folder.substr(0, cut));
    // Another process may create the folder after the check above; EEXIST then counts as success,
    // unless a file holds the name.
    return mkdir(folder.c_str(), 0777) == 0 || (errno == EEXIST && FolderExists(folder));
}

bool LinkExists(const std::string& path)
{
    struct stat info {};
    return !path.empty() && lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool RemoveFile(const std::string& path)
{
    // On a link this removes the link and leaves its target alone.
    return unlink(path.c_str()) == 0;
}

bool CanEnterFolder(const std::string& path, std::string& reason)
{
    if (path.empty()) {
        reason = SystemErrorText(ENOENT);
        return false;
    }
    // Opening it proves a folder that may be read; the search right is asked
    // of the effective user, the one the service's files are reached as.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        reason = SystemErrorText(errno);
        return false;
    }
    ::close(fd);
    if (::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) != 0) {
        reason = SystemErrorText(errno);
        return false;
    }
    return true;
}

}  // namespace zsr::platform
