// The system's text for an errno value, for messages users read. Shared by the
// POSIX file facilities (header only, so they stay independent libraries).
#pragma once

#include <cstring>
#include <string>

namespace zsr::platform {

inline std::string SystemErrorText(int error)
{
    char buffer[256] {};
    // GNU strerror_r may return a static text instead of filling the buffer.
    return std::string(strerror_r(error, buffer, sizeof buffer));
}

}  // namespace zsr::platform
