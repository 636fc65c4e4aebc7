// The health file's text: "ZSRServiceHealth 1", "written=<unix>",
// "started=<unix>", then per direction "<direction>.<name>=<value>" lines in
// a fixed order. Numbers are decimal; the mode and the step are words.
#include "service/health/HealthSnapshot.h"

#include <charconv>
#include <map>
#include <type_traits>

namespace zsr {
namespace {

constexpr std::string_view kHeader = "ZSRServiceHealth 1";
// Compared without the number, so that ParseHealth can tell a file of another format number from
// one that is no health file.
constexpr std::string_view kHeaderWord = "ZSRServiceHealth ";

constexpr HealthDirection kDirections[] = {HealthDirection::Upload, HealthDirection::Download};

// A number of a direction, and which directions have it.
struct NumberField {
    std::string_view name;
    // In each row one of the two pointers is set and the other is null; FormatHealth and
    // ParseHealth choose by signedValue.
    int64_t DirectionHealth::*signedValue;
    uint64_t DirectionHealth::*unsignedValue;
    bool upload;
    bool download;
};

// FormatHealth and ParseHealth both walk this table, so a row means a line written and a line
// required: a name added here makes a file without it unreadable.
constexpr NumberField kNumberFields[] = {
    {"paused_until", &DirectionHealth::PausedUntil, nullptr, true, true},
    {"last_contact", &DirectionHealth::LastContact, nullptr, true, true},
    {"last_post", &DirectionHealth::LastPost, nullptr, true, false},
    {"last_fetch", &DirectionHealth::LastFetch, nullptr, false, true},
    {"last_confirmation", &DirectionHealth::LastConfirmation, nullptr, false, true},
    {"last_failure", &DirectionHealth::LastFailureTime, nullptr, true, true},
    {"failures", nullptr, &DirectionHealth::Failures, true, true},
    {"pauses", nullptr, &DirectionHealth::Pauses, true, true},
    {"files", nullptr, &DirectionHealth::Files, true, true},
    {"bytes", nullptr, &DirectionHealth::Bytes, true, true},
    {"waiting", nullptr, &DirectionHealth::Waiting, true, true},
    {"oldest_waiting_since", &DirectionHealth::OldestWaitingSince, nullptr, true, true},
};

bool Has(const NumberField& field, HealthDirection direction)
{
    return direction == HealthDirection::Upload ? field.upload : field.download;
}

// Indexed by the enum's value when writing and cast back from the index when reading, so the order
// must match DirectionMode's.
constexpr std::string_view kModeNames[] = {"off", "working", "paused"};

// Matched to FailureStep by position like the modes. FailureStepName indexes it unchecked, so each
// step needs its word here.
constexpr std::string_view kStepNames[] = {"", "post", "list", "fetch", "confirmation", "folder", "disk-reserve", "size"};

// Takes only a text that is a number to its end: "12x" fails, and so do an empty text, a value too
// large for the type and "-1" for an unsigned field. from_chars skips no leading blanks and
// ignores the locale.
template <typename Number>
bool ParseNumber(std::string_view text, Number& number)
{
    if (text.empty() || (text.front() == '-' && std::is_unsigned_v<Number>))
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size();
}

// The index of `text` among `names`, or nothing.
template <size_t Count>
std::optional<size_t> IndexOf(const std::string_view (&names)[Count], std::string_view text)
{
    for (size_t i = 0; i < Count; ++i)
        if (names[i] == text)
            return i;
    return std::nullopt;
}

// Nothing is escaped: the values written are decimal numbers and the fixed words above, which hold
// no line break.
std::string Line(std::string_view name, std::string_view value)
{
    return std::string(name) + "=" + std::string(value) + "\n";
}

std::string Prefixed(HealthDirection direction, std::string_view name)
{
    return std::string(DirectionName(direction)) + "." + std::string(name);
}

}  // namespace

std::string_view DirectionName(HealthDirection direction)
{
    return direction == HealthDirection::Upload ? "upload" : "download";
}

std::string_view FailureStepName(FailureStep step) { return kStepNames[static_cast<size_t>(step)]; }

// Writes a line for every field a direction has, zeros included, because ParseHealth refuses a
// file with one missing. Three failed uploads in a row give "upload.failures=3".
std::string FormatHealth(const HealthSnapshot& snapshot)
{
    std::string text = std::string(kHeader) + "\n";
    text += Line("written", std::to_string(snapshot.Written));
    text += Line("started", std::to_string(snapshot.Started));
    for (const HealthDirection direction : kDirections) {
        const DirectionHealth& health = snapshot.Of(direction);
        text += Line(Prefixed(direction, "state"), kModeNames[static_cast<size_t>(health.Mode)]);
        for (const NumberField& field : kNumberFields) {
            if (!Has(field, direction))
                continue;
            const std::string value = field.signedValue ? std::to_string(health.*field.signedValue)
                                                        : std::to_string(health.*field.unsignedValue);
            text += Line(Prefixed(direction, field.name), value);
        }
        text += Line(Prefixed(direction, "last_failure_step"), FailureStepName(health.LastFailure.Step));
        text += Line(Prefixed(direction, "last_failure_status"), std::to_string(health.LastFailure.Status));
        text += Line(Prefixed(direction, "last_failure_socket_error"), std::to_string(health.LastFailure.SocketError));
    }
    return text;
}

// Checks the header, collects the lines by name and then fills the snapshot by looking the names
// up, so the order of the lines does not matter and unknown names are ignored. One missing or
// malformed value makes the whole file unreadable.
HealthRead ParseHealth(std::string_view text)
{
    const size_t firstEnd = text.find('\n');
    const std::string_view first = text.substr(0, firstEnd);
    // The first line must match exactly: "ZSRServiceHealth 2" is reported as another version,
    // "Health 1" as unreadable.
    if (first != kHeader)
        return {first.substr(0, kHeaderWord.size()) == kHeaderWord ? HealthReadFault::OtherVersion
                                                                     : HealthReadFault::Unreadable,
            {}};
    std::map<std::string, std::string, std::less<>> values;
    std::string_view rest = firstEnd == std::string_view::npos ? std::string_view() : text.substr(firstEnd + 1);
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        // A last line without a line break ends the loop here. Without the test, npos + 1 would
        // wrap to 0 and the same line would be read for ever.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const size_t equals = line.find('=');
        // An empty line has no '=' either and so fails the file.
        if (equals == std::string_view::npos)
            return {HealthReadFault::Unreadable, {}};
        // The first '=' splits the line, so a value may hold more of them. Of a repeated name
        // emplace keeps the first value.
        values.emplace(std::string(line.substr(0, equals)), std::string(line.substr(equals + 1)));
    }
    // The view returned points into the map, which must therefore stay unchanged while the fields
    // are read.
    const auto value = [&values](const std::string& name) -> std::optional<std::string_view> {
        const auto found = values.find(name);
        if (found == values.end())
            return std::nullopt;
        return std::string_view(found->second);
    };

    HealthRead read;
    HealthSnapshot& snapshot = read.Snapshot;
    bool whole = true;
    // Takes the field's own type, so that ParseNumber checks its range. Once whole is false, the
    // short circuit leaves the later numbers unread.
    const auto number = [&](const std::string& name, auto& target) {
        const auto found = value(name);
        whole = whole && found && ParseNumber(*found, target);
    };
    const auto word = [&](const std::string& name, const auto& names, auto& target) {
        const auto found = value(name);
        const auto index = found ? IndexOf(names, *found) : std::nullopt;
        whole = whole && index;
        if (index)
            target = static_cast<std::remove_reference_t<decltype(target)>>(*index);
    };
    number("written", snapshot.Written);
    number("started", snapshot.Started);
    for (const HealthDirection direction : kDirections) {
        DirectionHealth& health = snapshot.Of(direction);
        word(Prefixed(direction, "state"), kModeNames, health.Mode);
        for (const NumberField& field : kNumberFields) {
            if (!Has(field, direction))
                continue;
            if (field.signedValue)
                number(Prefixed(direction, field.name), health.*field.signedValue);
            else
                number(Prefixed(direction, field.name), health.*field.unsignedValue);
        }
        word(Prefixed(direction, "last_failure_step"), kStepNames, health.LastFailure.Step);
        number(Prefixed(direction, "last_failure_status"), health.LastFailure.Status);
        number(Prefixed(direction, "last_failure_socket_error"), health.LastFailure.SocketError);
    }
    // Returns a fresh result, so that no half-filled snapshot reaches the caller.
    if (!whole)
        return {HealthReadFault::Unreadable, {}};
    return read;
}

}  // namespace zsr
