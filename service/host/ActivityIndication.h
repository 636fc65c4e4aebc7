// What a direction is doing, as its tray icon shows it: initial (2) until the
// direction first transfers, busy (1) during a transfer, idle (0) after it.
// Shown exactly when the direction is switched on.
#pragma once

#include <atomic>
#include <functional>

namespace zsr {

class ActivityIndication {
public:
    enum : int { Idle = 0, Busy = 1, Initial = 2 };

    int Value() const { return m_value.load(); }
    bool Shown() const { return m_shown.load(); }

    void Set(int value)
    {
        m_value = value;
        Notify();
    }
    void SetShown(bool shown)
    {
        m_shown = shown;
        Notify();
    }
    // The frame's tray icon follows changes through this.
    void SetObserver(std::function<void()> observer) { m_observer = std::move(observer); }

private:
    void Notify()
    {
        if (m_observer)
            m_observer();
    }

    std::atomic<int> m_value {Initial};
    std::atomic<bool> m_shown {false};
    std::function<void()> m_observer;
};

}  // namespace zsr
