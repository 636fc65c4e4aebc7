// A direction pauses after a failure: its ticks do nothing until more than its
// pause minutes have passed since its stamp. The stamp is the moment the
// failed attempt began (a post, a list load); a failure that is no attempt's
// (a refused folder, the archive, a full disk) pauses from the moment it
// happened. The suspension and the stamp are TZSRService's own fields
// (UploadSuspended and UploadStamp, DownloadSuspended and DownloadStamp); the
// entry that tells of a pause goes to the direction's log.
#pragma once

#include <optional>
#include <string>

#include "base/LocalDateTime.h"
#include "service/logs/LogFile.h"

namespace zsr {

class DirectionPause {
public:
    // `errorTitle`: the title of the direction's pause entries.
    DirectionPause(bool& suspended, LocalDateTime& stamp, int pauseMinutes, LogFile& log, const char* errorTitle)
        : m_suspended(suspended), m_stamp(stamp), m_pauseMinutes(pauseMinutes), m_log(log), m_errorTitle(errorTitle)
    {
    }

    // Whether the tick is to do nothing; a pause that has run out ends here.
    bool Holds(const LocalDateTime& now);

    // Suspends the direction and logs `text`. The pause counts from `from`
    // when given, else from the stamp the failed attempt set.
    void Begin(const std::string& text, const std::optional<LocalDateTime>& from = std::nullopt);

private:
    bool& m_suspended;
    LocalDateTime& m_stamp;
    int m_pauseMinutes;
    LogFile& m_log;
    const char* m_errorTitle;
};

}  // namespace zsr
