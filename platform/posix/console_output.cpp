// POSIX: standard output, which every program started from a shell has.
#include "platform/console_output.h"

#include <cstdio>

namespace zsr::platform {

void WriteToConsole(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace zsr::platform
