// The system's log for a program without a window: the Windows application
// event log, with the service program's message table; on Linux the journal
// (its native socket, with fields a monitoring agent can select on), or
// syslog where there is no journal (echoed to stderr when the program was not
// started by systemd, so a run by hand shows it too).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zsr::platform {

enum class EventKind { Error, Warning, Information };

// The numbered entries. The number is the message table's id, passed to the
// event log unchanged, so it is the one Event Viewer shows and the one an
// administrator's monitoring selects on.
enum class EventNumber : uint32_t {
    Text = 0,  // the entry's own text and nothing else: errors that escape
    UploadPaused = 1001,
    UploadWorking = 1002,
    DownloadPaused = 1003,
    DownloadWorking = 1004,
    UploadWaiting = 1005,
    UploadWaitingCleared = 1006,
    DownloadWaiting = 1007,
    DownloadWaitingCleared = 1008,
    DiskReserve = 1009,
    SizeDiffers = 1010,
    MetricsFolder = 1011,
    DownloadRoutes = 1012,
    ArchiveRetention = 1013,
};

struct EventEntry {
    EventNumber Number = EventNumber::Text;
    // The whole message.
    std::string Text;
    // "upload", "download" or empty: the journal's ZSR_DIRECTION.
    std::string Direction;
};

// What a number is: its kind, its name in the journal (ZSR_EVENT) and the
// journal's MESSAGE_ID (32 hex digits, fixed for ever, so a saved journal
// query keeps working).
struct EventDescription {
    EventNumber Number;
    EventKind Kind;
    std::string_view JournalName;
    std::string_view MessageId;
};

inline constexpr EventDescription kEventDescriptions[] = {
    {EventNumber::Text, EventKind::Error, "", ""},
    {EventNumber::UploadPaused, EventKind::Warning, "upload-paused", "2e252819ab924c349a676e9c9065cbef"},
    {EventNumber::UploadWorking, EventKind::Information, "upload-working", "9e59c940581e4482aac709567bd37dd1"},
    {EventNumber::DownloadPaused, EventKind::Warning, "download-paused", "8b35f12c2c1b46f390008881ebd322ac"},
    {EventNumber::DownloadWorking, EventKind::Information, "download-working", "e905d5109f5e4da4ad1d8004228c6ec4"},
    {EventNumber::UploadWaiting, EventKind::Warning, "upload-waiting", "a499950e2ff34679a6235e74127891f3"},
    {EventNumber::UploadWaitingCleared, EventKind::Information, "upload-waiting-cleared",
        "99a88b2cd3ff44f2844a80a3505d5370"},
    {EventNumber::DownloadWaiting, EventKind::Warning, "download-waiting", "641505683d7c45afbfe6212b92ef0373"},
    {EventNumber::DownloadWaitingCleared, EventKind::Information, "download-waiting-cleared",
        "eabd28c240f243eb9b7bc5e81f15eeda"},
    {EventNumber::DiskReserve, EventKind::Warning, "disk-reserve", "67fe774fa36d40028c2bbef4edfdbd59"},
    {EventNumber::SizeDiffers, EventKind::Warning, "size-differs", "ea80ca1f306744e0941edc90efe56593"},
    {EventNumber::MetricsFolder, EventKind::Warning, "metrics-folder", "05d80c1ecc9b45a898c0c565e51a284c"},
    {EventNumber::DownloadRoutes, EventKind::Information, "download-routes", "5bb5867b93c3430f876cdd4e0cb88f89"},
    {EventNumber::ArchiveRetention, EventKind::Information, "archive-retention", "ffee13f5135b4393985a36f9455a1ef1"},
};

constexpr const EventDescription& DescriptionOf(EventNumber number)
{
    for (const EventDescription& description : kEventDescriptions)
        if (description.Number == number)
            return description;
    return kEventDescriptions[0];
}

// One entry under the source name `source`.
void ReportEventLogEntry(const std::string& source, const EventEntry& entry);

// One error entry, number 0, with `text` as its one string.
void ReportEventLogError(const std::string& source, const std::string& text);

// A source that could not be registered, with the system's error number and
// its text.
class EventLogSourceError : public std::runtime_error {
public:
    EventLogSourceError(uint32_t code, const std::string& text) : std::runtime_error(text), m_code(code) {}
    uint32_t Code() const { return m_code; }

private:
    uint32_t m_code;
};

// Makes `source` a source of the system's log whose messages are the message
// table of the program `messageFile` (its full path), for every entry type,
// so the log shows each entry's text under its number. Windows: the
// application log's key for the source, which only administrators may write
// (throws EventLogSourceError); the journal and syslog need nothing, so on
// Linux this does nothing.
void RegisterEventLogSource(const std::string& source, const std::string& messageFile);

}  // namespace zsr::platform
