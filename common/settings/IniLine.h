// How one line of an INI file reads under the private-profile rules: a
// section header, a key with its value, or neither (blank, comment, other).
#pragma once

#include <optional>
#include <string_view>

#include "base/Text.h"

namespace zsr {

// The name between "[" and the last "]" of a header line, as written there.
std::optional<std::string_view> SectionNameOf(std::string_view line);

struct IniKeyLine {
    std::string_view name;   // trimmed
    std::string_view value;  // the text after the first "=", trimmed
};

// A line with "=" that is not a section header.
std::optional<IniKeyLine> KeyLineOf(std::string_view line);

// A raw value as a reader gets it: enclosing quotes of the same kind removed,
// cut to `maxLength`.
std::string_view UnquotedValue(std::string_view value, size_t maxLength);

}  // namespace zsr
