// A configured transfer folder (upload or download), opened once per tick
// through only the links that their owners vouch for, and held open; the
// cycles reach its entries only through it, so a link planted afterwards
// cannot lead them elsewhere.
#pragma once

#include <memory>
#include <string>

#include "base/Error.h"

namespace zsr::platform {

class HeldFolder {
public:
    // A link on the way that its owner may not set: neither root (Windows:
    // the Administrators group or the system), nor the service's own account,
    // nor the owner of the folder it leads to. Also too many links on the way
    // (a loop). The message names the link and its owner.
    class Refused : public Error {
    public:
        using Error::Error;
    };

    // Opens the folder `path` (ending in a path separator) component by
    // component. POSIX: each component with O_NOFOLLOW; a symbolic link is
    // read, its target opened the same way, and followed only by the rule
    // above. Windows: the same rule for symbolic links and junctions, then the
    // folder's handle is held (shared without delete) and its final path must
    // be the one the rule allowed.
    // Returns null when there is no folder to hold (missing, not a folder, no
    // access); throws Refused when a link on the way is refused.
    static std::unique_ptr<HeldFolder> Open(const std::string& path);
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    // The folder as configured, ending in a separator: the text messages and
    // the upload form name its files by.
    const std::string& Path() const;

    enum class EntryType { Missing, Folder, Link, File };
    // What stands under `name` in the folder, not followed (Windows: a
    // symbolic link or junction is a Link; other reparse points are files).
    EntryType TypeOf(const std::string& name) const;
    // Removes the entry `name` (never what a link leads to); false when it could not.
    bool Remove(const std::string& name) const;

    struct Impl;
    const Impl& Native() const { return *m_impl; }

private:
    explicit HeldFolder(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace zsr::platform
