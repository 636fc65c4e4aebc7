// Publishes the recorder's health from a thread of its own: the health file
// beside the state file, the metrics file where one is asked for, and the
// status line systemd shows. Written at the start, after a change (at most
// once a second) and at least once a minute, also while a long transfer holds
// the main thread, so a reader can tell a stale file from a quiet service.
// The backlog is counted once a minute, with that rewrite.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/time/Clock.h"
#include "service/health/HealthRecorder.h"
#include "service/health/StatusReport.h"

namespace zsr {

// The waiting names of each direction that is on (nothing: not counted).
struct BacklogNames {
    std::optional<std::vector<std::string>> Upload;
    std::optional<std::vector<std::string>> Download;
};

struct HealthOutlets {
    std::string HealthPath;
    std::string Version;
    // Counts the backlog where the places say, the download over the listed names.
    std::function<BacklogNames(const HealthPlaces& places, const std::vector<std::string>& listed)> CountBacklog;
    // Where the status line goes when it changed; may be empty.
    std::function<void(const std::string& line)> StatusLine;
    LocalTimeOf LocalTime;
};

class HealthPublisher {
public:
    HealthPublisher(HealthRecorder& recorder, HealthOutlets outlets);
    ~HealthPublisher();
    HealthPublisher(const HealthPublisher&) = delete;
    HealthPublisher& operator=(const HealthPublisher&) = delete;

    // Counts and writes at once, then goes on on its thread.
    void Start();
    // Ends the thread, then writes once more: the metrics file says the
    // service is no longer up.
    void Stop();

    // One round as the thread makes it: the backlog counted when asked, then
    // everything written. Tests call it under their own clock.
    void Publish(bool countBacklog, bool up = true);

private:
    void Run();
    void Notify();
    bool ModesChanged() const;
    void WriteMetrics(const std::string& folder, const HealthSnapshot& snapshot, bool up);

    HealthRecorder& m_recorder;
    HealthOutlets m_outlets;

    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_changed = false;
    bool m_stopping = false;
    std::thread m_thread;

    // The publishing thread's own.
    std::optional<std::string> m_statusLine;
    DirectionMode m_modes[2] = {DirectionMode::Off, DirectionMode::Off};
    bool m_metricsFailureReported = false;
};

}  // namespace zsr
