// POSIX: the settings group is the group of the settings file, which the
// package gives to root and its members. A prepared file is judged by its
// owner, its mode and its access ACL, and so is its folder: a folder others
// may write lets them replace the file, unless it is sticky (as /tmp), where
// only the file's owner, the folder's owner and root may.
#include "platform/settings_access.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace zsr::platform {
namespace {

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : path.substr(0, slash));
}

// The path a link at `path` leads to, one level; `path` itself otherwise.
std::string LinkTarget(const std::string& path)
{
    char target[4096];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof target)
        return path;
    const std::string linked(target, static_cast<size_t>(length));
    return linked.front() == '/' ? linked : FolderOf(path) + "/" + linked;
}

// The group of the settings file, or of its folder while there is none.
std::optional<gid_t> SettingsGroup(const std::string& settingsPath)
{
    const std::string path = LinkTarget(settingsPath);
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 || ::stat(FolderOf(path).c_str(), &info) == 0)
        return info.st_gid;
    return std::nullopt;
}

bool InGroup(gid_t group)
{
    if (::getegid() == group)
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int got = ::getgroups(count, groups.data());
    for (int i = 0; i < got; ++i) {
        if (groups[static_cast<size_t>(i)] == group)
            return true;
    }
    return false;
}

std::string UserName(uid_t user)
{
    const passwd* entry = ::getpwuid(user);
    return entry ? std::string(entry->pw_name) : "uid " + std::to_string(user);
}

std::string GroupName(gid_t group)
{
    const struct group* entry = ::getgrgid(group);
    return entry ? std::string(entry->gr_name) : "gid " + std::to_string(group);
}

// Who the administrators are here.
struct Administrators {
    uid_t caller;
    std::optional<gid_t> group;

    bool User(uid_t user) const { return user == 0 || user == caller; }
    bool Group(gid_t id) const { return id == 0 || (group && *group == id); }
};

// The entries of an access ACL that grant writing (system.posix_acl_access:
// a version, then tag, permissions and id per entry).
struct AclWriters {
    bool present = false;
    std::vector<uid_t> users;    // named users
    std::vector<gid_t> groups;   // named groups, and the owning group
    bool others = false;
};

constexpr uint16_t kAclUser = 0x02;
constexpr uint16_t kAclGroupObject = 0x04;
constexpr uint16_t kAclGroup = 0x08;
constexpr uint16_t kAclMask = 0x10;
constexpr uint16_t kAclOther = 0x20;
constexpr uint16_t kAclWrite = 0x02;

AclWriters ReadAclWriters(const std::string& path, gid_t owningGroup)
{
    AclWriters writers;
    unsigned char bytes[4096];
    const ssize_t length = ::getxattr(path.c_str(), "system.posix_acl_access", bytes, sizeof bytes);
    if (length < 4)
        return writers;
    writers.present = true;
    struct Entry {
        uint16_t tag;
        uint16_t permissions;
        uint32_t id;
    };
    std::vector<Entry> entries;
    for (size_t at = 4; at + 8 <= static_cast<size_t>(length); at += 8) {
        Entry entry {};
        std::memcpy(&entry.tag, bytes + at, 2);
        std::memcpy(&entry.permissions, bytes + at + 2, 2);
        std::memcpy(&entry.id, bytes + at + 4, 4);
        entries.push_back(entry);
    }
    uint16_t mask = 0x07;
    for (const Entry& entry : entries) {
        if (entry.tag == kAclMask)
            mask = entry.permissions;
    }
    for (const Entry& entry : entries) {
        const bool writes = (entry.permissions & kAclWrite) != 0;
        const bool masked = (entry.permissions & mask & kAclWrite) != 0;
        if (entry.tag == kAclUser && masked)
            writers.users.push_back(entry.id);
        else if (entry.tag == kAclGroupObject && masked)
            writers.groups.push_back(owningGroup);
        else if (entry.tag == kAclGroup && masked)
            writers.groups.push_back(entry.id);
        else if (entry.tag == kAclOther && writes)
            writers.others = true;
    }
    return writers;
}

// Why someone else may write to the entry at `path`.
std::optional<std::string> OtherWriter(const std::string& path, const struct stat& info, const Administrators& administrators)
{
    const AclWriters acl = ReadAclWriters(path, info.st_gid);
    if (acl.present) {
        for (const uid_t user : acl.users) {
            if (!administrators.User(user))
                return UserName(user) + " may write to " + path;
        }
        for (const gid_t group : acl.groups) {
            if (!administrators.Group(group))
                return "the group " + GroupName(group) + " may write to " + path;
        }
        if (acl.others)
            return "every user may write to " + path;
        return std::nullopt;
    }
    if ((info.st_mode & S_IWGRP) && !administrators.Group(info.st_gid))
        return "the group " + GroupName(info.st_gid) + " may write to " + path;
    if (info.st_mode & S_IWOTH)
        return "every user may write to " + path;
    return std::nullopt;
}

std::optional<std::string> CheckEntry(const std::string& path, const Administrators& administrators, bool folder)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    if (!administrators.User(info.st_uid))
        return path + " belongs to " + UserName(info.st_uid);
    // In a sticky folder only a file's owner (checked above), the folder's
    // owner and root may remove or rename it.
    if (folder && (info.st_mode & S_ISVTX))
        return std::nullopt;
    return OtherWriter(path, info, administrators);
}

}  // namespace

bool MayChangeSettings(const std::string& settingsPath)
{
    if (::geteuid() == 0)
        return true;
    const std::optional<gid_t> group = SettingsGroup(settingsPath);
    return group && InGroup(*group);
}

std::optional<std::string> OthersMayChange(const std::string& path, const std::string& settingsPath)
{
    const Administrators administrators {::geteuid(), SettingsGroup(settingsPath)};
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0)
        return std::nullopt;
    std::vector<std::string> folders {FolderOf(path)};
    std::string file = path;
    if (S_ISLNK(link.st_mode)) {
        file = LinkTarget(path);
        folders.push_back(FolderOf(file));
    }
    for (const std::string& folder : folders) {
        if (auto why = CheckEntry(folder, administrators, true))
            return why;
    }
    return CheckEntry(file, administrators, false);
}

}  // namespace zsr::platform
