// The header fields of one answer, in the order received; names compare
// without regard to letter case.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Text.h"

namespace zsr::http {

class HeaderList {
public:
    // Takes one header line "Name: value"; a line that begins with a blank or
    // tab continues the previous field. Lines without a colon are ignored.
    void AddLine(std::string_view line);

    // The first field of that name; its value without surrounding blanks.
    std::optional<std::string> Value(std::string_view name) const;
    std::vector<std::string> Values(std::string_view name) const;
    bool Has(std::string_view name) const { return Value(name).has_value(); }

private:
    std::vector<std::pair<std::string, std::string>> m_fields;
};

}  // namespace zsr::http
