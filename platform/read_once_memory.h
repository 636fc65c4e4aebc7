// The file list's body in memory: filled once, read once from front to back
// while the tree grows beside it, so it need not stay resident to the end of
// the read.
#pragma once

#include <cstddef>

namespace zsr::platform {

// Hands the whole pages inside [begin, begin + size) back to the system. The
// memory stays the caller's and must not be read again before it is written:
// on Linux its bytes read as zeros (madvise MADV_DONTNEED). On Windows nothing
// happens: heap memory has no equal that is as cheap, and the bound on the
// list's memory is kept on the service's Linux home.
void ReleasePages(char* begin, size_t size);

// Asks that [begin, begin + size), address space about to be filled from
// front to back, be backed by large pages where the system has them: filling
// a list's body then costs a page fault per 2 MiB instead of per 4 KiB. A
// request the system turns down changes nothing. On Windows nothing happens.
void PreferLargePages(char* begin, size_t size);

}  // namespace zsr::platform
