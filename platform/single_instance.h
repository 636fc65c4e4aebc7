// One copy of the configuration window per logon: a named mutex in the
// logon's own name space, held until the process ends.
#pragma once

#include <string>

namespace zsr::platform {

// True when another process of this logon holds `name` already (this one then
// holds nothing). Otherwise the name is held for the rest of the process,
// also when the system refused to make it (then nothing guards the copy).
bool AnotherInstanceHolds(const std::string& name);

}  // namespace zsr::platform
