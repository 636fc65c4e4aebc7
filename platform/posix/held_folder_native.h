// What the POSIX file facilities reach a held folder by: its descriptor.
#pragma once

#include <string>

#include "platform/held_folder.h"

namespace zsr::platform {

struct HeldFolder::Impl {
    std::string path;  // as configured, ending in '/'
    int fd = -1;       // O_PATH descriptor of the folder itself
};

// The descriptor that *at calls take for entries of `folder`.
inline int FolderDescriptor(const HeldFolder& folder)
{
    return folder.Native().fd;
}

}  // namespace zsr::platform
