// Win32: local time from GetLocalTime; Unix seconds from the system time.
#include "platform/clock.h"

#include <windows.h>

namespace zsr::platform {

// Converts between the system's 100-nanosecond UTC count, Unix seconds and local calendar fields;
// the functions share only the two constants below and keep no state.
LocalDateTime LocalNow()
{
    SYSTEMTIME now {};
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}

namespace {

// FILETIME counts 100-nanosecond steps from 1601-01-01 UTC.
constexpr int64_t kStepsPerSecond = 10'000'000;
// 134,774 days of 86,400 seconds.
constexpr int64_t kSecondsFrom1601To1970 = 11'644'473'600;

}  // namespace

int64_t UnixNow()
{
    FILETIME now {};
    GetSystemTimeAsFileTime(&now);
    // The low half is unsigned, so widening it cannot smear a sign over the high half.
    const int64_t steps = (static_cast<int64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return steps / kStepsPerSecond - kSecondsFrom1601To1970;
}

LocalDateTime LocalTimeAt(int64_t unixSeconds)
{
    // A moment before 1601 turns negative here and wraps to a value with the top bit set, which
    // FileTimeToSystemTime rejects, so the caller gets a value-initialized result.
    const uint64_t steps = static_cast<uint64_t>((unixSeconds + kSecondsFrom1601To1970) * kStepsPerSecond);
    const FILETIME utc {static_cast<DWORD>(steps & 0xFFFFFFFFu), static_cast<DWORD>(steps >> 32)};
    SYSTEMTIME universal {};
    SYSTEMTIME local {};
    // The null zone means the machine's current one; daylight saving is judged for the converted
    // moment, not for now.
    if (!FileTimeToSystemTime(&utc, &universal) || !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
        return {};
    return {local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond, 0};
}

}  // namespace zsr::platform
