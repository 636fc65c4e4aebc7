// A direction pauses after a failure: its ticks do nothing until more than its
// pause minutes have passed since its stamp. The stamp is the moment the
// failed attempt began (a post, a list load); a failure that is no attempt's
// (a refused folder, the archive, a full disk) pauses from the moment it
// happened. The suspension and the stamp are TZSRService's own fields
// (UploadSuspended and UploadStamp, DownloadSuspended and DownloadStamp); the
// entry that tells of a pause goes to the direction's log, and the pause to
// the direction's health.
#pragma once

#include <string>

#include "base/LocalDateTime.h"
#include "common/time/Clock.h"
#include "service/health/HealthRecorder.h"
#include "service/logs/LogFile.h"

namespace zsr {

// What a pause counts from.
enum class PauseFrom {
    FailedAttempt,  // the stamp as the attempt set it
    Now,            // the failure itself
};

class DirectionPause {
public:
    struct Direction {
        bool& suspended;
        LocalDateTime& stamp;
        int pauseMinutes;
        LogFile& log;
        const char* errorTitle;  // the title of the direction's pause entries
        HealthRecorder& health;
        HealthDirection which;
    };

    DirectionPause(const Direction& direction, const Clock& clock) : m_direction(direction), m_clock(clock) {}

    // Whether the tick is to do nothing; a pause that has run out ends here.
    bool Holds();

    // Suspends the direction, logs `text` followed by `serverText` (the
    // server's answer, which the health never keeps), and records the pause
    // and its failure.
    void Begin(const std::string& text, const HealthFailure& failure, PauseFrom from = PauseFrom::FailedAttempt,
        const std::string& serverText = {});

private:
    Direction m_direction;
    const Clock& m_clock;
};

}  // namespace zsr
