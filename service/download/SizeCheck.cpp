/*
 * Turns the list's size text into a byte count, words a difference, and spaces out the reports of
 * it. Parsing and wording keep no state; Due remembers when it last said yes.
 */
#include "service/download/SizeCheck.h"

#include <limits>

#include "base/Text.h"

namespace zsr {

std::optional<uint64_t> ListedByteCount(std::string_view sizeText)
{
    const std::string_view digits = TrimBlanks(sizeText);
    if (digits.empty())
        return std::nullopt;
    uint64_t count = 0;
    constexpr uint64_t kMost = std::numeric_limits<uint64_t>::max();
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const auto digit = static_cast<uint64_t>(c - '0');
        // Tested before multiplying, since the product could wrap: after 1844674407370955161 a 5
        // still fits, a 6 does not.
        if (count > (kMost - digit) / 10)
            return std::nullopt;
        count = count * 10 + digit;
    }
    return count;
}

std::string SizeCheckText(const std::string& name, uint64_t fetched, uint64_t listed)
{
    return "Size check: \"" + name + "\" has " + std::to_string(fetched) + " bytes, the list says " + std::to_string(listed);
}

bool HourlyReport::Due(const LocalDateTime& now)
{
    constexpr int64_t kHour = 60 * 60 * 1000;
    const int64_t at = ToMilliseconds(now);
    if (m_last) {
        const int64_t since = at - ToMilliseconds(*m_last);
        if (since >= 0 && since < kHour)
            return false;
    }
    // Calls answered false leave the time alone, so frequent differences cannot push the next
    // report back.
    m_last = now;
    return true;
}

}  // namespace zsr
