// The recorder and the rules of its entries.
#include "service/health/HealthRecorder.h"

#include <algorithm>

#include "base/Text.h"
#include "common/http/HttpErrors.h"
#include "service/health/HealthTexts.h"

namespace zsr {
namespace {

using platform::EventEntry;
using platform::EventNumber;

EventEntry Entry(EventNumber number, HealthDirection direction, std::string text)
{
    return {number, std::move(text), std::string(DirectionName(direction))};
}

const char* SuccessWords(SuccessKind kind)
{
    switch (kind) {
    case SuccessKind::Post: return "a post succeeded";
    case SuccessKind::List: return "a list was loaded";
    case SuccessKind::Fetch: return "a file was fetched";
    case SuccessKind::Confirmation: break;
    }
    return "a confirmation was answered";
}

std::string WaitingText(HealthDirection direction, int64_t minutes, uint64_t count)
{
    if (direction == HealthDirection::Upload)
        return "A file has waited " + std::to_string(minutes) + " minutes for the upload (" + std::to_string(count)
            + " waiting)";
    return "A listed file has been missing " + std::to_string(minutes) + " minutes in the download folder ("
        + std::to_string(count) + " missing)";
}

std::string WaitingClearedText(HealthDirection direction, uint64_t count)
{
    const std::string limit = std::to_string(kWaitingEventMinutes) + " minutes";
    if (direction == HealthDirection::Upload)
        return "No file has waited " + limit + " for the upload any more (" + std::to_string(count) + " waiting)";
    return "No listed file has been missing " + limit + " any more (" + std::to_string(count) + " missing)";
}

}  // namespace

// The dynamic type decides: a protocol error fills only the status, a socket error only the socket
// number, and for another exception both stay 0 and the step alone tells.
HealthFailure FailureOf(FailureStep step, const std::exception& error)
{
    HealthFailure failure {step, 0, 0};
    if (const auto* protocol = dynamic_cast<const http::ProtocolError*>(&error))
        failure.Status = protocol->Code();
    else if (const auto* socket = dynamic_cast<const http::SocketError*>(&error))
        failure.SocketError = socket->Number();
    return failure;
}

HealthRecorder::HealthRecorder(const Clock& clock) : m_clock(clock) {}

void HealthRecorder::SetEventReport(EventReport report)
{
    const std::lock_guard<std::mutex> guard(m_outletLock);
    m_report = std::move(report);
}

// Taking m_outletLock makes this wait for a change being told on another thread. Once it returns
// with nullptr set, the earlier observer is not called again, so its owner may go.
void HealthRecorder::SetChangeObserver(std::function<void()> observer)
{
    const std::lock_guard<std::mutex> guard(m_outletLock);
    m_observer = std::move(observer);
}

void HealthRecorder::Start(const HealthPlaces& places)
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_started = m_clock.UnixSeconds();
        m_places = places;
        // Replacing the side whole also drops its backlog ages and a standing waiting warning.
        m_upload = {};
        m_upload.on = places.UploadOn;
        m_download = {};
        m_download.on = places.DownloadOn;
        m_listed.clear();
    }
    Changed({});
}

HealthPlaces HealthRecorder::Places() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_places;
}

// Records under m_lock and collects the entries, then tells them through Changed once the lock is
// released. A list or a confirmation outside a run of failures moves only times and waits for the
// publisher's next write.
void HealthRecorder::Succeeded(HealthDirection direction, SuccessKind kind, uint64_t bytes, const std::string& name)
{
    std::vector<EventEntry> entries;
    bool change = false;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        Side& side = SideOf(direction);
        DirectionHealth& health = side.health;
        // Keeps the waiting number right between two counts. A fetched name also leaves the list,
        // so that the next count no longer looks for it.
        if (!name.empty()) {
            side.backlog.Remove(name);
            if (direction == HealthDirection::Download)
                std::erase(m_listed, name);
        }
        const int64_t now = m_clock.UnixSeconds();
        health.LastContact = now;
        switch (kind) {
        case SuccessKind::Post: health.LastPost = now; break;
        case SuccessKind::Fetch: health.LastFetch = now; break;
        case SuccessKind::Confirmation: health.LastConfirmation = now; break;
        case SuccessKind::List: break;
        }
        if (kind == SuccessKind::Post || kind == SuccessKind::Fetch) {
            ++health.Files;
            health.Bytes += bytes;
            change = true;
        }
        // A confirmation leaves Failures and Pauses as they are, so a download whose fetches keep
        // failing stays in its run although confirmations are answered.
        if (kind != SuccessKind::Confirmation) {
            // Pauses tells whether this run was reported. After 3 failures without a pause a
            // success resets the count and raises no entry; with 1 pause among them it also
            // reports that the direction works again.
            if (health.Pauses > 0) {
                entries.push_back(Entry(direction == HealthDirection::Upload ? EventNumber::UploadWorking
                                                                             : EventNumber::DownloadWorking,
                    direction, TheDirection(direction) + " works again: " + SuccessWords(kind)));
                change = true;
            }
            // Tested before the reset below, so that the return to 0 is published at once.
            change = change || health.Failures > 0;
            health.Failures = 0;
            health.Pauses = 0;
        }
    }
    if (change)
        Changed(entries);
}

void HealthRecorder::Contacted(HealthDirection direction)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    SideOf(direction).health.LastContact = m_clock.UnixSeconds();
}

// The caller holds m_lock, which is not recursive and so must not be taken here.
void HealthRecorder::Failure(Side& side, const HealthFailure& failure, int64_t now)
{
    side.health.LastFailureTime = now;
    side.health.LastFailure = failure;
    ++side.health.Failures;
    // An answer with a failing status still came from the script.
    if (failure.Status != 0)
        side.health.LastContact = now;
}

void HealthRecorder::Failed(HealthDirection direction, const HealthFailure& failure)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    // Written with the next change or within a minute: a fetch that fails
    // every second must not rewrite the file every second.
    Failure(SideOf(direction), failure, m_clock.UnixSeconds());
}

// A pause counts as a failure too, but is told at once. Three pauses in a row find Pauses at 0, 1
// and 2 in the test below, so just the first raises the paused entry, until Succeeded or Start
// sets the count back to 0.
void HealthRecorder::Paused(
    HealthDirection direction, const HealthFailure& failure, const std::string& reason, int64_t until)
{
    std::vector<EventEntry> entries;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        Side& side = SideOf(direction);
        Failure(side, failure, m_clock.UnixSeconds());
        side.health.PausedUntil = until;
        const std::string why(TrimBlanks(reason));
        // Only the first pause after a success tells: the count tells the rest.
        if (side.health.Pauses++ == 0)
            entries.push_back(Entry(direction == HealthDirection::Upload ? EventNumber::UploadPaused
                                                                         : EventNumber::DownloadPaused,
                direction, TheDirection(direction) + " is paused after " + FailurePhrase(failure) + ": " + why));
        // Not tied to the first pause of a run: each one at the disk reserve is reported, so a run
        // that begins with one raises two entries.
        if (failure.Step == FailureStep::DiskReserve)
            entries.push_back(
                Entry(EventNumber::DiskReserve, direction, "A fetch stopped at the disk reserve: " + why));
    }
    Changed(entries);
}

void HealthRecorder::SetListedNames(std::vector<std::string> names)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    m_listed = std::move(names);
}

std::vector<std::string> HealthRecorder::ListedNames() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_listed;
}

// Compares the new count with the last one and reports only crossings of the limit;
// waitingReported remembers on which side of it the direction stands.
void HealthRecorder::BacklogCounted(HealthDirection direction, const std::optional<std::vector<std::string>>& waiting)
{
    // No value keeps the last ages, while an empty list is a real count and forgets all names.
    if (!waiting)
        return;
    std::vector<EventEntry> entries;
    bool change = false;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        Side& side = SideOf(direction);
        const uint64_t countBefore = side.backlog.Count();
        const int64_t oldestBefore = side.backlog.OldestSince();
        const int64_t now = m_clock.UnixSeconds();
        side.backlog.Update(*waiting, now);
        change = side.backlog.Count() != countBefore || side.backlog.OldestSince() != oldestBefore;
        const int64_t oldest = side.backlog.OldestSince();
        // Whole minutes, rounded down: a name first seen at 1000 and counted at 2799 gives 1799 /
        // 60 = 29 and no warning, at 2800 it gives 30 and the warning. An oldest of 0 means that
        // none waits and must not be taken for a time.
        const int64_t minutes = oldest == 0 ? 0 : (now - oldest) / 60;
        const bool tooLong = oldest != 0 && minutes >= kWaitingEventMinutes;
        if (tooLong && !side.waitingReported) {
            entries.push_back(Entry(direction == HealthDirection::Upload ? EventNumber::UploadWaiting
                                                                         : EventNumber::DownloadWaiting,
                direction, WaitingText(direction, minutes, side.backlog.Count())));
        } else if (!tooLong && side.waitingReported) {
            entries.push_back(Entry(direction == HealthDirection::Upload ? EventNumber::UploadWaitingCleared
                                                                         : EventNumber::DownloadWaitingCleared,
                direction, WaitingClearedText(direction, side.backlog.Count())));
        }
        side.waitingReported = tooLong;
    }
    if (change || !entries.empty())
        Changed(entries);
}

// Copies both directions under one lock, so that they belong to the same moment. The mode is not
// stored but follows from the clock: a pause runs out with no call to the recorder, which is why
// the publisher compares modes each time it wakes.
HealthSnapshot HealthRecorder::Snapshot() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    HealthSnapshot snapshot;
    snapshot.Written = m_clock.UnixSeconds();
    snapshot.Started = m_started;
    for (const HealthDirection direction : {HealthDirection::Upload, HealthDirection::Download}) {
        const Side& side = direction == HealthDirection::Upload ? m_upload : m_download;
        DirectionHealth& health = snapshot.Of(direction);
        // The whole struct is copied first, since the copy would overwrite the fields set below.
        health = side.health;
        health.Waiting = side.backlog.Count();
        health.OldestWaitingSince = side.backlog.OldestSince();
        // The end of a pause is exclusive: with PausedUntil at 500 the mode is Paused at 499 and
        // Working at 500.
        if (!side.on)
            health.Mode = DirectionMode::Off;
        else if (snapshot.Written < health.PausedUntil)
            health.Mode = DirectionMode::Paused;
        else
            health.Mode = DirectionMode::Working;
        if (health.Mode != DirectionMode::Paused)
            health.PausedUntil = 0;
    }
    return snapshot;
}

void HealthRecorder::Report(const platform::EventEntry& entry) const
{
    const std::lock_guard<std::mutex> guard(m_outletLock);
    ReportHeld(entry);
}

// What derives from std::exception stops here, so the entries after this one and the observer are
// still reached.
void HealthRecorder::ReportHeld(const platform::EventEntry& entry) const
{
    // The health is told, never asked: an event log that fails fails no tick.
    try {
        if (m_report)
            m_report(entry);
    } catch (const std::exception&) {
    }
}

// Callers have released m_lock, so an outlet may read the recorder. m_outletLock is held
// throughout, though: an event report or observer that called Report or a setter from here would
// lock it twice on one thread. The entries go out before the observer is told.
void HealthRecorder::Changed(const std::vector<platform::EventEntry>& entries)
{
    const std::lock_guard<std::mutex> guard(m_outletLock);
    for (const EventEntry& entry : entries)
        ReportHeld(entry);
    if (m_observer)
        m_observer();
}

}  // namespace zsr
