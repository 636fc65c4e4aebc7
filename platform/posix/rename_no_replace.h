// A rename that never replaces what stands under the new name, for the moves
// into the archive and the final naming of a fetched file. Header only, so the
// file facilities stay independent libraries.
#pragma once

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace zsr::platform {

// Renames `from` of the folder `fromFolder` to `to` of `toFolder`; 0 when
// done. EEXIST when something stands under `to` (it is left as it is).
// Where the file system refuses a no-replace rename (EINVAL: CIFS, older NFS)
// a hard link and then the removal of the original, which cannot replace
// either; EXDEV when that cannot be made here either (no hard links, another
// volume). Else the errno of the failure.
inline int RenameNoReplace(int fromFolder, const char* from, int toFolder, const char* to)
{
    if (renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS)
        return error;
    if (linkat(fromFolder, from, toFolder, to, 0) != 0) {
        const int linkError = errno;
        const bool noHardLinks = linkError == EPERM || linkError == EOPNOTSUPP || linkError == ENOSYS
            || linkError == EXDEV || linkError == EMLINK;
        return noHardLinks ? EXDEV : linkError;
    }
    if (unlinkat(fromFolder, from, 0) == 0)
        return 0;
    const int unlinkError = errno;
    unlinkat(toFolder, to, 0);
    return unlinkError;
}

}  // namespace zsr::platform
