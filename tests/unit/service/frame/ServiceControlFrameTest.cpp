// The control table and the states reported to the manager, through a
// recording outlet in place of the manager and the event log.
#include "service/frame/ServiceControlFrame.h"

#include <gtest/gtest.h>

#include "base/Error.h"

namespace zsr {
namespace {

// Drives ServiceControlFrame through Start and Control and checks the states it reports, the
// errors it logs and the handlers it runs. The outlet turns each report into a short string, so a
// whole sequence can be compared as a list, while Service supplies the handlers, counts their
// calls and throws on request. Start answers whether the service came up, and Control whether the
// worker has to end. A frame has to be started before controls are sent to it.
class RecordingOutlet final : public ServiceFrameOutlet {
public:
    void ReportStatus(ServiceStatus status, bool acceptsControls, uint32_t waitHintMs) override
    {
        // A trailing "+" means that the report accepts controls. "start pending" comes without it,
        // "running+" and the states after it with it.
        Reports.push_back(Name(status) + (acceptsControls ? "+" : ""));
        WaitHints.push_back(waitHintMs);
    }
    void ReportError(const std::string& text) override { Errors.push_back(text); }

    static std::string Name(ServiceStatus status)
    {
        switch (status) {
        case ServiceStatus::Stopped: return "stopped";
        case ServiceStatus::StartPending: return "start pending";
        case ServiceStatus::StopPending: return "stop pending";
        case ServiceStatus::Running: return "running";
        case ServiceStatus::ContinuePending: return "continue pending";
        case ServiceStatus::PausePending: return "pause pending";
        case ServiceStatus::Paused: return "paused";
        }
        // The switch has no default, so a compiler that warns of unhandled enumerators points here
        // when a state is added. The "?" covers a value outside the enumeration.
        return "?";
    }

    std::vector<std::string> Reports;
    std::vector<uint32_t> WaitHints;
    std::vector<std::string> Errors;
};

// Counts the handler calls and fails those it is told to.
struct Service {
    int starts = 0;
    int stops = 0;
    // A list rather than a flag, so that a test can see how often the listener was called as well
    // as with what.
    std::vector<bool> running;
    bool failStart = false;
    bool failStop = false;

    // The handlers capture this object, so it must outlive the frame; the tests declare the
    // service before the frame, which destroys it after. By default beforeStart is empty, and the
    // start goes ahead without waiting.
    ServiceHandlers Handlers(std::function<bool(const std::function<void()>&)> beforeStart = nullptr)
    {
        return {std::move(beforeStart),
            [this] {
                // Counted before the throw, so a failed start is still seen as an attempt; the
                // stop handler does the same.
                ++starts;
                if (failStart)
                    throw Error("Cannot open file \"x\". Access is denied");
            },
            [this] {
                ++stops;
                if (failStop)
                    throw Error("no stop");
            },
            [this](bool on) { running.push_back(on); }};
    }
};

TEST(ServiceControlFrame, StartThenTheControlTable)
{
    const struct {
        const char* rule;
        std::vector<uint32_t> codes;
        std::vector<std::string> reports;  // after "start pending", "running+"
        bool ends;
        int stops;
    } rows[] = {
        {"stop runs ServiceStop and ends the worker", {ControlStop}, {"stop pending+"}, true, 1},
        {"pause and continue change only the state", {ControlPause, ControlContinue},
            {"pause pending+", "paused+", "continue pending+", "running+"}, false, 0},
        {"interrogate reports the state again", {ControlPause, ControlInterrogate},
            {"pause pending+", "paused+", "paused+"}, false, 0},
        {"shutdown ends the worker without ServiceStop", {ControlShutdown}, {"stop pending+"}, true, 0},
        {"any other code is accepted and does nothing", {200, 129}, {}, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rule);
        RecordingOutlet outlet;
        Service service;
        ServiceControlFrame frame(outlet, service.Handlers());
        ASSERT_TRUE(frame.Start());
        bool ended = false;
        // Only the answer to the last code is kept, so a row's "ends" speaks of its final control.
        for (const uint32_t code : row.codes)
            ended = frame.Control(code);
        std::vector<std::string> expected {"start pending", "running+"};
        expected.insert(expected.end(), row.reports.begin(), row.reports.end());
        EXPECT_EQ(outlet.Reports, expected);
        EXPECT_EQ(ended, row.ends);
        EXPECT_EQ(service.starts, 1);
        EXPECT_EQ(service.stops, row.stops);
        EXPECT_EQ(service.running.front(), true);
        // The listener hears of the start and of the worker's end, not of a pause: {ControlPause,
        // ControlContinue} leaves one entry, ControlStop or ControlShutdown two.
        EXPECT_EQ(service.running.size(), row.ends ? 2u : 1u);
        // Each report carries the same hint of 5000 ms, also those for settled states such as
        // running.
        for (const uint32_t hint : outlet.WaitHints)
            EXPECT_EQ(hint, 5000u);
        EXPECT_TRUE(outlet.Errors.empty());
    }
}

TEST(ServiceControlFrame, AFailedStartGoesToTheEventLogAndTheWorkerEnds)
{
    RecordingOutlet outlet;
    Service service;
    service.failStart = true;
    ServiceControlFrame frame(outlet, service.Handlers());
    EXPECT_FALSE(frame.Start());
    // The frame itself reports nothing after "start pending" when the start fails; the false from
    // Start tells the caller. The running listener is not called either, as the last check shows.
    EXPECT_EQ(outlet.Reports, (std::vector<std::string> {"start pending"}));
    EXPECT_EQ(outlet.Errors, (std::vector<std::string> {"Service failed on start: Cannot open file \"x\". Access is denied"}));
    EXPECT_TRUE(service.running.empty());
}

TEST(ServiceControlFrame, AFailedStopReportsTheStateFromBefore)
{
    RecordingOutlet outlet;
    Service service;
    service.failStop = true;
    ServiceControlFrame frame(outlet, service.Handlers());
    ASSERT_TRUE(frame.Start());
    // Pausing first makes the state before the stop differ from the normal one: ending on
    // "paused+" proves that the earlier state was restored, where "running+" could have been a
    // fixed answer. The false from Control keeps the worker alive.
    frame.Control(ControlPause);
    EXPECT_FALSE(frame.Control(ControlStop));
    EXPECT_EQ(outlet.Errors, (std::vector<std::string> {"Service failed on stop: no stop"}));
    EXPECT_EQ(outlet.Reports.back(), "paused+");
}

TEST(ServiceControlFrame, AnErrorThatEscapesTheWorkerLoopIsTheExecuteEntry)
{
    // The running state's listener is outside the start's own catch, so its
    // failure leaves Start; the worker's loop hands it to ExecuteFailed.
    RecordingOutlet outlet;
    Service service;
    ServiceHandlers handlers = service.Handlers();
    // Only the listener is replaced; the start handler still succeeds, so the error can come from
    // nowhere else.
    handlers.RunningChanged = [](bool) { throw Error("Not enough memory"); };
    ServiceControlFrame frame(outlet, handlers);
    try {
        frame.Start();
        // ADD_FAILURE does not leave the test, so the check of the logged errors below still runs.
        ADD_FAILURE() << "the listener's failure was swallowed";
    } catch (const std::exception& failure) {
        frame.ExecuteFailed(failure.what());
    }
    EXPECT_EQ(outlet.Errors, (std::vector<std::string> {"Service failed on execute: Not enough memory"}));
}

TEST(ServiceControlFrame, WaitingForAnEarlierProcessReportsStartPendingAndMayGiveUp)
{
    for (const bool gotIt : {true, false}) {
        SCOPED_TRACE(gotIt ? "the earlier process ends" : "it does not end within the bound");
        RecordingOutlet outlet;
        Service service;
        // Each call of stillWaiting reports "start pending" once more: one report from Start and
        // two from here make the expected three. Returning false makes Start return false without
        // running the start handler.
        ServiceControlFrame frame(outlet, service.Handlers([&](const std::function<void()>& stillWaiting) {
            stillWaiting();
            stillWaiting();
            return gotIt;
        }));
        EXPECT_EQ(frame.Start(), gotIt);
        std::vector<std::string> expected {"start pending", "start pending", "start pending"};
        if (gotIt)
            expected.push_back("running+");
        EXPECT_EQ(outlet.Reports, expected);
        EXPECT_EQ(service.starts, gotIt ? 1 : 0);
    }
}

}  // namespace
}  // namespace zsr
