// The event loop and its timers: ticks once per interval, off and on again
// restarts the interval, ticks never overlap, a stop is honoured after the
// running tick, and errors that escape a tick go to the error handler.
// Intervals are short (tens of milliseconds); the service's 1000 ms is only
// its setting.
#include "platform/event_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/Error.h"

namespace zsr::platform {
namespace {

using namespace std::chrono_literals;
using Moment = std::chrono::steady_clock::time_point;

Moment Now() { return std::chrono::steady_clock::now(); }

// Window timers may round an interval to the system tick; allow that much early.
constexpr auto kEarlyTolerance = 5ms;

// Ends a loop that would otherwise hang a failing test.
class Watchdog {
public:
    explicit Watchdog(EventLoop& loop) : m_timer(loop, 5000ms, [this, &loop] {
        m_fired = true;
        loop.Quit();
    })
    {
        m_timer.SetEnabled(true);
    }
    ~Watchdog() { EXPECT_FALSE(m_fired) << "the loop had to be stopped by the watchdog"; }

private:
    Timer m_timer;
    bool m_fired = false;
};

TEST(EventLoop, TicksOncePerIntervalWhileEnabled)
{
    EventLoop loop;
    Watchdog watchdog(loop);
    std::vector<Moment> ticks;
    Timer timer(loop, 30ms, [&] {
        ticks.push_back(Now());
        if (ticks.size() == 4) {
            timer.SetEnabled(false);
            loop.Quit();
        }
    });
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 30ms);
    const Moment enabled = Now();
    timer.SetEnabled(true);
    loop.Run();

    // Tick n comes no earlier than n intervals after the switch on.
    ASSERT_EQ(ticks.size(), 4u);
    for (size_t i = 0; i < ticks.size(); ++i)
        EXPECT_GE(ticks[i] - enabled, 30ms * static_cast<int>(i + 1) - kEarlyTolerance) << "tick " << i;
}

// A timer switched again halfway through its interval, off and on or only
// on: where its first tick then falls tells whether the interval restarted.
struct SwitchAgainCase {
    const char* name;
    std::chrono::milliseconds interval;
    bool offFirst;  // switched off before it is switched on again
    bool restarts;  // the interval then counts from the second switch
};

class TimerSwitchedAgain : public testing::TestWithParam<SwitchAgainCase> {};

TEST_P(TimerSwitchedAgain, RestartsTheIntervalOnlyAfterASwitchOff)
{
    const SwitchAgainCase& row = GetParam();
    EventLoop loop;
    Watchdog watchdog(loop);
    Moment switchedAgain {};
    Moment firstTick {};
    Timer timer(loop, row.interval, [&] {
        firstTick = Now();
        loop.Quit();
    });
    Timer again(loop, row.interval / 2, [&] {
        again.SetEnabled(false);
        switchedAgain = Now();
        if (row.offFirst)
            timer.SetEnabled(false);
        timer.SetEnabled(true);
    });
    timer.SetEnabled(true);
    again.SetEnabled(true);
    loop.Run();

    if (row.restarts) {
        // Without the restart the tick would have come one interval after the first switch on.
        EXPECT_GE(firstTick - switchedAgain, row.interval - kEarlyTolerance);
    } else {
        // A restart would have put the tick a whole interval after the second switch.
        EXPECT_LT(firstTick - switchedAgain, row.interval);
    }
}

INSTANTIATE_TEST_SUITE_P(EventLoop, TimerSwitchedAgain,
    testing::Values(SwitchAgainCase {"OffAndOn", 80ms, true, true}, SwitchAgainCase {"OnWhileOn", 200ms, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EventLoop, TicksNeverOverlapAndSlowTicksDelayTheNext)
{
    EventLoop loop;
    Watchdog watchdog(loop);
    std::atomic<int> running {0};
    int mostAtOnce = 0;
    int ticksA = 0;
    int ticksB = 0;
    std::vector<Moment> startsA;
    const auto slowTick = [&](int& count, std::vector<Moment>* starts) {
        const int now = ++running;
        mostAtOnce = std::max(mostAtOnce, now);
        ++count;
        if (starts)
            starts->push_back(Now());
        std::this_thread::sleep_for(50ms);
        --running;
        if (ticksA + ticksB >= 6)
            loop.Quit();
    };
    Timer a(loop, 20ms, [&] { slowTick(ticksA, &startsA); });
    Timer b(loop, 20ms, [&] { slowTick(ticksB, nullptr); });
    a.SetEnabled(true);
    b.SetEnabled(true);
    loop.Run();

    EXPECT_EQ(mostAtOnce, 1);
    EXPECT_GE(ticksA, 2);
    EXPECT_GE(ticksB, 2);
    for (size_t i = 1; i < startsA.size(); ++i)
        EXPECT_GE(startsA[i] - startsA[i - 1], 50ms) << "tick " << i;
}

// A stop request from another thread while a tick runs: the tick is not
// interrupted, and no tick starts after it, also when the request switches the
// timer off and the tick switches it on again at its end (as the download
// tick does).
struct StopDuringTickCase {
    const char* name;
    bool switchesTheTimer;  // the request switches it off, the tick's end on again
};

class EventLoopStopDuringTick : public testing::TestWithParam<StopDuringTickCase> {};

TEST_P(EventLoopStopDuringTick, IsHonouredWhenTheTickReturns)
{
    const StopDuringTickCase& row = GetParam();
    EventLoop loop;
    Watchdog watchdog(loop);
    int ticks = 0;
    bool tickEnded = false;
    Timer timer(loop, 20ms, [&] {
        ++ticks;
        if (row.switchesTheTimer)
            timer.SetEnabled(false);
        std::thread stopRequest([&] {
            if (row.switchesTheTimer)
                timer.SetEnabled(false);
            loop.Quit();
        });
        stopRequest.join();
        std::this_thread::sleep_for(60ms);  // longer than the interval
        if (row.switchesTheTimer)
            timer.SetEnabled(true);
        tickEnded = true;
    });
    timer.SetEnabled(true);
    loop.Run();

    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(tickEnded);
    EXPECT_TRUE(timer.Enabled());
}

INSTANTIATE_TEST_SUITE_P(EventLoop, EventLoopStopDuringTick,
    testing::Values(StopDuringTickCase {"QuitAlone", false}, StopDuringTickCase {"SwitchOffAndQuit", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EventLoop, AnErrorThatEscapesATickGoesToTheHandlerAndTheTicksGoOn)
{
    EventLoop loop;
    Watchdog watchdog(loop);
    std::vector<std::string> errors;
    loop.SetErrorHandler([&](const std::string& message) { errors.push_back(message); });
    int ticks = 0;
    Timer timer(loop, 20ms, [&] {
        ++ticks;
        if (ticks == 1)
            throw Error("Socket Error # 10061\r\nConnection refused.");
        if (ticks == 2)
            throw 42;
        loop.Quit();
    });
    timer.SetEnabled(true);
    loop.Run();

    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(errors, (std::vector<std::string> {"Socket Error # 10061\r\nConnection refused.", "Unknown exception"}));
}

TEST(EventLoop, PostedWorkRunsOnTheLoopThread)
{
    EventLoop loop;
    Watchdog watchdog(loop);
    const auto loopThread = std::this_thread::get_id();
    std::thread::id ranOn;
    std::vector<int> order;
    std::thread poster([&] {
        loop.Post([&] { order.push_back(1); });
        loop.Post([&] {
            order.push_back(2);
            ranOn = std::this_thread::get_id();
            loop.Quit();
        });
    });
    loop.Run();
    poster.join();

    EXPECT_EQ(ranOn, loopThread);
    EXPECT_EQ(order, (std::vector<int> {1, 2}));
}

TEST(EventLoop, ATimerSwitchedOnFromAnotherThreadTicksOnTheLoopThread)
{
    EventLoop loop;
    Watchdog watchdog(loop);
    const auto loopThread = std::this_thread::get_id();
    std::thread::id tickedOn;
    Timer timer(loop, 20ms, [&] {
        tickedOn = std::this_thread::get_id();
        loop.Quit();
    });
    std::thread([&] { timer.SetEnabled(true); }).join();
    EXPECT_TRUE(timer.Enabled());
    loop.Run();

    EXPECT_EQ(tickedOn, loopThread);
}

TEST(EventLoop, ATimerSwitchedOffFromAnotherThreadStopsTicking)
{
    EventLoop loop;
    Watchdog watchdog(loop);
    int ticks = 0;
    Timer timer(loop, 20ms, [&] {
        ++ticks;
        std::thread([&] { timer.SetEnabled(false); }).join();
    });
    Timer end(loop, 200ms, [&] { loop.Quit(); });
    timer.SetEnabled(true);
    end.SetEnabled(true);
    loop.Run();

    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(timer.Enabled());
}

TEST(EventLoop, AQuitBeforeRunMakesRunReturnAtOnce)
{
    EventLoop loop;
    Watchdog watchdog(loop);
    bool ticked = false;
    Timer timer(loop, 10ms, [&] { ticked = true; });
    timer.SetEnabled(true);
    loop.Quit();
    std::this_thread::sleep_for(30ms);
    loop.Run();

    EXPECT_FALSE(ticked);
}

}  // namespace
}  // namespace zsr::platform
