#include "service/host/DirectionPause.h"

namespace zsr {

bool DirectionPause::Holds(const LocalDateTime& now)
{
    if (m_suspended && WholeMinutesBetween(m_stamp, now) > m_pauseMinutes)
        m_suspended = false;
    return m_suspended;
}

void DirectionPause::Begin(const std::string& text, const std::optional<LocalDateTime>& from)
{
    if (from)
        m_stamp = *from;
    // Suspended before the entry is written: a log that cannot be written does not undo the pause.
    m_suspended = true;
    m_log.AddEntry(m_errorTitle, text);
}

}  // namespace zsr
