// POSIX: SIGTERM and SIGINT are blocked and read from a signalfd by a thread
// of our own, so a stop request never interrupts a tick halfway and the
// request runs as ordinary code. An eventfd ends the thread.
#include "platform/stop_request.h"

#include <csignal>
#include <cstdint>
#include <poll.h>
#include <pthread.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <thread>
#include <unistd.h>

namespace zsr::platform {

struct StopRequests::Impl {
    int signalFd = -1;
    int endFd = -1;
    std::thread watcher;
};

StopRequests::StopRequests() : m_impl(std::make_unique<Impl>())
{
    // A parent may have left them ignored (a script's background job ignores
    // SIGINT); an ignored signal never reaches the signalfd.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    // Blocked for good: a request that comes while the program ends stays
    // pending instead of killing it.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    m_impl->signalFd = ::signalfd(-1, &signals, SFD_CLOEXEC);
    m_impl->endFd = ::eventfd(0, EFD_CLOEXEC);
    if (m_impl->signalFd < 0 || m_impl->endFd < 0)
        throw std::runtime_error("signalfd or eventfd failed");
}

StopRequests::~StopRequests()
{
    StopWatching();
    ::close(m_impl->signalFd);
    ::close(m_impl->endFd);
}

void StopRequests::Watch(std::function<void()> onStop)
{
    if (m_impl->watcher.joinable())
        return;
    m_impl->watcher = std::thread([impl = m_impl.get(), onStop = std::move(onStop)] {
        for (;;) {
            pollfd fds[2] = {{impl->signalFd, POLLIN, 0}, {impl->endFd, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0)
                continue;
            if (fds[1].revents)
                return;
            signalfd_siginfo info;
            if (::read(impl->signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
                onStop();
        }
    });
}

void StopRequests::StopWatching()
{
    if (!m_impl->watcher.joinable())
        return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_impl->endFd, &one, sizeof one);
    m_impl->watcher.join();
}

}  // namespace zsr::platform
