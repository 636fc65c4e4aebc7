// POSIX folder search: readdir over the folder, fnmatch(3) for the mask.
#include "platform/folder_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/held_folder_native.h"

namespace zsr::platform {

struct FolderSearch::Impl {
    DIR* dir = nullptr;
    std::string mask;
    bool includeHidden = false;
};

FolderSearch::FolderSearch(const std::string& folder, const std::string& mask, bool includeHidden)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->mask = mask;
    m_impl->includeHidden = includeHidden;
    if (!folder.empty() && !mask.empty())
        m_impl->dir = opendir(folder.c_str());
}

FolderSearch::FolderSearch(const HeldFolder& folder, const std::string& mask, bool includeHidden)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->mask = mask;
    m_impl->includeHidden = includeHidden;
    if (mask.empty())
        return;
    const int fd = openat(FolderDescriptor(folder), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 && !(m_impl->dir = fdopendir(fd)))
        close(fd);
}

FolderSearch::~FolderSearch()
{
    if (m_impl->dir)
        closedir(m_impl->dir);
}

bool FolderSearch::Next(std::string& name)
{
    if (!m_impl->dir)
        return false;
    while (const dirent* entry = readdir(m_impl->dir)) {
        const char* candidate = entry->d_name;
        if (candidate[0] == '.' && !m_impl->includeHidden)
            continue;
        if (fnmatch(m_impl->mask.c_str(), candidate, 0) != 0)
            continue;
        // A symbolic link is not a regular file: others may plant links in the
        // folder, and the service must never read or move what they point to.
        struct stat info {};
        if (fstatat(dirfd(m_impl->dir), candidate, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        name = candidate;
        return true;
    }
    return false;
}

}  // namespace zsr::platform
