// POSIX: the start time is field 22 of /proc/<pid>/stat, in clock ticks since
// boot. Any user may read it (unless /proc hides other users' processes, where
// the companion could not see the service anyway and shows it stopped).
#include "platform/process_identity.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>

namespace zsr::platform {
namespace {

// The start time of process `id`; nothing when there is no such process.
std::optional<uint64_t> StartTicks(uint64_t id)
{
    std::ifstream file("/proc/" + std::to_string(id) + "/stat");
    if (!file)
        return std::nullopt;
    const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The second field is the command name in parentheses, and the name may
    // hold blanks and parentheses itself: fields are counted after the last ')'.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    size_t at = close + 1;
    // Field 3 (the state) follows the ')'; the start time is field 22.
    for (int field = 3; field < 22; ++field) {
        at = stat.find(' ', at + 1);
        if (at == std::string::npos)
            return std::nullopt;
    }
    uint64_t ticks = 0;
    const char* first = stat.data() + at + 1;
    const char* last = stat.data() + stat.size();
    const auto [end, error] = std::from_chars(first, last, ticks);
    if (error != std::errc() || end == first)
        return std::nullopt;
    return ticks;
}

}  // namespace

ProcessIdentity CurrentProcessIdentity()
{
    const uint64_t id = static_cast<uint64_t>(::getpid());
    return {id, StartTicks(id).value_or(0)};
}

bool ServiceProcessAlive(std::string_view, const ProcessIdentity& publisher)
{
    if (publisher.Id == 0)
        return false;
    const std::optional<uint64_t> start = StartTicks(publisher.Id);
    return start && *start == publisher.Start;
}

}  // namespace zsr::platform
