// A sub-folder of a folder that others may write (the archive UsedFiles in the
// upload folder), held open without following links, and moves from the folder
// into it that a link swapped in meanwhile cannot redirect.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/held_folder.h"

namespace zsr::platform {

// POSIX: descriptors of both folders (the sub-folder opened with O_NOFOLLOW);
// moves with renameat2(RENAME_NOREPLACE) between them. Where the file system
// refuses a no-replace rename (EINVAL: CIFS, older NFS), a hard link then the
// removal of the original, which cannot replace either; where it has no hard
// links, or across volumes, a copy created with O_EXCL | O_NOFOLLOW, made
// durable, then the original removed. Each move is made durable before it
// returns: fsync of the sub-folder and of the folder.
// Windows: a handle of the sub-folder opened on the entry itself (never a
// junction's or link's target) and shared without delete, so it can be neither
// renamed nor replaced while held; moves with SetFileInformationByHandle
// relative to that handle, without replacing (where the system takes no
// handle-relative name, MoveFileEx by path, which the held handle keeps sound),
// through a write-through handle (MOVEFILE_WRITE_THROUGH by path), and then
// FlushFileBuffers on both folders where the file system takes it.
class HeldSubFolder {
public:
    // Opens `folder` (ending in a path separator) and its sub-folder `name`,
    // creating the sub-folder when missing. Throws zsr::Error with the reason:
    // "<name> is a link, not a folder", "<name> is not a folder", or the
    // system's text (cannot be created, cannot be written).
    HeldSubFolder(const std::string& folder, const std::string& name);
    // The same for a sub-folder of a held folder, reached through its handle.
    HeldSubFolder(const HeldFolder& folder, const std::string& name);
    ~HeldSubFolder();
    HeldSubFolder(const HeldSubFolder&) = delete;
    HeldSubFolder& operator=(const HeldSubFolder&) = delete;

    // Something (a link included, never followed) has the name `entry` in the sub-folder.
    bool Contains(const std::string& entry) const;
    // Moves the entry `from` of the folder into the sub-folder as `to`; never
    // replaces an existing entry. Returns once the move would survive a power
    // cut, as far as the file system lets it be flushed. Throws zsr::Error
    // with the system's text.
    void MoveIn(const std::string& from, const std::string& to);

    // Calls `visit` with the name of each plain file of the sub-folder (no
    // folders; no links, junctions or other link reparse points), in the
    // order the system lists them. Nothing when it cannot be listed.
    void ForEachFile(const std::function<void(const std::string&)>& visit) const;
    // Removes the plain file `entry` of the sub-folder (on Windows also when
    // read-only); a link or a folder under the name stays. False when it
    // could not.
    bool RemoveFile(const std::string& entry) const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace zsr::platform
