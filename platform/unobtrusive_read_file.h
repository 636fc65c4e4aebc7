// A file read without disturbing its writers, for a moment while another
// program keeps writing it: the configuration window's view of the service's
// logs. The writer never fails because of us: Windows opens with read, write
// and delete sharing; POSIX takes no lock or lease. (Beside it,
// stable_read_file.h keeps writers out while it reads.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zsr::platform {

class UnobtrusiveReadFile {
public:
    // Throws zsr::Error with the system's text when the file cannot be opened.
    explicit UnobtrusiveReadFile(const std::string& path);
    ~UnobtrusiveReadFile();
    UnobtrusiveReadFile(const UnobtrusiveReadFile&) = delete;
    UnobtrusiveReadFile& operator=(const UnobtrusiveReadFile&) = delete;

    // Up to `capacity` bytes from `offset`; 0 at the end. Throws zsr::Error on a read error.
    size_t ReadAt(uint64_t offset, char* buffer, size_t capacity);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace zsr::platform
