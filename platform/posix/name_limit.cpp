// POSIX: names are bytes (UTF-8 by convention), limited to NAME_MAX and PATH_MAX.
#include "platform/name_limit.h"

#include <climits>

namespace zsr::platform {

bool NameFits(const std::string& name)
{
    return name.size() <= NAME_MAX;
}

bool PathFits(const std::string& path)
{
    return path.size() < PATH_MAX;
}

size_t LastCharacterStart(const std::string& text)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const size_t last = text.size() - 1;
    // Up to three continuation bytes (10xxxxxx) after a lead byte that announces them.
    size_t start = last;
    while (start > 0 && last - start < 3 && (byte(start) & 0xC0) == 0x80)
        --start;
    const unsigned char lead = byte(start);
    const size_t length = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return start < last && length == text.size() - start ? start : last;
}

}  // namespace zsr::platform
