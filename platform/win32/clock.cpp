// Win32: local time from GetLocalTime.
#include "platform/clock.h"

#include <windows.h>

namespace zsr::platform {

LocalDateTime LocalNow()
{
    SYSTEMTIME now {};
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}

}  // namespace zsr::platform
