// The temporaries' names, the same on every system.
#include "platform/portable/safe_file.h"

#include <atomic>

namespace zsr::platform {

std::string TemporaryPathFor(const std::string& path, uint64_t processId)
{
    // One counter serves every path and thread; the atomic increment keeps concurrent calls from
    // sharing a number.
    static std::atomic<unsigned> counter {0};
    return path + std::string(kTemporaryTag) + std::to_string(processId) + "-" + std::to_string(counter++)
        + std::string(kTemporaryEnd);
}

bool IsTemporaryOf(std::string_view candidate, std::string_view name)
{
    // At least one character must remain between tag and end; this also keeps the substr positions
    // below in range and the length subtraction from wrapping.
    if (candidate.size() <= name.size() + kTemporaryTag.size() + kTemporaryEnd.size())
        return false;
    // Only the name part follows the system's comparison; tag and end must match exactly.
    if (!SameFileName(candidate.substr(0, name.size()), name) || candidate.substr(name.size(), kTemporaryTag.size()) != kTemporaryTag
        || candidate.substr(candidate.size() - kTemporaryEnd.size()) != kTemporaryEnd)
        return false;
    // "a.ini.~zsr42-0.tmp" beside "a.ini" leaves "42-0".
    const std::string_view middle = candidate.substr(name.size() + kTemporaryTag.size(),
        candidate.size() - name.size() - kTemporaryTag.size() - kTemporaryEnd.size());
    for (const char c : middle) {
        if ((c < '0' || c > '9') && c != '-')
            return false;
    }
    return true;
}

}  // namespace zsr::platform
