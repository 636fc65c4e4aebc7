// Stand-ins for what surrounds the configuration window's presenter: a view
// that keeps what it is told (and raises change events as the toolkits do
// when a box's text is set), a timer, a service program runner and a service
// manager that plays a given state and records its calls.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/MainForm.h"
#include "tests/support/TempDir.h"

namespace zsr::config::test {

// Lets tests run the window's presenter with no toolkit, real timer or service manager. The
// presenter's calls land in plain public members, which tests read and sometimes set beforehand. A
// box set through the view calls back into the presenter's OnChange, whether the presenter or the
// test set it, while the timer and the services act only when called. FormFixture ties the parts
// together around a folder of its own, and a test then calls FormCreate before anything else on
// the form.
class RecordingView final : public MainFormView {
public:
    void SetText(Field field, const std::string& text) override
    {
        // Stored before the event is raised, so that a presenter reading the box from within
        // OnChange gets the new text.
        texts[field] = text;
        // The pointer is null until FormFixture has built the presenter; a text set before that is
        // kept without an event.
        if (form)
            form->OnChange(field);
    }
    std::string Text(Field field) const override
    {
        // Uses find and not operator[], which would add an empty entry: tests compare the complete
        // map of texts.
        const auto found = texts.find(field);
        return found == texts.end() ? std::string() : found->second;
    }
    void SetChecked(Field field, bool checked) override
    {
        checks[field] = checked;
        if (form)
            form->OnChange(field);
    }
    bool Checked(Field field) const override
    {
        const auto found = checks.find(field);
        return found != checks.end() && found->second;
    }
    void SetLabel(Label label, const std::string& text) override { labels[label] = text; }
    void SetEnabled(Action action, bool on) override { enabled[action] = on; }
    void SetPageTabVisible(int page, bool visible) override { tabVisible[page] = visible; }
    void ShowPage(int page) override { shownPage = page; }
    int ShownPage() const override { return shownPage; }
    void ShowMessage(const MessageBoxRequest& box) override { boxes.push_back(box); }
    void SetLogLineCount(LogSide side, size_t count) override { logCount[side] = count; }
    // The flag is never cleared here, so it tells that a scroll happened at some time, not that it
    // was the latest call.
    void ScrollLogToLastLine(LogSide side) override { scrolledToLast[side] = true; }
    void SetLogStatus(LogSide side, const std::string& text) override { logStatus[side] = text; }
    void Close() override { closed = true; }

    // What the user does: types into a box or clicks a check box.
    void Type(Field field, const std::string& text) { SetText(field, text); }
    // Toggles like a user's click, so two clicks bring the old state back, with a change event for
    // each.
    void Click(Field field) { SetChecked(field, !Checked(field)); }
    bool IsEnabled(Action action) const
    {
        // An action that was never set counts as disabled. A test that must see an action being
        // disabled has to enable it first.
        const auto found = enabled.find(action);
        return found != enabled.end() && found->second;
    }

    // Not owned: it points to the presenter that FormFixture holds.
    TMainForm* form = nullptr;
    std::map<Field, std::string> texts;
    std::map<Field, bool> checks;
    std::map<Label, std::string> labels;
    std::map<Action, bool> enabled;
    std::map<int, bool> tabVisible;
    int shownPage = kNoPage;
    std::vector<MessageBoxRequest> boxes;
    std::map<LogSide, size_t> logCount;
    std::map<LogSide, bool> scrolledToLast;
    std::map<LogSide, std::string> logStatus;
    bool closed = false;
};

// Remembers only whether it is on. Ticks come from the test, which calls TimerServiceTimer on the
// form itself, even while the timer is off.
class ManualTimer final : public ServiceTimer {
public:
    void SetEnabled(bool on) override { enabled = on; }
    bool enabled = false;
};

class RecordingRunner final : public ServiceProgramRunner {
public:
    void Run(const std::string& program, const std::string& switchText) override
    {
        // Program and switch are joined with a bar, so one comparison covers both, including a
        // blank at the end of the switch.
        runs.push_back(program + "|" + switchText);
    }
    std::vector<std::string> runs;
};

// A service manager in a given situation. Handles are numbers; every handle
// it gives out must come back to Close, services before managers.
class ScriptedServices final : public platform::ServiceControlCalls {
public:
    // These four describe the situation and may be changed between calls, for example to let a
    // service vanish after a poll.
    bool managerOpens = true;
    bool serviceExists = true;
    bool queryWorks = true;
    uint32_t state = platform::kServiceStopped;

    platform::ServiceControlHandle OpenManager(const std::optional<std::string>& machine,
        const std::optional<std::string>& database, uint32_t access) override
    {
        // An absent machine or database is logged as a word in angle brackets, so it can be told
        // from an empty name; the access mask is logged in decimal.
        calls.push_back("OpenManager " + machine.value_or("<local>") + " " + database.value_or("<active>") + " " +
            std::to_string(access));
        // A refused open gives null and uses up no number, so later handle numbers do not shift.
        return managerOpens ? Give() : nullptr;
    }
    platform::ServiceControlHandle OpenNamed(platform::ServiceControlHandle, const std::string& name) override
    {
        calls.push_back("OpenService " + name);
        return serviceExists ? Give() : nullptr;
    }
    bool Start(platform::ServiceControlHandle, const std::vector<std::string>& arguments) override
    {
        calls.push_back("StartService " + std::to_string(arguments.size()));
        // Succeeds without touching `state`: a test that wants the service to be running
        // afterwards must set that itself.
        return true;
    }
    bool Stop(platform::ServiceControlHandle) override
    {
        calls.push_back("StopService");
        return true;
    }
    bool QueryState(platform::ServiceControlHandle, uint32_t& out) override
    {
        calls.push_back("QueryState");
        // On failure `out` keeps what the caller put there.
        if (queryWorks)
            out = state;
        return queryWorks;
    }
    void Close(platform::ServiceControlHandle handle) override
    {
        const auto number = reinterpret_cast<uintptr_t>(handle);
        // The number goes into the log, so tests can check which handle was closed and in what
        // order.
        calls.push_back("Close " + std::to_string(number));
        open.erase(number);
    }

    std::vector<std::string> calls;
    // The handles not yet closed. Presence is what counts, as the stored value is true throughout;
    // an empty map means that everything was closed.
    std::map<uintptr_t, bool> open;

private:
    platform::ServiceControlHandle Give()
    {
        // Counts up before use, so the first handle is 1 and none is ever null, which would read
        // as a failed open. Numbers are not used again after Close.
        const uintptr_t number = ++m_next;
        open[number] = true;
        return reinterpret_cast<platform::ServiceControlHandle>(number);
    }
    uintptr_t m_next = 0;
};

// A window over a program folder of its own, with every stand-in.
struct FormFixture {
    zsr::test::TempDir folder;
    RecordingView view;
    ManualTimer timer;
    RecordingRunner runner;
    ScriptedServices services;
    std::unique_ptr<TMainForm> form;

    explicit FormFixture(const std::string& version = "1.2.1")
    {
        form = std::make_unique<TMainForm>(MainFormParts {view, timer, runner, services, folder.Folder(), version});
        // Only now do box changes reach the presenter, so this must come before FormCreate.
        view.form = form.get();
    }
    std::string File(const std::string& name) const { return folder.File(name); }
};

}  // namespace zsr::config::test
