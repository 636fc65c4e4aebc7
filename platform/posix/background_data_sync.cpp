/*
 * Requests collapse into one flag that a worker thread takes and clears; the mutex guards the
 * flags and first error but is released during the flush, so Ask never waits for it.
 */
#include "platform/posix/background_data_sync.h"

#include <cerrno>

namespace zsr::platform {

void BackgroundDataSync::Ask()
{
    std::lock_guard lock(m_mutex);
    if (m_stopping)
        return;
    m_asked = true;
    if (!m_thread.joinable())
        m_thread = std::thread([this] { Serve(); });
    m_wake.notify_one();
}

int BackgroundDataSync::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    // Joined with the mutex released, since Serve must take it to see m_stopping.
    if (m_thread.joinable())
        m_thread.join();
    return m_error;
}

void BackgroundDataSync::Serve()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_asked || m_stopping; });
        if (m_stopping)
            return;
        m_asked = false;
        lock.unlock();
        const int result = m_dataSync(m_fd);
        const int error = result != 0 ? errno : 0;
        lock.lock();
        if (error != 0 && m_error == 0)
            m_error = error;
    }
}

}  // namespace zsr::platform
