// The one place where the system's socket error codes become Windows Sockets
// numbers (POSIX errno values on Linux; Winsock reports them already).
#pragma once

namespace zsr::platform {

// The Windows Sockets number for a code of the system's socket calls; a code
// with no Windows Sockets counterpart is returned unchanged.
int WinsockNumberOf(int systemError);

}  // namespace zsr::platform
