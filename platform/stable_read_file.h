// A file that stays as it was opened for as long as we read it: writers are
// kept out meanwhile. The upload form holds each attached file so from
// attaching until it is freed. (Beside it, unobtrusive_read_file.h reads and
// never disturbs a writer.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/held_folder.h"

namespace zsr::platform {

// Links are never followed: a symbolic link (or, on Windows, a junction) at
// `path` fails the open, so a link swapped in after the folder scan is refused.
// Windows: CreateFileA with FILE_SHARE_READ only, so the open fails while a
// writer holds the file and writers fail while we hold it. The reparse tag is
// checked on the opened handle.
// POSIX: open read-only with O_NOFOLLOW plus a read lease (F_SETLEASE F_RDLCK). The kernel
// refuses the lease while any process has the file open for writing, so such a
// file cannot be opened here. A writer that opens the file later breaks the
// lease: its open waits (up to /proc/sys/fs/lease-break-time seconds) until we
// close, and our next Read fails, so a file that may have changed is never
// sent as if whole. Where no lease can be had for other reasons (not the
// file's owner without CAP_LEASE, a file system without leases) the file is
// read without that guard.
class StableReadFile {
public:
    // Throws zsr::Error with the system's text when the file cannot be opened so.
    explicit StableReadFile(const std::string& path);
    // The entry `name` of a held folder, opened through the folder's handle.
    StableReadFile(const HeldFolder& folder, const std::string& name);
    ~StableReadFile();
    StableReadFile(const StableReadFile&) = delete;
    StableReadFile& operator=(const StableReadFile&) = delete;

    // The size when opened; fixed while writers are kept out.
    uint64_t Size() const;
    // Back to the first byte.
    void Rewind();
    // Up to `capacity` bytes; 0 at the end. Throws zsr::Error on a read error,
    // or when a writer has asked for the file since it was opened.
    size_t Read(char* buffer, size_t capacity);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace zsr::platform
