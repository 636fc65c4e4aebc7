// Win32: the user's regional settings through GetDateFormat (short date) and
// GetTimeFormat (long time). They are read at every call, so a change of the
// settings shows in the next text.
#include "platform/locale_time.h"

#include <windows.h>

namespace zsr::platform {
namespace {

SYSTEMTIME SystemTimeOf(const LocalDateTime& time)
{
    SYSTEMTIME system {};
    system.wYear = static_cast<WORD>(time.year);
    system.wMonth = static_cast<WORD>(time.month);
    system.wDay = static_cast<WORD>(time.day);
    system.wHour = static_cast<WORD>(time.hour);
    system.wMinute = static_cast<WORD>(time.minute);
    system.wSecond = static_cast<WORD>(time.second);
    system.wMilliseconds = static_cast<WORD>(time.millisecond);
    return system;
}

}  // namespace

std::string ShortDateText(const LocalDateTime& time)
{
    const SYSTEMTIME system = SystemTimeOf(time);
    char buffer[256];
    const int length = GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &system, nullptr, buffer, sizeof buffer);
    return length > 0 ? std::string(buffer, static_cast<size_t>(length - 1)) : std::string();
}

std::string LongTimeText(const LocalDateTime& time)
{
    const SYSTEMTIME system = SystemTimeOf(time);
    char buffer[256];
    const int length = GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &system, nullptr, buffer, sizeof buffer);
    return length > 0 ? std::string(buffer, static_cast<size_t>(length - 1)) : std::string();
}

}  // namespace zsr::platform
