#include "service/host/DirectionPause.h"

namespace zsr {

bool DirectionPause::Holds()
{
    if (m_direction.suspended && WholeMinutesBetween(m_direction.stamp, m_clock.Now()) > m_direction.pauseMinutes)
        m_direction.suspended = false;
    return m_direction.suspended;
}

void DirectionPause::Begin(const std::string& text, const HealthFailure& failure, PauseFrom from,
    const std::string& serverText)
{
    if (from == PauseFrom::Now)
        m_direction.stamp = m_clock.Now();
    // Suspended before the entry is written: a log that cannot be written does not undo the pause.
    m_direction.suspended = true;
    // The ticks work again once more than the pause minutes have passed since the stamp.
    const int64_t leftMs = ToMilliseconds(m_direction.stamp) + (m_direction.pauseMinutes + 1) * 60'000LL
        - ToMilliseconds(m_clock.Now());
    m_direction.health.Paused(m_direction.which, failure, text, m_clock.UnixSeconds() + leftMs / 1000);
    m_direction.log.AddEntry(m_direction.errorTitle, text + serverText);
}

}  // namespace zsr
