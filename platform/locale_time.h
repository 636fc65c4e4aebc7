// A local date-time as the user's regional settings write it: the locale's
// short date and long time. Used for the time text of log entries.
#pragma once

#include <string>

#include "base/LocalDateTime.h"

namespace zsr::platform {

// Windows: GetDateFormat with DATE_SHORTDATE. POSIX: the process locale's date
// representation (nl_langinfo(D_FMT)).
std::string ShortDateText(const LocalDateTime& time);

// Windows: GetTimeFormat with the user's long time format. POSIX: the process
// locale's time representation (nl_langinfo(T_FMT)).
std::string LongTimeText(const LocalDateTime& time);

}  // namespace zsr::platform
