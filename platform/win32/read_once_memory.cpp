// Win32: the pages stay (see the header).
#include "platform/read_once_memory.h"

namespace zsr::platform {

void ReleasePages(char*, size_t) {}

void PreferLargePages(char*, size_t) {}

}  // namespace zsr::platform
