// The tray companion following a real service process (the Linux foreground
// service of this tree) through the state it publishes: the initial, busy
// and idle images during a held upload, each within a second of the state's
// change; the tooltips; the menu with the upload direction on or off; no icon
// after a SIGKILL; "Options" starting a recorded stand-in without waiting.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

#include "tray/qt/TrayCompanion.h"
#include "tray/qt/TrayImages.h"
#include "service/state/ServiceStateChannel.h"
#include "tests/qt/QtTestSupport.h"
#include "tests/integration/service/HandlerServer.h"
#include "tests/integration/service/ServiceFixture.h"
#include "tests/support/posix/PhpServer.h"

namespace zsr::qt {
namespace {

using zsr::test::ProcessUntil;
using zsr::test::ServiceFolders;
using zsr::test::WaitUntil;

// Holds the upload's answer until the test lets it go.
class HeldAnswer {
public:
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

bool Shows(const TrayCompanion& companion, TrayDirection direction, int imageIndex)
{
    const QSystemTrayIcon* icon = companion.Icon(direction);
    return icon->isVisible() && icon->icon().pixmap(16, 16).toImage() == TrayImage(direction, imageIndex).toImage();
}

// The menu as lines: captions, "-" for separators, "(off)" for disabled
// items and "(bold)" for the default item.
std::vector<std::string> MenuLines(const TrayCompanion& companion)
{
    std::vector<std::string> lines;
    for (const QAction* action : companion.PopupMenu1()->actions()) {
        if (action->isSeparator()) {
            lines.push_back("-");
            continue;
        }
        std::string line = action->text().toStdString();
        if (!action->isEnabled())
            line += " (off)";
        if (action->font().bold() && companion.PopupMenu1()->defaultAction() == action)
            line += " (bold)";
        lines.push_back(line);
    }
    return lines;
}

// Waits until the service has published `indication` for the upload side,
// then gives the companion one second to show it.
void ExpectUploadImageWithinASecond(TrayCompanion& companion, const ServiceFolders& folders, int indication)
{
    ASSERT_TRUE(WaitUntil(
        [&] {
            const ServiceState state = ReadServiceState(folders.program.Folder());
            return state.Running && state.Upload.Indication == indication;
        },
        15'000))
        << "the service did not publish " << indication;
    EXPECT_TRUE(ProcessUntil([&] { return Shows(companion, TrayDirection::Upload, indication); }, 1000))
        << "the companion did not show image " << indication << " within a second";
}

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
    TrayCompanion companion({folders.program.Folder(), "1.2.1", 100});
    EXPECT_FALSE(companion.Icon(TrayDirection::Upload)->isVisible());
    EXPECT_FALSE(companion.Icon(TrayDirection::Download)->isVisible());

    folders.service.Start();
    ExpectUploadImageWithinASecond(companion, folders, 2);
    EXPECT_EQ(companion.Icon(TrayDirection::Upload)->toolTip(), "ZOFA - Upload - by Kelbrook");
    EXPECT_EQ(MenuLines(companion),
        (std::vector<std::string> {"ZOFA Sentrel (off)", "by Kelbrook (off)", "1.2.1 (off)", "-", "Upload Log ", "-",
            "Options (bold)"}));

    zsr::test::WriteFileBytes(folders.upload.File("long.txt"), "held for a while");
    ASSERT_TRUE(WaitUntil([&] { return held.Arrived(); }, 15'000));
    ExpectUploadImageWithinASecond(companion, folders, 1);
    held.Release();
    ExpectUploadImageWithinASecond(companion, folders, 0);
    EXPECT_FALSE(companion.Icon(TrayDirection::Download)->isVisible());

    folders.service.Kill();
    EXPECT_TRUE(ProcessUntil([&] { return !companion.Icon(TrayDirection::Upload)->isVisible(); }, 5000));
}

TEST(TrayCompanion, WithTheUploadDirectionOffOnlyTheDownloadSideShows)
{
    zsr::test::TestApplication();
    zsr::test::PhpServer php;
    ServiceFolders folders;
    folders.WriteOptions("[Upload]\r\ndisable=1\r\n[Download]\r\nRoot=" + folders.download.Folder() + "\r\nPhp=" +
        php.Url("download.php") + "\r\n");
    TrayCompanion companion({folders.program.Folder(), "1.2.1", 100});
    folders.service.Start();
    ASSERT_TRUE(ProcessUntil([&] { return companion.Icon(TrayDirection::Download)->isVisible(); }, 15'000));
    EXPECT_EQ(companion.Icon(TrayDirection::Download)->toolTip(), "ZOFA - Download - by Kelbrook");
    EXPECT_FALSE(companion.Icon(TrayDirection::Upload)->isVisible());
    EXPECT_EQ(MenuLines(companion),
        (std::vector<std::string> {"ZOFA Sentrel (off)", "by Kelbrook (off)", "1.2.1 (off)", "-", "Download Log", "-",
            "Options (bold)"}));
    EXPECT_EQ(folders.service.Stop(), 0);
    EXPECT_TRUE(ProcessUntil([&] { return !companion.Icon(TrayDirection::Download)->isVisible(); }, 5000));
}

TEST(TrayCompanion, OptionsAndADoubleClickStartTheConfigurationProgramWithoutWaiting)
{
    zsr::test::TestApplication();
    zsr::test::TempDir folder;
    const std::string marker = folder.File("starts");
    zsr::test::WriteFileBytes(folder.File("ZOFASentrelConfig"),
        "#!/bin/sh\necho started >> '" + marker + "'\nsleep 2\necho ended >> '" + marker + "'\n");
    std::filesystem::permissions(folder.File("ZOFASentrelConfig"), std::filesystem::perms::owner_all);
    TrayCompanion companion({folder.Folder(), "1.2.1", 100});

    for (QAction* action : companion.PopupMenu1()->actions())
        if (action->text() == "Options")
            action->trigger();
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(marker); }, 5000));
    EXPECT_EQ(zsr::test::ReadFileBytes(marker), "started\n") << "the companion waited for the program";

    emit companion.Icon(TrayDirection::Upload)->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(WaitUntil([&] {
        const std::string starts = zsr::test::ReadFileBytes(marker);
        return starts.find("started\n", starts.find("started\n") + 1) != std::string::npos;
    }, 5000));
    // The stand-ins end before their folder goes.
    WaitUntil([&] { return zsr::test::ReadFileBytes(marker).find("ended\nended\n") != std::string::npos; }, 5000);
}

}  // namespace
}  // namespace zsr::qt
