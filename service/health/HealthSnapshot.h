// What the service publishes about its health, per direction, for readers
// that are no tray companion: monitoring agents, the /status command, the
// metrics file. Only states, times, counts, steps and numbers: no text of a
// server, no address, no file name, since every local account reads it.
// Times are Unix seconds, 0 for "never".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zsr {

enum class HealthDirection { Upload, Download };

// Where a direction stands. Off: switched off, or nothing configured to work on.
enum class DirectionMode { Off, Working, Paused };

// The step a failure came from.
enum class FailureStep { None, Post, List, Fetch, Confirmation, Folder, DiskReserve, Size };

// A failure as the health keeps it: its step, and the status code of the
// answer when one came, else the socket error number (Windows Sockets
// numbers on every platform), else neither.
struct HealthFailure {
    FailureStep Step = FailureStep::None;
    int Status = 0;
    int SocketError = 0;

    friend bool operator==(const HealthFailure&, const HealthFailure&) = default;
};

struct DirectionHealth {
    DirectionMode Mode = DirectionMode::Off;
    int64_t PausedUntil = 0;  // while paused: when the ticks work again
    // A list loaded, or a post answered.
    int64_t LastContact = 0;
    // The last success of each kind the direction has: the upload posts, the
    // download fetches and confirms.
    int64_t LastPost = 0;
    int64_t LastFetch = 0;
    int64_t LastConfirmation = 0;
    int64_t LastFailureTime = 0;
    HealthFailure LastFailure;
    // Since the last success (a post; a list loaded or a file fetched).
    uint64_t Failures = 0;
    uint64_t Pauses = 0;
    // Since the start.
    uint64_t Files = 0;
    uint64_t Bytes = 0;
    // The backlog: upload, the files waiting in the folder; download, the
    // listed files still missing. Since when the oldest of them has been seen
    // waiting (0: none waits).
    uint64_t Waiting = 0;
    int64_t OldestWaitingSince = 0;

    friend bool operator==(const DirectionHealth&, const DirectionHealth&) = default;
};

struct HealthSnapshot {
    int64_t Written = 0;  // when the snapshot was taken
    int64_t Started = 0;  // when the service started
    DirectionHealth Upload;
    DirectionHealth Download;

    const DirectionHealth& Of(HealthDirection direction) const
    {
        return direction == HealthDirection::Upload ? Upload : Download;
    }
    DirectionHealth& Of(HealthDirection direction) { return direction == HealthDirection::Upload ? Upload : Download; }

    friend bool operator==(const HealthSnapshot&, const HealthSnapshot&) = default;
};

// "upload", "download": the journal's and the metrics' name of a direction.
std::string_view DirectionName(HealthDirection direction);
// "post", "list", "fetch", "confirmation", "folder", "disk-reserve", "size"; "" for None.
std::string_view FailureStepName(FailureStep step);

// The health file's text: a version line, then one "name=value" line each.
std::string FormatHealth(const HealthSnapshot& snapshot);

// Why a text is no health snapshot that this version reads.
enum class HealthReadFault { None, Missing, Unreadable, OtherVersion };

struct HealthRead {
    HealthReadFault Fault = HealthReadFault::None;
    HealthSnapshot Snapshot;  // when Fault is None
};

// The snapshot of a health file's text: OtherVersion when its first line is
// not this version's, Unreadable when a line is missing or damaged.
HealthRead ParseHealth(std::string_view text);

}  // namespace zsr
