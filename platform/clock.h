// The machine's local date and time, to the millisecond.
#pragma once

#include "base/LocalDateTime.h"

namespace zsr::platform {

LocalDateTime LocalNow();

}  // namespace zsr::platform
