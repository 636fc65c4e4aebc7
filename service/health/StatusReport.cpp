// The report's rules, the first that applies: not running, critical; no
// health to read, unknown; paused twice with no success between or a file
// waiting past the critical age, critical; paused or waiting past the warning
// age, warning; otherwise OK. A switched-off direction is OK.
#include "service/health/StatusReport.h"

#include <charconv>
#include <cstdio>
#include <limits>

#include "common/ProgramFolder.h"
#include "service/health/HealthTexts.h"

namespace zsr {
namespace {

constexpr HealthDirection kDirections[] = {HealthDirection::Upload, HealthDirection::Download};

const char* CodeWord(StatusCode code)
{
    switch (code) {
    case StatusCode::Ok: return "OK";
    case StatusCode::Warning: return "WARNING";
    case StatusCode::Critical: return "CRITICAL";
    case StatusCode::Unknown: break;
    }
    return "UNKNOWN";
}

// The code's word opens the first line, as in "WARNING: the upload is paused"; the details follow
// in the order given.
StatusReport Report(StatusCode code, const std::string& summary, std::vector<std::string> details = {})
{
    StatusReport report {code, {std::string(CodeWord(code)) + ": " + summary}};
    report.Lines.insert(report.Lines.end(), details.begin(), details.end());
    return report;
}

// "12:03:10" on the day of `now`, else "2024-01-30 12:03:10".
std::string TimeText(int64_t time, int64_t now, const LocalTimeOf& localTime)
{
    const LocalDateTime at = localTime(time);
    const LocalDateTime today = localTime(now);
    char text[32];
    // The local calendar day decides, not the distance in time: 23:59:50 told twenty seconds
    // later, after midnight, already carries its date.
    if (at.year == today.year && at.month == today.month && at.day == today.day)
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", at.hour, at.minute, at.second);
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", at.year, at.month, at.day, at.hour, at.minute,
            at.second);
    return text;
}

std::string Count(uint64_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Whole minutes the oldest waiting file has waited at `now`; nothing when none waits.
std::optional<int64_t> OldestMinutes(const DirectionHealth& health, int64_t now)
{
    if (health.Waiting == 0 || health.OldestWaitingSince == 0)
        return std::nullopt;
    // The division drops the rest, so 119 seconds are 1 minute. A start at or after `now` gives 0;
    // a negative number would become a huge count where the callers cast it to unsigned.
    return now > health.OldestWaitingSince ? (now - health.OldestWaitingSince) / 60 : 0;
}

// The age is added only when OldestMinutes knows one: "0 waiting", "1 waiting for 5 minutes", "3
// waiting, the oldest for 5 minutes".
std::string WaitingText(HealthDirection direction, const DirectionHealth& health, int64_t now)
{
    std::string text = direction == HealthDirection::Upload
        ? std::to_string(health.Waiting) + " waiting"
        : Count(health.Waiting, "listed file waiting", "listed files waiting");
    if (const auto minutes = OldestMinutes(health, now))
        text += (health.Waiting == 1 ? " for " : ", the oldest for ") + Count(static_cast<uint64_t>(*minutes), "minute", "minutes");
    return text;
}

// "last post 12:03:10" or "no post yet" for the upload; the fetch for the download.
std::string LastSuccessText(HealthDirection direction, const DirectionHealth& health, int64_t now,
    const LocalTimeOf& localTime)
{
    const char* kind = direction == HealthDirection::Upload ? "post" : "fetch";
    const int64_t last = direction == HealthDirection::Upload ? health.LastPost : health.LastFetch;
    return last == 0 ? std::string("no ") + kind + " yet" : std::string("last ") + kind + " " + TimeText(last, now, localTime);
}

std::string WaitedText(HealthDirection direction, int64_t minutes)
{
    return direction == HealthDirection::Upload
        ? "a file has waited " + Count(static_cast<uint64_t>(minutes), "minute", "minutes") + " for the upload"
        : "a listed file has been missing " + Count(static_cast<uint64_t>(minutes), "minute", "minutes")
            + " in the download folder";
}

std::string DirectionWord(HealthDirection direction) { return std::string("the ") + std::string(DirectionName(direction)); }

// A whole number of minutes from 1 on, small enough to count in seconds.
std::optional<int64_t> ParseMinutes(const std::string& text)
{
    int64_t minutes = 0;
    // from_chars skips no spaces and stops at the first character that is no digit, so comparing
    // `end` with the text's end refuses "30m" as well as " 30". The upper bound keeps the later
    // multiplication by 60 in ReportStatus from overflowing.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), minutes);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || minutes < 1
        || minutes > std::numeric_limits<int64_t>::max() / 60)
        return std::nullopt;
    return minutes;
}

}  // namespace

StatusAgesRead ReadStatusAges(const std::optional<std::string>& warnAge, const std::optional<std::string>& critAge)
{
    StatusAgesRead read;
    // The rows hold references into `read`, so assigning given.minutes below sets the age in the
    // result itself; the const of the row does not reach the number behind the reference.
    const struct {
        const char* name;
        const std::optional<std::string>& value;
        int64_t& minutes;
    } switches[] = {{"/warn-age", warnAge, read.Ages.WarnMinutes}, {"/crit-age", critAge, read.Ages.CritMinutes}};
    for (const auto& given : switches) {
        // A switch that was not given leaves its default age in place.
        if (!given.value)
            continue;
        const std::optional<int64_t> minutes = ParseMinutes(*given.value);
        if (!minutes) {
            read.Refusal = Report(StatusCode::Unknown,
                std::string(given.name) + " takes a whole number of minutes from 1 on, not \"" + *given.value + "\"");
            return read;
        }
        given.minutes = *minutes;
    }
    // Compared after the defaults have taken their place, so /warn-age 120 alone is refused
    // against the default critical age of 120. Equal ages would leave no span in which a file only
    // warns.
    if (read.Ages.WarnMinutes >= read.Ages.CritMinutes)
        read.Refusal = Report(StatusCode::Unknown,
            "/warn-age (" + std::to_string(read.Ages.WarnMinutes) + " minutes) must be below /crit-age ("
                + std::to_string(read.Ages.CritMinutes) + " minutes)");
    return read;
}

std::string DirectionStatusLine(
    HealthDirection direction, const HealthSnapshot& snapshot, int64_t now, const LocalTimeOf& localTime)
{
    const DirectionHealth& health = snapshot.Of(direction);
    std::string line = std::string(direction == HealthDirection::Upload ? "Upload" : "Download") + ": ";
    // Ends the line here, so a switched-off direction shows neither a backlog nor earlier
    // failures.
    if (health.Mode == DirectionMode::Off)
        return line + "switched off";
    if (health.Mode == DirectionMode::Paused) {
        line += "PAUSED until " + TimeText(health.PausedUntil, now, localTime) + " after "
            + FailurePhrase(health.LastFailure);
        // A first pause is already told by "PAUSED"; the count is added from the second on.
        if (health.Pauses > 1)
            line += ", " + Count(health.Pauses, "pause", "pauses") + " since the last success";
    } else {
        line += "OK, " + LastSuccessText(direction, health, now, localTime);
        // "OK" says only that the direction is not paused. Failures since the last success are
        // still told behind it.
        if (health.Failures > 0)
            line += ", " + Count(health.Failures, "failure", "failures") + " since the last success, the last one "
                + FailurePhrase(health.LastFailure);
    }
    return line + ", " + WaitingText(direction, health, now);
}

// Written stands in for the present time, so the waiting minutes and the choice between time and
// full date depend on the snapshot alone.
std::string ServiceStatusLine(const HealthSnapshot& snapshot, const LocalTimeOf& localTime)
{
    return DirectionStatusLine(HealthDirection::Upload, snapshot, snapshot.Written, localTime) + "; "
        + DirectionStatusLine(HealthDirection::Download, snapshot, snapshot.Written, localTime);
}

StatusReport ReportStatus(
    bool running, const HealthRead& health, int64_t now, const StatusAges& ages, const LocalTimeOf& localTime)
{
    // Asked before the health file is looked at, since a file left by a stopped service may still
    // describe directions that work.
    if (!running)
        return Report(StatusCode::Critical, "the service is not running");
    const std::string file = std::string("the health file ") + kServiceHealthFileName;
    // The snapshot holds something only when the fault is None, so each other fault has to return
    // before it is used.
    switch (health.Fault) {
    case HealthReadFault::Missing: return Report(StatusCode::Unknown, file + " is missing");
    case HealthReadFault::Unreadable: return Report(StatusCode::Unknown, file + " cannot be read");
    case HealthReadFault::OtherVersion: return Report(StatusCode::Unknown, file + " is of another version");
    case HealthReadFault::None: break;
    }
    const HealthSnapshot& snapshot = health.Snapshot;
    // Exactly 180 seconds still count as current. The text tells whole minutes, so a file 239
    // seconds old was written "3 minutes ago".
    if (now - snapshot.Written > kHealthStaleSeconds)
        return Report(StatusCode::Unknown,
            file + " was written " + Count(static_cast<uint64_t>((now - snapshot.Written) / 60), "minute", "minutes")
                + " ago");

    // Reasons are gathered from both directions before the code is chosen, so the summary can name
    // several of the same rank. When something is critical the warnings stay out of the summary,
    // but the direction lines still show the pause or the wait.
    std::vector<std::string> critical;
    std::vector<std::string> warning;
    std::vector<std::string> working;
    for (const HealthDirection direction : kDirections) {
        const DirectionHealth& side = snapshot.Of(direction);
        if (side.Mode == DirectionMode::Off)
            continue;
        const std::string name = DirectionWord(direction);
        // The count decides, not the mode: it lasts until the next success, so a direction whose
        // second pause has run out stays critical until it succeeds.
        if (side.Pauses >= 2)
            critical.push_back(name + " has been paused " + std::to_string(side.Pauses) + " times with no success between");
        else if (side.Mode == DirectionMode::Paused)
            warning.push_back(name + " is paused");
        if (const auto minutes = OldestMinutes(side, now)) {
            // Older than the age: a file that waited exactly that long is not yet.
            const int64_t seconds = now - side.OldestWaitingSince;
            // Compared in seconds because `minutes` is rounded down: with a critical age of 120,
            // 7201 seconds are critical although the text says 120 minutes, while 7200 only warn.
            // The else keeps one wait from being told under both ranks.
            if (seconds > ages.CritMinutes * 60)
                critical.push_back(WaitedText(direction, *minutes));
            else if (seconds > ages.WarnMinutes * 60)
                warning.push_back(WaitedText(direction, *minutes));
        }
        // Matters only for the OK summary. A paused direction has added a critical or warning
        // reason above, so whichever direction is missing from this list there is switched off.
        if (side.Mode == DirectionMode::Working)
            working.push_back(name);
    }
    std::vector<std::string> lines;
    for (const HealthDirection direction : kDirections)
        lines.push_back(DirectionStatusLine(direction, snapshot, now, localTime));

    const auto joined = [](const std::vector<std::string>& parts) {
        std::string text;
        for (const std::string& part : parts)
            text += (text.empty() ? "" : "; ") + part;
        return text;
    };
    if (!critical.empty())
        return Report(StatusCode::Critical, joined(critical), lines);
    if (!warning.empty())
        return Report(StatusCode::Warning, joined(warning), lines);
    std::string summary;
    // The comparison with "the upload" relies on the exact words DirectionWord makes; if they
    // change, this must follow.
    if (working.empty())
        summary = "both directions are switched off";
    else if (working.size() == 2)
        summary = "both directions work";
    else
        summary = working.front() + " works, " + (working.front() == "the upload" ? "the download" : "the upload")
            + " is switched off";
    return Report(StatusCode::Ok, summary, lines);
}

}  // namespace zsr
