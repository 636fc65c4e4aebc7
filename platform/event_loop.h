// The service program's event thread: timers that tick on it and work posted to
// it from other threads, run one at a time. Windows: the thread's message queue
// and its timers. POSIX: a loop of our own.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace zsr::platform {

class EventLoop {
public:
    // The loop belongs to the thread that creates it; Run must be called there.
    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // Serves ticks and posted work on the calling thread until Quit; a Quit
    // that comes during a tick takes effect when that tick has returned, and
    // no tick starts after it. A Quit that comes before Run makes Run return
    // at once.
    void Run();
    // Any thread.
    void Quit();
    // Any thread: runs `work` on the loop's thread.
    void Post(std::function<void()> work);
    // Receives the message of an exception that escaped a tick or posted work;
    // the loop goes on.
    void SetErrorHandler(std::function<void(const std::string& message)> handler);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
    friend class Timer;
};

// A timer of the loop's thread: while enabled, calls its handler once per
// interval; a tick that takes longer delays the next one instead of overlapping.
// Created disabled.
class Timer {
public:
    Timer(EventLoop& loop, std::chrono::milliseconds interval, std::function<void()> onTimer);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Any thread; takes effect on the loop's thread. Switching on (from off)
    // starts the interval anew, so off and on again restarts it; setting the
    // state it already has changes nothing.
    void SetEnabled(bool enabled);
    bool Enabled() const;
    std::chrono::milliseconds Interval() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace zsr::platform
