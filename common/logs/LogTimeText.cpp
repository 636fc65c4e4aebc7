// The time text of a log entry.
#include "common/logs/LogTimeText.h"

#include "platform/locale_time.h"

namespace zsr {

std::string LogTimeText(const LocalDateTime& time)
{
    std::string text = platform::ShortDateText(time);
    // Milliseconds are not looked at: 00:00:00.999 is still midnight.
    if (time.hour == 0 && time.minute == 0 && time.second == 0)
        return text;
    text += ' ';
    text += platform::LongTimeText(time);
    return text;
}

}  // namespace zsr
