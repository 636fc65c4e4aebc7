#include "service/host/DirectionPause.h"

namespace zsr {

bool DirectionPause::Holds()
{
    if (m_direction.suspended && WholeMinutesBetween(m_direction.stamp, m_clock.Now()) > m_direction.pauseMinutes)
        m_direction.suspended = false;
    return m_direction.suspended;
}

void DirectionPause::Begin(const std::string& text, PauseFrom from)
{
    if (from == PauseFrom::Now)
        m_direction.stamp = m_clock.Now();
    // Suspended before the entry is written: a log that cannot be written does not undo the pause.
    m_direction.suspended = true;
    m_direction.log.AddEntry(m_direction.errorTitle, text);
}

}  // namespace zsr
