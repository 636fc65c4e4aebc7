// Which reparse points are links that would lead a path elsewhere (symbolic
// links and junctions), as opposed to reparse points that are the file itself
// (deduplicated files, cloud placeholders, archive stubs). Header only.
#pragma once

#include <windows.h>

namespace zsr::platform {

inline bool IsLinkReparse(DWORD attributes, DWORD reparseTag)
{
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0
        && (reparseTag == IO_REPARSE_TAG_SYMLINK || reparseTag == IO_REPARSE_TAG_MOUNT_POINT);
}

}  // namespace zsr::platform
