// POSIX: the folder opened component by component with O_NOFOLLOW; a link is
// read, its target opened the same way, and followed only when root, the
// service's own account or the owner of the folder it leads to owns it.
#include "platform/held_folder.h"

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/posix/held_folder_native.h"

namespace zsr::platform {

namespace {

// As many as the kernel follows in one path: a loop ends here, never hangs.
constexpr int kMostLinks = 40;

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    int Get() const { return m_fd; }
    int Release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// The user's name, or the number when the system knows no name for it.
std::string OwnerName(uid_t uid)
{
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return found->pw_name;
    return "uid " + std::to_string(uid);
}

// The target of the link opened (O_PATH | O_NOFOLLOW) as `link`; empty when unreadable.
std::string LinkTarget(int link)
{
    std::string target(256, '\0');
    for (;;) {
        const ssize_t got = readlinkat(link, "", target.data(), target.size());
        if (got < 0)
            return {};
        if (static_cast<size_t>(got) < target.size()) {
            target.resize(static_cast<size_t>(got));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

std::string Join(const std::string& folder, const std::string& name)
{
    return folder.empty() || folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// One opening of a configured folder; the link count spans the nested targets.
class FolderWalk {
public:
    explicit FolderWalk(const std::string& configured) : m_configured(configured), m_self(geteuid()) {}

    // Opens the folder `path` from the folder `from` (an absolute path starts
    // at the root). `shown` is how messages name `from`. An invalid descriptor
    // (errno set) when there is no folder to open.
    Descriptor Open(int from, const std::string& path, std::string shown)
    {
        Descriptor folder(openat(path.starts_with('/') ? AT_FDCWD : from, path.starts_with('/') ? "/" : ".",
            O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (path.starts_with('/'))
            shown = "/";
        for (size_t at = 0; at < path.size() && folder.Get() >= 0;) {
            const size_t end = std::min(path.find('/', at), path.size());
            const std::string name = path.substr(at, end - at);
            at = end + 1;
            if (name.empty() || name == ".")
                continue;
            Descriptor entry(openat(folder.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            struct stat info {};
            if (entry.Get() < 0 || fstat(entry.Get(), &info) != 0)
                return Descriptor();
            const std::string entryShown = Join(shown, name);
            if (S_ISLNK(info.st_mode)) {
                folder = Follow(folder.Get(), entry.Get(), info.st_uid, shown, entryShown);
            } else if (S_ISDIR(info.st_mode)) {
                folder = std::move(entry);
            } else {
                errno = ENOTDIR;
                return Descriptor();
            }
            shown = entryShown;
        }
        return folder;
    }

private:
    // The folder the link `link` in `folder` leads to, when its owner may set it.
    Descriptor Follow(int folder, int link, uid_t linkOwner, const std::string& folderShown, const std::string& linkShown)
    {
        if (--m_linksLeft < 0)
            throw HeldFolder::Refused("Too many links on the way to \"" + m_configured + "\": not followed");
        const std::string target = LinkTarget(link);
        if (target.empty())
            return Descriptor();
        Descriptor reached = Open(folder, target, folderShown);
        struct stat info {};
        if (reached.Get() < 0 || fstat(reached.Get(), &info) != 0)
            return Descriptor();
        if (linkOwner != 0 && linkOwner != m_self && linkOwner != info.st_uid)
            throw HeldFolder::Refused("Not following the link \"" + linkShown + "\" of " + OwnerName(linkOwner)
                + ": it leads to a folder of " + OwnerName(info.st_uid));
        return reached;
    }

    const std::string& m_configured;
    const uid_t m_self;
    int m_linksLeft = kMostLinks;
};

}  // namespace

HeldFolder::HeldFolder(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

HeldFolder::~HeldFolder()
{
    if (m_impl->fd >= 0)
        close(m_impl->fd);
}

std::unique_ptr<HeldFolder> HeldFolder::Open(const std::string& path)
{
    if (path.empty())
        return nullptr;
    FolderWalk walk(path);
    Descriptor folder = walk.Open(AT_FDCWD, path, "");
    if (folder.Get() < 0)
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->path = path.ends_with('/') ? path : path + "/";
    impl->fd = folder.Release();
    return std::unique_ptr<HeldFolder>(new HeldFolder(std::move(impl)));
}

const std::string& HeldFolder::Path() const
{
    return m_impl->path;
}

HeldFolder::EntryType HeldFolder::TypeOf(const std::string& name) const
{
    struct stat info {};
    if (name.empty() || fstatat(m_impl->fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return EntryType::Missing;
    if (S_ISLNK(info.st_mode))
        return EntryType::Link;
    return S_ISDIR(info.st_mode) ? EntryType::Folder : EntryType::File;
}

bool HeldFolder::Remove(const std::string& name) const
{
    return !name.empty() && unlinkat(m_impl->fd, name.c_str(), 0) == 0;
}

}  // namespace zsr::platform
