// ZOFASentrelConfig on Linux: one copy per session, the Qt window over the
// presenter, systemd as the service manager, and the event loop until the
// window closes. "/set NAME=VALUE ..." writes settings and ends before any of
// that starts, so it needs no display.
#include <QApplication>
#include <QMessageBox>

#include <iostream>

#include "common/ProgramFolder.h"
#include "common/version/VersionText.h"
#include "config/LangStrings.h"
#include "config/SetCommand.h"
#include "config/linux/ElevatedServiceProgram.h"
#include "config/linux/SystemdServiceControl.h"
#include "config/qt/MainWindow.h"
#include "platform/console_output.h"
#include "platform/paths.h"
#include "platform/single_instance.h"

int main(int argc, char* argv[])
{
    using namespace zsr::config;
    if (argc >= 2 && IsSetCommand(argv[1])) {
        return RunSetCommand(std::vector<std::string>(argv + 2, argv + argc),
            {zsr::platform::RunningProgramFolder() + zsr::kSettingsFileName, std::cin, zsr::platform::WriteToConsole});
    }
    if (zsr::platform::AnotherInstanceHolds(kSingleInstanceName))
        return 0;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kProgramTitle));
    QApplication::setDesktopFileName(QString::fromLatin1(zsr::kConfigProgram));

    linux_desktop::SystemdServiceControl services;
    linux_desktop::ElevatedServiceProgram serviceProgram(linux_desktop::SystemElevation(), [](const std::string& text) {
        QMessageBox::critical(nullptr, QString::fromLatin1(kProgramTitle), QString::fromLocal8Bit(text));
    });
    auto window = qt::MainWindow::Create(
        {zsr::platform::RunningProgramFolder(), zsr::VersionText(), services, serviceProgram});
    if (!window)
        return 0;
    window->show();
    return application.exec();
}
