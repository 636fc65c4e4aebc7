// ZOFASentrelTray on Linux: the service's tray icons, menu and log windows in
// the user's session, one copy per session, for as long as the session lasts.
#include <QApplication>

#include "common/ProgramFolder.h"
#include "common/version/VersionText.h"
#include "platform/paths.h"
#include "platform/single_instance.h"
#include "tray/TrayPresenter.h"
#include "tray/qt/SystemTray.h"

int main(int argc, char* argv[])
{
    if (zsr::platform::AnotherInstanceHolds("ZSRTrayInstance"))
        return 0;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(zsr::kTrayProgram));
    QApplication::setDesktopFileName(QString::fromLatin1(zsr::kTrayProgram));
    // Closing a log window must not end the companion.
    QApplication::setQuitOnLastWindowClosed(false);
    const std::string folder = zsr::platform::RunningProgramFolder();
    zsr::tray::qt::SystemTray view;
    zsr::tray::TrayPresenter presenter(
        {view, zsr::tray::PublishedStateOf(folder), folder, zsr::VersionText(), zsr::ProgramFileName(zsr::kConfigProgram)});
    view.ReportTo(presenter);
    presenter.Start();
    return application.exec();
}
