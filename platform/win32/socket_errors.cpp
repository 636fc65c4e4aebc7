// Win32: Winsock already reports Windows Sockets numbers.
#include "platform/socket_errors.h"

namespace zsr::platform {

int WinsockNumberOf(int systemError) { return systemError; }

}  // namespace zsr::platform
