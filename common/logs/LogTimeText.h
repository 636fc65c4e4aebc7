// The time text of a log entry: the regional settings' short date, a blank
// and the long time; exactly at midnight (to the second) the date alone.
#pragma once

#include <string>

#include "base/LocalDateTime.h"

namespace zsr {

std::string LogTimeText(const LocalDateTime& time);

}  // namespace zsr
