// The machine's local date and time, to the millisecond; and the time as
// Unix seconds, which readers in other processes and other zones agree on.
#pragma once

#include <cstdint>

#include "base/LocalDateTime.h"

namespace zsr::platform {

LocalDateTime LocalNow();

// Whole seconds since 1970-01-01 00:00:00 UTC.
int64_t UnixNow();

// The local date and time of a Unix second, to the second.
LocalDateTime LocalTimeAt(int64_t unixSeconds);

}  // namespace zsr::platform
