// What the Win32 file facilities reach a held folder by: the path its held
// handle was checked against. The handle is shared without delete, so that
// folder can be neither renamed nor replaced while it is held.
#pragma once

#include <windows.h>

#include <string>

#include "platform/held_folder.h"

namespace zsr::platform {

struct HeldFolder::Impl {
    std::string path;         // as configured, ending in a separator
    std::string checkedPath;  // the folder the rule allowed, links resolved, ending in '\'
    HANDLE handle = INVALID_HANDLE_VALUE;
};

// The path that names entries of `folder` for the system's functions.
inline const std::string& EntriesPath(const HeldFolder& folder)
{
    return folder.Native().checkedPath;
}

}  // namespace zsr::platform
