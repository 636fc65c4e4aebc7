// The tray presenter driven through a recording view: rows of published
// states, tray host changes and clicks in, the icons, menus, log windows and
// program starts the view was told about out.
#include "tray/TrayPresenter.h"

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tests/unit/tray/RecordingTrayView.h"

namespace zsr::tray {
namespace {

// Lies outside the indications 0 to 2 that the steps use, so it cannot be taken for one.
constexpr int kOff = -1;

// A running service; a direction's indication, or kOff when it is switched off.
ServiceState Runs(int upload, int download)
{
    // A switched-off direction still needs an indication, so kOff is replaced by 2 and never
    // reaches the state: Runs(kOff, 0) gives {true, {false, 2}, {true, 0}}.
    return {true, {upload != kOff, upload == kOff ? 2 : upload}, {download != kOff, download == kOff ? 2 : download}};
}

// Relies on a default ServiceState not running: polled first it brings no icon, polled later it
// removes those shown.
ServiceState Stopped() { return {}; }

// One type serves all kinds of step, and a field without a meaning for a kind keeps its default.
// The vector of the type itself lets steps nest, so a script can act inside an open window and
// open a further one there.
struct Step {
    enum class Kind { Poll, HostGone, HostBack, HostCreated, HostRefusesAdd, HostRefusesAll, HostTakesAll, Menu, DoubleClick, ConfigProgramArrives };
    Kind kind;
    ServiceState state {};                  // Poll: what the service publishes
    TrayDirection icon = TrayDirection::Upload;  // Menu: the icon clicked
    std::string choice;                     // Menu: the caption chosen; empty dismisses it
    std::vector<Step> whileOpen;            // Menu: what the user does while the chosen log window is open
};

Step Poll(ServiceState state) { return {Step::Kind::Poll, state}; }
Step Menu(TrayDirection icon, std::string choice, std::vector<Step> whileOpen = {})
{
    return {Step::Kind::Menu, {}, icon, std::move(choice), std::move(whileOpen)};
}
Step Do(Step::Kind kind) { return {kind}; }

constexpr auto kUp = TrayDirection::Upload;
constexpr auto kDown = TrayDirection::Download;
const Step kDoubleClick = Do(Step::Kind::DoubleClick);

// Plays a script against one presenter, its recording view and a folder of its own. The steps
// change the published state, the view's answers or the folder, or call the presenter; what comes
// of them is read from the view's calls.
class PresenterRun {
public:
    void Run(const std::vector<Step>& steps)
    {
        for (const Step& step : steps)
            Run(step);
    }

    // Changes what the presenter's state callback returns. The presenter learns of it when it next
    // asks, so Poll or Start must follow.
    void Publish(const ServiceState& state) { m_published = state; }
    test::RecordingTrayView& View() { return m_view; }
    TrayPresenter& Presenter() { return m_presenter; }

private:
    void Run(const Step& step)
    {
        switch (step.kind) {
        case Step::Kind::Poll:
            // Must come before Poll, which fetches the state through the callback; the other way
            // round each step would show the state of the one before.
            Publish(step.state);
            m_presenter.Poll();
            break;
        // HostGone and HostBack change only the view's answer to TrayHostThere. The presenter is
        // not told and has to notice at a later poll, unlike HostCreated, which calls it directly.
        case Step::Kind::HostGone: m_view.hostThere = false; break;
        case Step::Kind::HostBack: m_view.hostThere = true; break;
        case Step::Kind::HostCreated: m_presenter.TrayHostCreated(); break;
        // Refusing the add alone stands for a host that still knows the icon: the change that
        // follows is taken. HostRefusesAll turns down both.
        case Step::Kind::HostRefusesAdd: m_view.refuseAdd = true; break;
        case Step::Kind::HostRefusesAll: m_view.refuseAdd = m_view.refuseChange = true; break;
        case Step::Kind::HostTakesAll: m_view.refuseAdd = m_view.refuseChange = false; break;
        case Step::Kind::DoubleClick: m_presenter.IconDoubleClicked(); break;
        case Step::Kind::ConfigProgramArrives: zsr::test::WriteFileBytes(m_folder.File("ZOFASentrelConfig"), "program"); break;
        case Step::Kind::Menu:
            m_view.choice = step.choice;
            // The view takes the callback out before running it, so a nested Menu step can set its
            // own for the next window. Holding the step by reference works because the window
            // opens and closes within IconMenuRequested below.
            if (!step.whileOpen.empty())
                m_view.whileNextWindowOpen = [this, &step] { Run(step.whileOpen); };
            m_presenter.IconMenuRequested(step.icon);
            // A callback still present means that no window opened and the nested steps did not
            // run; without this check they would be skipped silently.
            EXPECT_FALSE(m_view.whileNextWindowOpen) << "\"" << step.choice << "\" opened no window";
            // Keeps an unused callback from firing in the window of a later step.
            m_view.whileNextWindowOpen = {};
            break;
        }
    }

    // The order of the members matters, as they are initialised in this order: the view and the
    // presenter take the folder, and the presenter takes the view and a callback that reads
    // m_published.
    zsr::test::TempDir m_folder;
    ServiceState m_published;
    test::RecordingTrayView m_view {m_folder.Folder()};
    TrayPresenter m_presenter {{m_view, [this] { return m_published; }, m_folder.Folder(), "1.2.1", "ZOFASentrelConfig"}};
};

TEST(TrayPresenter, FollowsTheStateAndServesTheClicks)
{
    using K = Step::Kind;
    // The call line leaves out separators and disabled items, so the headings do not appear. The
    // blank before the first bar belongs to the caption "Upload Log ", and a Menu step must give
    // it too, since the view compares captions exactly.
    const std::string both = "Upload Log |Download Log|Options*";
    const struct {
        const char* rule;
        // In the row with nested steps the upload log is open while the inner steps run, and the
        // download log opens inside it. Choosing a log that is already open gives "front" instead
        // of a second "open". The inner window closes first, and the last Menu step opens the
        // upload log anew, so the presenter must forget a window once it has closed.
        std::vector<Step> steps;
        // Download comes before upload when both icons are added, and a poll with an unchanged
        // state adds no line. When both add and change are refused the icon stays due: the new
        // host and the next poll give four refused lines each, then both adds succeed and the last
        // poll is silent. Without a host the first poll still offers the icons, the second is
        // silent, and the first poll after the host is back adds them again with the current
        // images, "add upload 0" at the end.
        std::vector<std::string> calls;
    } rows[] = {
        {"the icons follow the published state",
            {Poll(Stopped()), Poll(Runs(2, 2)), Poll(Runs(2, 2)), Poll(Runs(1, 0)), Poll(Runs(kOff, 0)), Poll(Stopped())},
            {"add download 2", "add upload 2", "change download 0", "change upload 1", "remove upload", "remove download"}},
        {"a log item shows while the service runs and its direction is switched on",
            {Poll(Runs(kOff, 2)), Menu(kDown, ""), Poll({false, {true, 0}, {true, 0}}), Menu(kUp, "")},
            {"add download 2", "menu on download: Download Log|Options*", "remove download", "menu on upload: Options*"}},
        {"a log item opens its log in a modal window",
            {Poll(Runs(2, 2)), Menu(kUp, "Upload Log "), Menu(kDown, "Download Log")},
            {"add download 2", "add upload 2", "menu on upload: " + both, "open Log upload <folder>Upload.log",
                "closed Log upload", "menu on download: " + both, "open Log download <folder>Download.log",
                "closed Log download"}},
        {"while a log window is open the icons still follow, the menu and the double click are served, and the open "
         "log comes to the front",
            {Do(K::ConfigProgramArrives), Poll(Runs(2, 2)),
                Menu(kUp, "Upload Log ",
                    {kDoubleClick, Poll(Runs(1, 2)), Menu(kDown, "Options"), Menu(kDown, "Upload Log "),
                        Menu(kUp, "Download Log", {Menu(kUp, "Upload Log "), Menu(kDown, "Download Log")})}),
                Menu(kUp, "Upload Log ")},
            {"add download 2", "add upload 2", "menu on upload: " + both, "open Log upload <folder>Upload.log",
                "start <folder>ZOFASentrelConfig in <folder>", "change upload 1", "menu on download: " + both,
                "start <folder>ZOFASentrelConfig in <folder>", "menu on download: " + both, "front Log upload",
                "menu on upload: " + both, "open Log download <folder>Download.log", "menu on upload: " + both,
                "front Log upload", "menu on download: " + both, "front Log download", "closed Log download",
                "closed Log upload", "menu on upload: " + both, "open Log upload <folder>Upload.log", "closed Log upload"}},
        {"Options and the double click start the configuration program only when it is there",
            {Poll(Runs(2, kOff)), kDoubleClick, Menu(kUp, "Options"), Do(K::ConfigProgramArrives), kDoubleClick,
                Menu(kUp, "Options"), Menu(kUp, "")},
            {"add upload 2", "menu on upload: Upload Log |Options*", "start <folder>ZOFASentrelConfig in <folder>",
                "menu on upload: Upload Log |Options*", "start <folder>ZOFASentrelConfig in <folder>",
                "menu on upload: Upload Log |Options*"}},
        {"a new tray host gets the shown icons again",
            {Poll(Runs(kOff, 1)), Do(K::HostCreated), Poll(Runs(kOff, 1))},
            {"add download 1", "add download 1"}},
        {"an icon a new host refuses is offered again at the next poll",
            {Poll(Runs(2, 2)), Do(K::HostRefusesAll), Do(K::HostCreated), Poll(Runs(2, 2)), Do(K::HostTakesAll),
                Poll(Runs(2, 2)), Poll(Runs(2, 2))},
            {"add download 2", "add upload 2",
                "add download 2: refused", "change download 2: refused", "add upload 2: refused", "change upload 2: refused",
                "add download 2: refused", "change download 2: refused", "add upload 2: refused", "change upload 2: refused",
                "add download 2", "add upload 2"}},
        {"an icon the host still knows refuses the add and is changed instead",
            {Poll(Runs(2, 2)), Do(K::HostRefusesAdd), Do(K::HostCreated), Poll(Runs(2, 2)), Poll(Runs(0, 2))},
            {"add download 2", "add upload 2", "add download 2: refused", "change download 2", "add upload 2: refused",
                "change upload 2", "change upload 0"}},
        {"a tray that appears anew gets the icons again",
            {Do(K::HostGone), Poll(Runs(2, 2)), Poll(Runs(2, 2)), Do(K::HostBack), Poll(Runs(2, 2)), Do(K::HostGone),
                Poll(Runs(0, 2)), Do(K::HostBack), Poll(Runs(0, 2))},
            {"add download 2", "add upload 2", "add download 2", "add upload 2", "change upload 0", "add download 2",
                "add upload 0"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rule);
        // A new run for each row, so that icons, refusals and the configuration program's file do
        // not carry over.
        PresenterRun run;
        run.Run(row.steps);
        // The whole list is compared, so a call too many fails as well; that is how steps expected
        // to do nothing are checked.
        EXPECT_EQ(run.View().calls, row.calls);
    }
}

TEST(TrayPresenter, IconsCarryTheirTooltipsAndTheMenuItsVersion)
{
    PresenterRun run;
    // The menu is dismissed; it is requested so that the view keeps its items in lastMenu.
    run.Run({Poll(Runs(1, 0)), Menu(kUp, "")});
    // Tooltips are not part of the call lines. The view stores the one from the last add or change
    // it accepted for each direction.
    EXPECT_EQ(run.View().tooltips[kUp], "ZOFA - Upload - by Kelbrook");
    EXPECT_EQ(run.View().tooltips[kDown], "ZOFA - Download - by Kelbrook");
    std::vector<std::string> captions;
    // Goes through the raw items because the recorded menu line skips disabled ones, the version
    // among them.
    for (const TrayMenuItem& item : run.View().lastMenu)
        captions.push_back(item.Separator ? "-" : item.Caption);
    EXPECT_EQ(captions, (std::vector<std::string> {"ZOFA Sentrel", "by Kelbrook", "1.2.1", "-", "Upload Log ",
                            "Download Log", "-", "Options"}));
}

TEST(TrayPresenter, StartsThePollAndFollowsAtOnce)
{
    PresenterRun run;
    // Published before Start and with no Poll step after it, so the two adds must come from Start
    // itself and not from the first tick of the timer.
    run.Publish(Runs(2, 0));
    run.Presenter().Start();
    EXPECT_EQ(run.View().pollIntervalMs, kStatePollMs);
    EXPECT_EQ(run.View().calls, (std::vector<std::string> {"add download 0", "add upload 2"}));
}

}  // namespace
}  // namespace zsr::tray
