// What the transfer cycles tell of their health, kept for the publisher: the
// cycles record on the main thread, the publisher reads on a thread of its
// own. The recorder also keeps the rules of the numbered entries: one warning
// when a direction starts failing and one notice when it works again however
// long it fails, one each way when files start and stop waiting too long, one
// per pause at the disk reserve.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/time/Clock.h"
#include "platform/event_log.h"
#include "service/health/BacklogAges.h"
#include "service/health/HealthSnapshot.h"

namespace zsr {

// What a start read that the health needs beside the cycles: which directions
// work, and where the backlog and the metrics file are.
struct HealthPlaces {
    bool UploadOn = false;
    std::string UploadRoot;  // ending in a path separator
    std::string UploadMask;
    bool DownloadOn = false;
    std::string DownloadRoot;  // ending in a path separator
    std::string MetricsFolder;  // empty: no metrics file
};

// The kinds of success. A post, a list loaded and a file fetched end a
// direction's run of failures; a confirmation is only contact.
enum class SuccessKind { Post, List, Fetch, Confirmation };

// A file that has waited this long is one an operator wants to hear of.
inline constexpr int kWaitingEventMinutes = 30;

class HealthRecorder {
public:
    using EventReport = std::function<void(const platform::EventEntry&)>;

    explicit HealthRecorder(const Clock& clock);

    // Where the numbered entries go; called on the thread that records.
    void SetEventReport(EventReport report);
    // Told (any thread, after the recording) of a change worth writing at
    // once: a transfer, a pause, the first success after one, a new backlog.
    void SetChangeObserver(std::function<void()> observer);

    // At each start: everything counts anew.
    void Start(const HealthPlaces& places);
    HealthPlaces Places() const;

    // `name`: the file a post or a fetch moved, which waits no more (the
    // backlog is counted only once a minute).
    void Succeeded(HealthDirection direction, SuccessKind kind, uint64_t bytes = 0, const std::string& name = {});
    // A post answered with a failing status is contact too.
    void Contacted(HealthDirection direction);
    // A failure after which the direction goes on (a fetch that is tried again).
    void Failed(HealthDirection direction, const HealthFailure& failure);
    // A failure that pauses the direction until `until`; `reason` is the
    // pause's message without the server's answer text.
    void Paused(HealthDirection direction, const HealthFailure& failure, const std::string& reason, int64_t until);

    // The names of the list just loaded (as the tick tells files apart): the
    // download's backlog is counted over them, but for those fetched since.
    void SetListedNames(std::vector<std::string> names);
    std::vector<std::string> ListedNames() const;

    // The waiting names of a direction as just counted (nothing: the count
    // could not be made, and the last one stands).
    void BacklogCounted(HealthDirection direction, const std::optional<std::vector<std::string>>& waiting);

    // The health as of the clock's now.
    HealthSnapshot Snapshot() const;

    // An entry that is no direction's (the metrics folder), through the same report.
    void Report(const platform::EventEntry& entry) const;

private:
    struct Side {
        DirectionHealth health;
        bool on = false;
        BacklogAges backlog;
        bool waitingReported = false;  // a waiting warning stands
    };

    Side& SideOf(HealthDirection direction) { return direction == HealthDirection::Upload ? m_upload : m_download; }
    // Records a failure; the entries it raises go to `entries`.
    void Failure(Side& side, const HealthFailure& failure, int64_t now);
    // Tells the observer and writes the entries, outside the lock.
    void Changed(const std::vector<platform::EventEntry>& entries);
    // Writes an entry; m_outletLock is held.
    void ReportHeld(const platform::EventEntry& entry) const;

    const Clock& m_clock;
    mutable std::mutex m_lock;
    int64_t m_started = 0;
    HealthPlaces m_places;
    Side m_upload;
    Side m_download;
    std::vector<std::string> m_listed;

    // Apart from m_lock, so that the observer may be cleared while a change
    // is told and never after.
    mutable std::mutex m_outletLock;
    EventReport m_report;
    std::function<void()> m_observer;
};

// The failure an error of a step stands for: the status of a failing answer,
// or the number of a socket error.
HealthFailure FailureOf(FailureStep step, const std::exception& error);

}  // namespace zsr
