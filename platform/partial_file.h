// A new file written under a temporary name that takes its final name only when
// it is whole, so no reader ever meets a partial file under the final name.
// The download fetch writes into one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/Error.h"
#include "platform/held_folder.h"

namespace zsr::platform {

class PartialFile {
public:
    // Something already stands under the temporary name (the caller picks another).
    class NameTaken : public Error {
    public:
        using Error::Error;
    };

    // First checks that `finalName` can be made in `folder`: it fits and
    // nothing but a plain file stands under it (no folder, no link). Then
    // creates the file `temporaryName` there as a new file, never through a
    // link (POSIX: O_EXCL | O_NOFOLLOW; Windows: CREATE_NEW, share mode 0,
    // hidden), so a file or link planted there is neither written through
    // nor replaced. Throws NameTaken when the temporary name is taken, else
    // zsr::Error("Cannot create file \"<folder><finalName>\". <system text>").
    PartialFile(const HeldFolder& folder, const std::string& temporaryName, const std::string& finalName);
    // Removes the temporary file unless Commit succeeded.
    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    // Throw zsr::Error("Stream write error ...") on failure (a full disk).
    // Bytes may be held back and written at a later call (Windows gathers
    // them into large writes; Linux starts writing completed ranges out while
    // later ones arrive), so a failure may surface there, at the latest in
    // Flush.
    void Write(const char* data, size_t size);
    uint64_t Position() const;
    void TruncateTo(uint64_t position);
    // Forces the written bytes to the disk, then lets them leave the cache.
    void Flush();

    // Closes the file and gives it its final name, which never replaces
    // anything (POSIX: renameat2 RENAME_NOREPLACE, else a hard link and an
    // unlink; Windows: MoveFileEx without the replace flag), then makes the
    // rename durable. False when something took the final name meanwhile:
    // that entry is someone else's and stays, the fetched copy is removed.
    // Throws zsr::Error("Cannot create file \"<path>\". <system text>");
    // the temporary is removed then.
    bool Commit();

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace zsr::platform
