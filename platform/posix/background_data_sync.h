// Flushes one file (fdatasync) on a thread of its own whenever asked, so the
// thread that writes the file never waits for the disk's cache.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace zsr::platform {

class BackgroundDataSync {
public:
    using DataSync = int (*)(int fd);

    BackgroundDataSync(int fd, DataSync dataSync) : m_fd(fd), m_dataSync(dataSync) {}
    ~BackgroundDataSync() { Stop(); }
    BackgroundDataSync(const BackgroundDataSync&) = delete;
    BackgroundDataSync& operator=(const BackgroundDataSync&) = delete;

    // Asks for a flush and returns at once; the thread starts at the first
    // request. A request while a flush runs is served by one more flush.
    void Ask();
    // Waits for a running flush and ends the thread (a flush asked but not
    // begun is left to the caller's own); afterwards the file may be closed.
    // The first error a flush met (errno), or 0.
    int Stop();

private:
    void Serve();

    const int m_fd;
    const DataSync m_dataSync;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_asked = false;
    bool m_stopping = false;
    int m_error = 0;
    std::thread m_thread;
};

}  // namespace zsr::platform
