// Looking a name up in the table.
#include "config/SettingNames.h"

#include "base/Text.h"

namespace zsr::config {

const SettingName* FindSettingName(std::string_view name)
{
    for (const SettingName& entry : kSettingNames) {
        if (EqualsIgnoringCase(entry.name, name))
            return &entry;
    }
    return nullptr;
}

}  // namespace zsr::config
