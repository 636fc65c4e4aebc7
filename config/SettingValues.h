// A value given for one of the setting names, checked and turned into the
// keys it writes: the rules that keep a value from adding lines to the file
// or handing the service something it cannot use.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "common/settings/SettingKeys.h"
#include "config/SettingNames.h"

namespace zsr::config {

// Why the value is refused, in words that never repeat it (it may be a
// password).
struct Refusal {
    std::string why;
};

// The keys `value` writes for `name` (not CONFIGFILE), or why it is refused.
std::variant<std::vector<SettingKey>, Refusal> KeysOfValue(const SettingName& name, const std::string& value);

}  // namespace zsr::config
