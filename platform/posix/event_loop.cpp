// POSIX: the event loop is our own. One thread serves posted work and timer
// ticks one at a time; timers run on monotonic time; other threads wake the
// loop through an eventfd.
#include "platform/event_loop.h"

#include "base/GuardedCall.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace zsr::platform {

namespace {

using MonotonicClock = std::chrono::steady_clock;

}  // namespace

struct Timer::Impl {
    EventLoop::Impl& loop;
    std::chrono::milliseconds interval;
    std::function<void()> onTimer;
    // The fields below are guarded by the loop's mutex.
    bool enabled = false;
    bool ticking = false;
    MonotonicClock::time_point due {};
    // Counts the switches on, so the loop can tell whether a tick restarted its own timer.
    uint64_t generation = 0;
};

struct EventLoop::Impl {
    std::mutex mutex;
    int wakeFd = -1;
    bool quit = false;
    std::deque<std::function<void()>> posted;
    std::vector<Timer::Impl*> timers;
    std::function<void(const std::string&)> errorHandler;

    void Wake()
    {
        const uint64_t one = 1;
        // A full counter already means "wake up"; nothing else can go wrong here.
        [[maybe_unused]] const ssize_t written = ::write(wakeFd, &one, sizeof one);
    }

    void WaitForWake(int timeoutMs)
    {
        pollfd fd {wakeFd, POLLIN, 0};
        const int ready = ::poll(&fd, 1, timeoutMs);
        if (ready > 0) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t read = ::read(wakeFd, &count, sizeof count);
        }
    }

    // Runs a tick or posted work; what escapes it goes to the error handler
    // (nothing may escape into the loop itself).
    void RunGuarded(const std::function<void()>& work)
    {
        ErrorHandler handler;
        {
            std::lock_guard lock(mutex);
            handler = errorHandler;
        }
        zsr::RunGuarded(work, handler);
    }
};

EventLoop::EventLoop() : m_impl(std::make_unique<Impl>())
{
    m_impl->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_impl->wakeFd < 0)
        throw std::runtime_error("eventfd failed");
}

EventLoop::~EventLoop()
{
    ::close(m_impl->wakeFd);
}

void EventLoop::Run()
{
    Impl& impl = *m_impl;
    for (;;) {
        std::function<void()> work;
        Timer::Impl* dueTimer = nullptr;
        uint64_t dueGeneration = 0;
        int timeoutMs = -1;
        {
            std::lock_guard lock(impl.mutex);
            if (impl.quit) {
                impl.quit = false;
                return;
            }
            if (!impl.posted.empty()) {
                work = std::move(impl.posted.front());
                impl.posted.pop_front();
            } else {
                Timer::Impl* earliest = nullptr;
                for (Timer::Impl* timer : impl.timers) {
                    if (timer->enabled && !timer->ticking && (!earliest || timer->due < earliest->due))
                        earliest = timer;
                }
                const auto now = MonotonicClock::now();
                if (earliest && earliest->due <= now) {
                    dueTimer = earliest;
                    dueTimer->ticking = true;
                    dueGeneration = dueTimer->generation;
                    dueTimer->due += dueTimer->interval;
                } else if (earliest) {
                    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(earliest->due - now);
                    timeoutMs = static_cast<int>(wait.count());
                }
            }
        }
        if (work) {
            impl.RunGuarded(work);
        } else if (dueTimer) {
            impl.RunGuarded(dueTimer->onTimer);
            std::lock_guard lock(impl.mutex);
            dueTimer->ticking = false;
            // A tick that ran past its next due time gets one tick right away,
            // not one per missed interval; a tick that switched its own timer
            // off and on keeps the fresh interval it started.
            const auto now = MonotonicClock::now();
            if (dueTimer->enabled && dueTimer->generation == dueGeneration && dueTimer->due < now)
                dueTimer->due = now;
        } else {
            impl.WaitForWake(timeoutMs);
        }
    }
}

void EventLoop::Quit()
{
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->quit = true;
    }
    m_impl->Wake();
}

void EventLoop::Post(std::function<void()> work)
{
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->posted.push_back(std::move(work));
    }
    m_impl->Wake();
}

void EventLoop::SetErrorHandler(std::function<void(const std::string& message)> handler)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->errorHandler = std::move(handler);
}

Timer::Timer(EventLoop& loop, std::chrono::milliseconds interval, std::function<void()> onTimer)
    : m_impl(new Impl {*loop.m_impl, interval, std::move(onTimer)})  // braces: clang 14 lacks aggregate make_unique
{
    std::lock_guard lock(m_impl->loop.mutex);
    m_impl->loop.timers.push_back(m_impl.get());
}

Timer::~Timer()
{
    std::lock_guard lock(m_impl->loop.mutex);
    auto& timers = m_impl->loop.timers;
    std::erase(timers, m_impl.get());
}

void Timer::SetEnabled(bool enabled)
{
    {
        std::lock_guard lock(m_impl->loop.mutex);
        if (m_impl->enabled == enabled)
            return;
        m_impl->enabled = enabled;
        if (enabled) {
            m_impl->due = MonotonicClock::now() + m_impl->interval;
            ++m_impl->generation;
        }
    }
    m_impl->loop.Wake();
}

bool Timer::Enabled() const
{
    std::lock_guard lock(m_impl->loop.mutex);
    return m_impl->enabled;
}

std::chrono::milliseconds Timer::Interval() const
{
    return m_impl->interval;
}

}  // namespace zsr::platform
