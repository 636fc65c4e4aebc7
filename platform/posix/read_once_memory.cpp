// POSIX: madvise on the page-aligned inside of the range: MADV_DONTNEED to
// release, MADV_HUGEPAGE to prefer large pages.
#include "platform/read_once_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace zsr::platform {

namespace {

void AdviseInside(char* begin, size_t size, int advice)
{
    static const auto kPage = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t from = (reinterpret_cast<uintptr_t>(begin) + kPage - 1) & ~(kPage - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(begin) + size) & ~(kPage - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, advice);
}

}  // namespace

void ReleasePages(char* begin, size_t size) { AdviseInside(begin, size, MADV_DONTNEED); }

void PreferLargePages(char* begin, size_t size) { AdviseInside(begin, size, MADV_HUGEPAGE); }

}  // namespace zsr::platform
