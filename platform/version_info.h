// The file version recorded in a program file: on Windows its version
// resource, on Linux an ELF note written into the program at build time
// (see common/version/VersionRecord.cpp.in).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zsr::platform {

struct FileVersion {
    uint16_t Major = 0;
    uint16_t Minor = 0;
    uint16_t Release = 0;
    uint16_t Build = 0;
};

// The version of the program file at `path`, or nothing when it records none
// or cannot be read.
std::optional<FileVersion> ReadFileVersion(const std::string& path);

}  // namespace zsr::platform
