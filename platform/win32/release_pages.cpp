// Win32: the pages stay (see the header).
#include "platform/release_pages.h"

namespace zsr::platform {

void ReleasePages(char*, size_t) {}

}  // namespace zsr::platform
