// The Qt tray view and the companion built from it. The view: the icons show
// the image and tooltip they are given, the popup menu draws the items and
// returns the one chosen through the keyboard, the icons' activations and the
// poll's timer are reported. The companion, following a real service process
// (the Linux foreground service of this tree) through the state it publishes:
// the initial, busy and idle images during a held upload, each within a
// second of the state's change; the menu with a direction on or off; no icon
// after a SIGKILL; "Options" starting a recorded stand-in without waiting;
// clicks served while a log window is open.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

#include "tray/TrayPresenter.h"
#include "tray/qt/LogWindow.h"
#include "tray/qt/SystemTray.h"
#include "tray/qt/TrayImages.h"
#include "common/state/ServiceStateChannel.h"
#include "tests/qt/QtTestSupport.h"
#include "tests/integration/service/HandlerServer.h"
#include "tests/integration/service/ServiceFixture.h"
#include "tests/support/posix/PhpServer.h"

namespace zsr::tray::qt {
namespace {

using zsr::test::ProcessUntil;
using zsr::test::ServiceFolders;
using zsr::test::WaitUntil;

// Holds the upload's answer until the test lets it go.
class HeldAnswer {
public:
    // Called by the server's handler. m_arrived is set before the wait, and the wait gives up the
    // lock, so the test can see the arrival while the answer is still held. After Release() this
    // returns at once, so further uploads pass unheld.
    void Arrive()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_arrived = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
    }
    bool Arrived()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_arrived;
    }
    void Release()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_arrived = false;
    bool m_released = false;
};

// The view and the presenter, wired as the program entry wires them.
class Companion {
public:
    // ReportTo comes before Start, so the presenter already receives the view's reports when it
    // starts. The 100 ms interval leaves room for about ten polls in the second that
    // ExpectUploadImageWithinASecond allows.
    Companion(const std::string& folder, ServiceStateReader reader, int pollIntervalMs = 100)
        : m_presenter({m_view, std::move(reader), folder, "1.2.1", "ZOFASentrelConfig", pollIntervalMs})
    {
        m_view.ReportTo(m_presenter);
        m_presenter.Start();
    }
    // Follows the state published for `folder`; the other constructor lets a test supply the state
    // itself, without a service.
    explicit Companion(const std::string& folder) : Companion(folder, PublishedStateOf(folder)) {}

    SystemTray& View() { return m_view; }
    QSystemTrayIcon& Icon(TrayDirection direction) { return *m_view.Icon(direction); }

private:
    SystemTray m_view;
    TrayPresenter m_presenter;
};

// The images are compared pixel by pixel at 16 by 16, as QImage, since QPixmap has no comparison
// of its contents. A hidden icon shows nothing, whatever its image.
bool Shows(QSystemTrayIcon& icon, TrayDirection direction, int imageIndex)
{
    return icon.isVisible() && icon.icon().pixmap(16, 16).toImage() == TrayImage(direction, imageIndex).toImage();
}

// The menu as lines: captions, "-" for separators, "(off)" for disabled
// items and "(bold)" for the default item.
std::vector<std::string> MenuLines(const QMenu& menu)
{
    std::vector<std::string> lines;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            lines.push_back("-");
            continue;
        }
        std::string line = action->text().toStdString();
        if (!action->isEnabled())
            line += " (off)";
        // Both must hold: a bold item that is not the menu's default action gets no mark.
        if (action->font().bold() && menu.defaultAction() == action)
            line += " (bold)";
        lines.push_back(line);
    }
    return lines;
}

// Null when no popup is open or when the popup is not a menu, so it also serves as the condition
// of a step.
QMenu* OpenPopupMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

// Chooses an item as the user would with the keyboard; an empty caption
// dismisses the menu.
void Choose(QMenu& menu, const QString& caption)
{
    if (caption.isEmpty()) {
        QTest::keyClick(&menu, Qt::Key_Escape);
        return;
    }
    // The caption must match exactly, including the trailing space of "Upload Log ". Return then
    // triggers the item made active here and closes the menu, which ends the loop the menu runs
    // in.
    for (QAction* action : menu.actions())
        if (action->text() == caption)
            menu.setActiveAction(action);
    QTest::keyClick(&menu, Qt::Key_Return);
}

// What the user does, one step after another, each once its condition
// holds. A step may open a menu or a window; the next steps then run inside
// its loop, each on a timer of its own.
class UserSteps {
public:
    struct Step {
        // Polled every 10 ms until it first returns true; it is not asked again after that.
        std::function<bool()> when;
        std::function<void()> act;
    };

    explicit UserSteps(std::vector<Step> steps) : m_steps(std::move(steps)) { Arm(0); }
    size_t Taken() const { return m_taken; }

private:
    // Waits for one step at a time: the constructor arms step 0, and each step arms its successor.
    // Nothing runs until an event loop does, so a test creates its UserSteps first and then makes
    // the call that blocks.
    void Arm(size_t index)
    {
        if (index >= m_steps.size())
            return;
        auto* timer = new QTimer(&m_timers);
        // Owned by m_timers, so destroying the UserSteps also removes a timer whose step never
        // came; its handler uses this object.
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [this, timer, index] {
            if (!m_steps[index].when())
                return;
            // The order matters because act() may open a menu and return only when that menu
            // closes. The timer is stopped first, so the step is not repeated inside the menu's
            // loop. The successor is armed before act(), since it may be the step that closes the
            // menu; armed afterwards, it would never start and the test would hang.
            timer->stop();
            m_taken = index + 1;
            Arm(index + 1);
            m_steps[index].act();
        });
        timer->start();
    }

    std::vector<Step> m_steps;
    QObject m_timers;
    size_t m_taken = 0;
};

// The menu an activation of `icon` opens, read and closed by choosing `caption`.
std::vector<std::string> MenuChoosing(QSystemTrayIcon& icon, const QString& caption)
{
    std::vector<std::string> lines;
    // Set up before the activation, because the signal returns only after the menu has closed;
    // `lines` is filled from inside the menu's loop. If no menu opens, no step is taken and the
    // lines stay empty.
    const UserSteps steps({{[] { return OpenPopupMenu() != nullptr; }, [&] {
                               lines = MenuLines(*OpenPopupMenu());
                               Choose(*OpenPopupMenu(), caption);
                           }}});
    emit icon.activated(QSystemTrayIcon::Context);
    EXPECT_EQ(steps.Taken(), 1u) << "no menu opened";
    return lines;
}

// Records what the view reports.
class RecordingListener final : public TrayViewListener {
public:
    void Poll() override { ++polls; }
    void IconMenuRequested(TrayDirection clicked) override { reports.push_back(clicked == TrayDirection::Upload ? "menu upload" : "menu download"); }
    void IconDoubleClicked() override { reports.push_back("double click"); }
    void TrayHostCreated() override { reports.push_back("host created"); }

    // Kept apart from the reports, so that a timer tick cannot disturb the comparison of their
    // order.
    int polls = 0;
    std::vector<std::string> reports;
};

// Each direction goes through hidden, added, changed and removed in the same view. The second
// value given to the icon is the image index Shows looks for: 1 on adding, 0 after the change.
TEST(SystemTray, DrawsTheIconsItIsGiven)
{
    zsr::test::TestApplication();
    SystemTray view;
    for (const TrayDirection direction : {TrayDirection::Upload, TrayDirection::Download}) {
        QSystemTrayIcon& icon = *view.Icon(direction);
        EXPECT_FALSE(icon.isVisible());
        EXPECT_TRUE(view.AddIcon(direction, {true, 1, "first tip"}));
        EXPECT_TRUE(Shows(icon, direction, 1));
        EXPECT_EQ(icon.toolTip(), "first tip");
        EXPECT_TRUE(view.ChangeIcon(direction, {true, 0, "second tip"}));
        EXPECT_TRUE(Shows(icon, direction, 0));
        EXPECT_EQ(icon.toolTip(), "second tip");
        view.RemoveIcon(direction);
        EXPECT_FALSE(icon.isVisible());
    }
}

TEST(SystemTray, DrawsTheMenuAndReturnsTheChosenItem)
{
    zsr::test::TestApplication();
    SystemTray view;
    const std::vector<TrayMenuItem> items {{"", "R&D", false, false, false, TrayCommand::None},
        {"N3", "", true, true, false, TrayCommand::None}, {"btnLogDown", "Download Log", false, true, false, TrayCommand::None},
        {"Configurare1", "Options", false, true, true, TrayCommand::None}};
    // `chosen` is the index in `items` with the separator counted, so "Options" is 3; the empty
    // choice presses Escape and yields no index.
    const struct {
        const char* choice;
        std::optional<size_t> chosen;
    } rows[] = {{"Download Log", 2}, {"Options", 3}, {"", std::nullopt}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.choice);
        std::vector<std::string> lines;
        const UserSteps steps({{[] { return OpenPopupMenu() != nullptr; }, [&] {
                                   lines = MenuLines(*OpenPopupMenu());
                                   Choose(*OpenPopupMenu(), QString::fromLatin1(row.choice));
                               }}});
        EXPECT_EQ(view.ShowMenu(TrayDirection::Download, items), row.chosen);
        // "&" is shown as itself, not as a mnemonic.
        EXPECT_EQ(lines, (std::vector<std::string> {"R&&D (off)", "-", "Download Log", "Options (bold)"}));
    }
}

TEST(SystemTray, ReportsTheIconsActivationsAndThePoll)
{
    zsr::test::TestApplication();
    SystemTray view;
    RecordingListener listener;
    view.ReportTo(listener);
    emit view.Icon(TrayDirection::Download)->activated(QSystemTrayIcon::Context);
    emit view.Icon(TrayDirection::Upload)->activated(QSystemTrayIcon::Context);
    emit view.Icon(TrayDirection::Upload)->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(listener.reports, (std::vector<std::string> {"menu download", "menu upload", "double click"}));
    view.StartPolling(20);
    EXPECT_TRUE(ProcessUntil([&] { return listener.polls >= 3; }, 5000));
}

// Waits until the service has published `indication` for the upload side,
// then gives the companion one second to show it.
void ExpectUploadImageWithinASecond(Companion& companion, const ServiceFolders& folders, int indication)
{
    // The service's own delay, up to 15 seconds, is kept out of the companion's second. A failed
    // ASSERT leaves only this helper, not the calling test.
    ASSERT_TRUE(WaitUntil(
        [&] {
            const ServiceState state = ReadServiceState(folders.program.Folder());
            return state.Running && state.Upload.Indication == indication;
        },
        15'000))
        << "the service did not publish " << indication;
    EXPECT_TRUE(ProcessUntil([&] { return Shows(companion.Icon(TrayDirection::Upload), TrayDirection::Upload, indication); }, 1000))
        << "the companion did not show image " << indication << " within a second";
}

// The indications run 2, 1, 0: initial after the start, busy while the answer is held, idle once
// it is released. The download side is disabled and so must stay hidden throughout.
TEST(TrayCompanion, FollowsAServiceThroughAHeldUploadAndItsDeath)
{
    zsr::test::TestApplication();
    HeldAnswer held;
    zsr::test::HandlerServer server([&](const zsr::test::HandlerRequest&, zsr::test::HandlerReply& reply) {
        held.Arrive();
        reply.Answer(200, "OK", "Stored");
    });
    ServiceFolders folders;
    folders.WriteOptions("[Upload]\r\nRoot=" + folders.upload.Folder() + "\r\nPhp=" + server.Url("/upload.php") +
        "\r\n[Download]\r\ndisable=1\r\n");
    Companion companion(folders.program.Folder());
    EXPECT_FALSE(companion.Icon(TrayDirection::Upload).isVisible());
    EXPECT_FALSE(companion.Icon(TrayDirection::Download).isVisible());

    folders.service.Start();
    ExpectUploadImageWithinASecond(companion, folders, 2);
    EXPECT_EQ(companion.Icon(TrayDirection::Upload).toolTip(), "ZOFA - Upload - by Kelbrook");
    EXPECT_EQ(MenuChoosing(companion.Icon(TrayDirection::Upload), ""),
        (std::vector<std::string> {"ZOFA Sentrel (off)", "by Kelbrook (off)", "1.2.1 (off)", "-", "Upload Log ", "-",
            "Options (bold)"}));

    zsr::test::WriteFileBytes(folders.upload.File("long.txt"), "held for a while");
    // Once the request has reached the handler the upload cannot finish, so the busy state lasts
    // until Release() and is not missed between two polls.
    ASSERT_TRUE(WaitUntil([&] { return held.Arrived(); }, 15'000));
    ExpectUploadImageWithinASecond(companion, folders, 1);
    held.Release();
    ExpectUploadImageWithinASecond(companion, folders, 0);
    EXPECT_FALSE(companion.Icon(TrayDirection::Download).isVisible());

    // SIGKILL cannot be caught, so the service has no chance to publish that it ended; the
    // companion has to find that out without its help.
    folders.service.Kill();
    EXPECT_TRUE(ProcessUntil([&] { return !companion.Icon(TrayDirection::Upload).isVisible(); }, 5000));
}

// The companion is created before the service and has to pick it up by polling. Here the service
// is stopped in an orderly way, and the icon must go as it does after a kill.
TEST(TrayCompanion, WithTheUploadDirectionOffOnlyTheDownloadSideShows)
{
    zsr::test::TestApplication();
    zsr::test::PhpServer php;
    ServiceFolders folders;
    folders.WriteOptions("[Upload]\r\ndisable=1\r\n[Download]\r\nRoot=" + folders.download.Folder() + "\r\nPhp=" +
        php.Url("download.php") + "\r\n");
    Companion companion(folders.program.Folder());
    folders.service.Start();
    ASSERT_TRUE(ProcessUntil([&] { return companion.Icon(TrayDirection::Download).isVisible(); }, 15'000));
    EXPECT_EQ(companion.Icon(TrayDirection::Download).toolTip(), "ZOFA - Download - by Kelbrook");
    EXPECT_FALSE(companion.Icon(TrayDirection::Upload).isVisible());
    EXPECT_EQ(MenuChoosing(companion.Icon(TrayDirection::Download), ""),
        (std::vector<std::string> {"ZOFA Sentrel (off)", "by Kelbrook (off)", "1.2.1 (off)", "-", "Download Log", "-",
            "Options (bold)"}));
    EXPECT_EQ(folders.service.Stop(), 0);
    EXPECT_TRUE(ProcessUntil([&] { return !companion.Icon(TrayDirection::Download).isVisible(); }, 5000));
}

// A configuration program that writes "started" and, two seconds later,
// "ended" into `marker`.
void WriteConfigStandIn(const zsr::test::TempDir& folder, const std::string& marker)
{
    // Named as the Companion class names the configuration program. Appending with >> keeps the
    // lines of earlier starts, so the tests can count them.
    zsr::test::WriteFileBytes(folder.File("ZOFASentrelConfig"),
        "#!/bin/sh\necho started >> '" + marker + "'\nsleep 2\necho ended >> '" + marker + "'\n");
    // The permissions are replaced by read, write and execute for the owner; without execute the
    // script could not be started.
    std::filesystem::permissions(folder.File("ZOFASentrelConfig"), std::filesystem::perms::owner_all);
}

size_t Count(const std::string& text, const std::string& word)
{
    size_t count = 0;
    // The search resumes one character after each hit, so overlapping hits count too: "aa" is
    // found twice in "aaa".
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

TEST(TrayCompanion, OptionsAndADoubleClickStartTheConfigurationProgramWithoutWaiting)
{
    zsr::test::TestApplication();
    zsr::test::TempDir folder;
    const std::string marker = folder.File("starts");
    WriteConfigStandIn(folder, marker);
    Companion companion(folder.Folder());

    MenuChoosing(companion.Icon(TrayDirection::Upload), "Options");
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(marker); }, 5000));
    // The script sleeps two seconds between its lines. A companion that waited for it would return
    // from the menu with "ended" already written, so a lone "started" shows that it did not.
    EXPECT_EQ(zsr::test::ReadFileBytes(marker), "started\n") << "the companion waited for the program";

    emit companion.Icon(TrayDirection::Upload).activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(WaitUntil([&] { return Count(zsr::test::ReadFileBytes(marker), "started") == 2; }, 5000));
    // The stand-ins end before their folder goes.
    WaitUntil([&] { return Count(zsr::test::ReadFileBytes(marker), "ended") == 2; }, 5000);
}

TEST(TrayCompanion, ClicksAreServedWhileALogWindowIsOpen)
{
    zsr::test::TestApplication();
    zsr::test::TempDir folder;
    const std::string marker = folder.File("starts");
    WriteConfigStandIn(folder, marker);
    zsr::test::WriteFileBytes(folder.File("Upload.log"), "[1.2.2026 10:00:00]Succes>a.txt\r\n");
    // A fixed state takes the place of a service: running, with both directions on, so the menu
    // offers both logs.
    const ServiceState running {true, {true, 0}, {true, 0}};
    Companion companion(folder.Folder(), [&] { return running; });
    QSystemTrayIcon& upload = companion.Icon(TrayDirection::Upload);
    QSystemTrayIcon& download = companion.Icon(TrayDirection::Download);

    const auto openLog = [&]() -> LogWindow* {
        const auto& windows = companion.View().LogWindows();
        const auto found = windows.find("Log upload");
        return found == windows.end() || !found->second->isVisible() ? nullptr : found->second;
    };
    const auto menuOpen = [] { return OpenPopupMenu() != nullptr; };
    // Starts as true so that the check fails if the step that sets it is never reached.
    bool blockedOthers = true;
    bool secondMenuClosed = false;
    std::vector<std::string> secondMenu;
    size_t logWindowsShown = 0;
    bool restored = false;
    // The steps nest. The first menu opens the log window, whose loop runs step two; that step
    // opens the second menu and stays blocked until step three has chosen from it. Only then is
    // secondMenuClosed set, so step four sees the windows after the second choice took effect. The
    // last step closes the window, which lets the first activation return.
    const UserSteps steps({
        {menuOpen, [&] { Choose(*OpenPopupMenu(), "Upload Log "); }},
        {[&] { return openLog() != nullptr; },
            [&] {
                blockedOthers = QApplication::activeModalWidget() != nullptr;
                openLog()->showMinimized();
                emit download.activated(QSystemTrayIcon::Context);
                secondMenuClosed = true;
            }},
        {menuOpen,
            [&] {
                secondMenu = MenuLines(*OpenPopupMenu());
                Choose(*OpenPopupMenu(), "Upload Log ");
            }},
        {[&] { return secondMenuClosed; },
            [&] {
                restored = !openLog()->isMinimized();
                // Looks at all top-level windows, so a second window would be found even if
                // LogWindows() did not list it.
                for (QWidget* window : QApplication::topLevelWidgets())
                    logWindowsShown += dynamic_cast<LogWindow*>(window) && window->isVisible();
                emit upload.activated(QSystemTrayIcon::DoubleClick);
            }},
        {[&] { return Count(zsr::test::ReadFileBytes(marker), "started") == 1; }, [&] { openLog()->close(); }},
    });
    emit upload.activated(QSystemTrayIcon::Context);
    EXPECT_EQ(steps.Taken(), 5u);
    EXPECT_FALSE(blockedOthers) << "the log window blocks the other windows";
    EXPECT_EQ(secondMenu, (std::vector<std::string> {"ZOFA Sentrel (off)", "by Kelbrook (off)", "1.2.1 (off)", "-",
                              "Upload Log ", "Download Log", "-", "Options (bold)"}));
    EXPECT_EQ(logWindowsShown, 1u) << "choosing the open log opened a second window";
    EXPECT_TRUE(restored) << "the open log window was not brought back";
    EXPECT_TRUE(companion.View().LogWindows().empty());
    WaitUntil([&] { return Count(zsr::test::ReadFileBytes(marker), "ended") == 1; }, 5000);
}

}  // namespace
}  // namespace zsr::tray::qt
