// A file read for a moment while another program keeps writing it: the
// configuration window's view of the service's logs. The writer never fails
// because of us: Windows opens with read, write and delete sharing; POSIX
// takes no lock or lease.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zsr::platform {

class BriefReadFile {
public:
    // Throws zsr::Error with the system's text when the file cannot be opened.
    explicit BriefReadFile(const std::string& path);
    ~BriefReadFile();
    BriefReadFile(const BriefReadFile&) = delete;
    BriefReadFile& operator=(const BriefReadFile&) = delete;

    // Up to `capacity` bytes from `offset`; 0 at the end. Throws zsr::Error on a read error.
    size_t ReadAt(uint64_t offset, char* buffer, size_t capacity);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace zsr::platform
