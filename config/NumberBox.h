// The number boxes of the proxy pages: a whole number with no bounds, stepped
// by the arrows and the Up and Down keys, with a filter on typed characters.
// Both window toolkits use these rules.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zsr::config {

// The box's value: the text as a whole number (an optional sign, then decimal
// digits, within 32 bits), else 0.
int32_t NumberBoxValue(std::string_view text);

// The text after an arrow or Up/Down key: the value plus `delta`, wrapping
// as 32-bit integers do.
std::string NumberBoxStep(std::string_view text, int delta);

// Whether a typed character may enter the box: digits, "+", "-" and the
// decimal separator. Editing keys (control characters) always may.
bool NumberBoxAccepts(char typed, char decimalSeparator);

}  // namespace zsr::config
