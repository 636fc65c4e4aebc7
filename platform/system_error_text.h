// The system's own text for one of its error numbers, for messages users read:
// an errno value on POSIX, a Win32 error code on Windows.
#pragma once

#include <cstdint>
#include <string>

namespace zsr::platform {

// Without its trailing line end; empty when the system has no text for it.
std::string SystemErrorText(uint32_t error);

}  // namespace zsr::platform
