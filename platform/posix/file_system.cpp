// POSIX file-system operations.
#include "platform/file_system.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace zsr::platform {

namespace {

bool StatPath(const std::string& path, struct stat& info)
{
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

bool LinkExists(const std::string& path)
{
    struct stat info {};
    return !path.empty() && lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool RemoveFile(const std::string& path)
{
    return unlink(path.c_str()) == 0;
}

}  // namespace zsr::platform
