// POSIX: strerror_r, which knows every errno value.
#include "platform/system_error_text.h"

#include <cstring>

namespace zsr::platform {

std::string SystemErrorText(uint32_t error)
{
    char buffer[256] {};
    // GNU strerror_r may return a static text instead of filling the buffer.
    return std::string(strerror_r(static_cast<int>(error), buffer, sizeof buffer));
}

}  // namespace zsr::platform
