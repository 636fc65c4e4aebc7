// Integers and booleans of Options.ini.
#include "common/settings/ProfileNumber.h"

#include <limits>

#include "base/Text.h"

namespace zsr {
namespace {

// Converts between the text of a value and a 32-bit integer or a boolean. ParseProfileInteger
// strips a sign and a base prefix, then accumulates the digits; the readers built on it fall back
// to the caller's default when the key is missing or its text does not parse. DigitValue turns a
// digit outside the base, such as "A" in decimal, into -1, which ends the parse.
int DigitValue(char c, int base)
{
    const int digit = HexDigitValue(c);
    return digit < base ? digit : -1;
}

}  // namespace

std::optional<int32_t> ParseProfileInteger(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The sign stands before the prefix, so "-0x10" gives -16.
    int base = 10;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else if (!text.empty() && text[0] == '$') {
        base = 16;
        text.remove_prefix(1);
    }
    // A bare sign or prefix, such as "-" or "0x", leaves no digits.
    if (text.empty())
        return std::nullopt;
    // Accumulated as a magnitude; the limit of a negative number is one higher.
    const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min()) : std::numeric_limits<int32_t>::max();
    int64_t magnitude = 0;
    for (const char c : text) {
        const int digit = DigitValue(c, base);
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * base + digit;
        // Checked after each digit, so the 64-bit magnitude cannot overflow however long the text
        // is. "-2147483648" just passes; "2147483648" does not.
        if (magnitude > limit)
            return std::nullopt;
    }
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

int32_t ProfileInteger(const std::optional<std::string>& value, int32_t defaultValue)
{
    if (!value)
        return defaultValue;
    return ParseProfileInteger(*value).value_or(defaultValue);
}

bool ProfileBoolean(const std::optional<std::string>& value, bool defaultValue)
{
    if (!value)
        return defaultValue;
    const auto number = ParseProfileInteger(*value);
    return number ? *number != 0 : defaultValue;
}

std::string ProfileIntegerText(int32_t value) { return std::to_string(value); }

std::string ProfileBooleanText(bool value) { return value ? "1" : "0"; }

}  // namespace zsr
