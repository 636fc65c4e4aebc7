// What /status tells a monitoring agent, made from what it read: the overall
// state in a first line, one line per direction, and an exit code as
// monitoring plugins use them. A pure function of the state file's word, the
// health file, the time and the ages, so every case is a row of a table.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/LocalDateTime.h"
#include "service/health/HealthSnapshot.h"

namespace zsr {

enum class StatusCode { Ok = 0, Warning = 1, Critical = 2, Unknown = 3 };

// The ages, in minutes, past which the oldest waiting file warns and is critical.
struct StatusAges {
    int64_t WarnMinutes = 30;
    int64_t CritMinutes = 120;
};

// A health file older than this tells nothing of now.
inline constexpr int64_t kHealthStaleSeconds = 3 * 60;

// The local date and time of a Unix second.
using LocalTimeOf = std::function<LocalDateTime(int64_t unixSeconds)>;

struct StatusReport {
    StatusCode Code = StatusCode::Unknown;
    std::vector<std::string> Lines;
};

// The ages from the values given with /warn-age and /crit-age (nothing: the
// switch was not given; an empty text: it was given without a value). A value
// that is not a whole number of minutes from 1 on, or a warning age not below
// the critical age, gives the report that names the switch.
struct StatusAgesRead {
    StatusAges Ages;
    std::optional<StatusReport> Refusal;
};
StatusAgesRead ReadStatusAges(const std::optional<std::string>& warnAge, const std::optional<std::string>& critAge);

// `running`: whether the state file names a live service process.
StatusReport ReportStatus(
    bool running, const HealthRead& health, int64_t now, const StatusAges& ages, const LocalTimeOf& localTime);

// One direction as a line of the report: "Upload: OK, last post 12:03:10, 0 waiting".
std::string DirectionStatusLine(
    HealthDirection direction, const HealthSnapshot& snapshot, int64_t now, const LocalTimeOf& localTime);

// The two direction lines joined by "; ", as of the snapshot's writing: the
// status line systemd shows.
std::string ServiceStatusLine(const HealthSnapshot& snapshot, const LocalTimeOf& localTime);

}  // namespace zsr
