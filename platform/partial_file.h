// A new file written under a temporary name that takes its final name only when
// it is whole, so no reader ever meets a partial file under the final name.
// The download fetch writes into one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/Error.h"

namespace zsr::platform {

class PartialFile {
public:
    // Something already stands under the temporary name (the caller picks another).
    class NameTaken : public Error {
    public:
        using Error::Error;
    };

    // First checks that `finalPath` can be made: its name fits and nothing
    // but a plain file stands under it (no folder, no link). Then creates the
    // file at `temporaryPath` as a new file, never through a link (POSIX:
    // O_EXCL | O_NOFOLLOW; Windows: CREATE_NEW, share mode 0, hidden), so a
    // file or link planted there is neither written through nor replaced.
    // Throws NameTaken when the temporary name is taken, else
    // zsr::Error("Cannot create file \"<finalPath>\". <system text>").
    PartialFile(const std::string& temporaryPath, const std::string& finalPath);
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

    // Closes the file and gives it its final name, replacing a file of that
    // name (a link planted there meanwhile is replaced, never followed), then
    // makes the rename durable. Throws
    // zsr::Error("Cannot create file \"<finalPath>\". <system text>"); the
    // temporary is removed then.
    void Commit();

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace zsr::platform
