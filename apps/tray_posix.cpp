// ZOFASentrelTray on Linux: the service's tray icons, menu and log windows in
// the user's session, one copy per session, for as long as the session lasts.
#include <QApplication>

#include "common/version/VersionText.h"
#include "platform/paths.h"
#include "platform/single_instance.h"
#include "tray/qt/TrayCompanion.h"

int main(int argc, char* argv[])
{
    if (zsr::platform::AnotherInstanceHolds("ZSRTrayInstance"))
        return 0;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZOFASentrelTray"));
    QApplication::setDesktopFileName(QStringLiteral("ZOFASentrelTray"));
    // Closing a log window must not end the companion.
    QApplication::setQuitOnLastWindowClosed(false);
    zsr::qt::TrayCompanion companion({zsr::platform::RunningProgramFolder(), zsr::VersionText()});
    return application.exec();
}
