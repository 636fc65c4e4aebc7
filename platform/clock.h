// The machine's local date and time, to the millisecond.
#pragma once

#include "common/time/LocalDateTime.h"

namespace zsr::platform {

LocalDateTime LocalNow();

}  // namespace zsr::platform
