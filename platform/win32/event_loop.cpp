// Win32: the event loop is the creating thread's message queue. Timers are
// window timers of a hidden message-only window, so their ticks arrive in that
// queue and run on that thread; other threads reach the loop only through
// messages posted to the window.
#include "platform/event_loop.h"

#include "base/GuardedCall.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <stdexcept>

namespace zsr::platform {

namespace {

constexpr UINT kPostedWork = WM_APP + 1;
constexpr UINT kTimerSwitched = WM_APP + 2;  // wParam: the timer's id
constexpr UINT kQuitRequested = WM_APP + 3;
constexpr char kWindowClass[] = "ZSREventLoopWindow";

LRESULT CALLBACK LoopWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void RegisterLoopWindowClass()
{
    static const bool registered = [] {
        WNDCLASSEXA windowClass {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = LoopWindowProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kWindowClass;
        return RegisterClassExA(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    if (!registered)
        throw std::runtime_error("RegisterClassEx failed for the event loop window");
}

}  // namespace

struct Timer::Impl {
    EventLoop::Impl& loop;
    std::chrono::milliseconds interval;
    std::function<void()> onTimer;
    UINT_PTR id = 0;
    std::atomic<bool> enabled {false};
    bool ticking = false;  // loop thread only
};

struct EventLoop::Impl {
    HWND window = nullptr;
    DWORD threadId = 0;
    std::atomic<bool> quit {false};
    std::mutex mutex;  // guards the fields below
    std::deque<std::function<void()>> posted;
    std::map<UINT_PTR, Timer::Impl*> timers;
    UINT_PTR nextTimerId = 1;
    std::function<void(const std::string&)> errorHandler;

    bool OnLoopThread() const { return GetCurrentThreadId() == threadId; }

    Timer::Impl* FindTimer(UINT_PTR id)
    {
        std::lock_guard lock(mutex);
        const auto found = timers.find(id);
        return found == timers.end() ? nullptr : found->second;
    }

    // Brings the window timer in line with the timer's switch; loop thread only.
    void ApplySwitch(Timer::Impl& timer)
    {
        if (timer.enabled)
            SetTimer(window, timer.id, static_cast<UINT>(timer.interval.count()), nullptr);
        else
            KillTimer(window, timer.id);
    }

    void RunTick(UINT_PTR id)
    {
        Timer::Impl* timer = FindTimer(id);
        // A tick already under way (a nested message loop) is never joined by
        // a second one; a switched-off timer's late message, or one that comes
        // after a Quit, is dropped.
        if (!timer || !timer->enabled || timer->ticking || quit)
            return;
        timer->ticking = true;
        RunGuarded(timer->onTimer);
        timer->ticking = false;
    }

    void RunPostedWork()
    {
        std::function<void()> work;
        {
            std::lock_guard lock(mutex);
            if (posted.empty())
                return;
            work = std::move(posted.front());
            posted.pop_front();
        }
        RunGuarded(work);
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

namespace {

LRESULT CALLBACK LoopWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* impl = reinterpret_cast<EventLoop::Impl*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (impl) {
        switch (message) {
        case WM_TIMER:
            impl->RunTick(wParam);
            return 0;
        case kPostedWork:
            impl->RunPostedWork();
            return 0;
        case kTimerSwitched:
            if (Timer::Impl* timer = impl->FindTimer(wParam))
                impl->ApplySwitch(*timer);
            return 0;
        case kQuitRequested:
            return 0;  // only wakes the loop; Run looks at the flag
        default:
            break;
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

EventLoop::EventLoop() : m_impl(std::make_unique<Impl>())
{
    RegisterLoopWindowClass();
    m_impl->threadId = GetCurrentThreadId();
    m_impl->window = CreateWindowExA(0, kWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
        GetModuleHandleA(nullptr), nullptr);
    if (!m_impl->window)
        throw std::runtime_error("CreateWindowEx failed for the event loop window");
    SetWindowLongPtrA(m_impl->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(m_impl.get()));
}

EventLoop::~EventLoop()
{
    SetWindowLongPtrA(m_impl->window, GWLP_USERDATA, 0);
    DestroyWindow(m_impl->window);
}

void EventLoop::Run()
{
    MSG message;
    for (;;) {
        if (m_impl->quit.exchange(false))
            return;
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0 || got == -1)
            return;  // WM_QUIT from elsewhere in the program, or a broken queue
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void EventLoop::Quit()
{
    m_impl->quit = true;
    PostMessageA(m_impl->window, kQuitRequested, 0, 0);
}

void EventLoop::Post(std::function<void()> work)
{
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->posted.push_back(std::move(work));
    }
    PostMessageA(m_impl->window, kPostedWork, 0, 0);
}

void EventLoop::SetErrorHandler(std::function<void(const std::string& message)> handler)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->errorHandler = std::move(handler);
}

Timer::Timer(EventLoop& loop, std::chrono::milliseconds interval, std::function<void()> onTimer)
    : m_impl(std::make_unique<Impl>(*loop.m_impl, interval, std::move(onTimer)))
{
    std::lock_guard lock(m_impl->loop.mutex);
    m_impl->id = m_impl->loop.nextTimerId++;
    m_impl->loop.timers[m_impl->id] = m_impl.get();
}

Timer::~Timer()
{
    {
        std::lock_guard lock(m_impl->loop.mutex);
        m_impl->loop.timers.erase(m_impl->id);
    }
    if (m_impl->loop.OnLoopThread())
        KillTimer(m_impl->loop.window, m_impl->id);
}

void Timer::SetEnabled(bool enabled)
{
    if (m_impl->enabled.exchange(enabled) == enabled)
        return;
    // Window timers belong to the window's thread: another thread asks it to switch.
    if (m_impl->loop.OnLoopThread())
        m_impl->loop.ApplySwitch(*m_impl);
    else
        PostMessageA(m_impl->loop.window, kTimerSwitched, m_impl->id, 0);
}

bool Timer::Enabled() const
{
    return m_impl->enabled;
}

std::chrono::milliseconds Timer::Interval() const
{
    return m_impl->interval;
}

}  // namespace zsr::platform
