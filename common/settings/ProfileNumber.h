// Integers and booleans of Options.ini: a whole number with an optional sign,
// decimal or hexadecimal after "0x", "0X" or "$"; anything else (empty, not a
// number, outside the signed 32-bit range) reads as the default.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zsr {

std::optional<int32_t> ParseProfileInteger(std::string_view text);

// `value` as read from the file (nothing when the key is missing).
int32_t ProfileInteger(const std::optional<std::string>& value, int32_t defaultValue);

// 0 is false, any other number true; not a number: the default.
bool ProfileBoolean(const std::optional<std::string>& value, bool defaultValue);

// The written forms: decimal digits with "-" for a negative number; "1" or "0".
std::string ProfileIntegerText(int32_t value);
std::string ProfileBooleanText(bool value);

}  // namespace zsr
