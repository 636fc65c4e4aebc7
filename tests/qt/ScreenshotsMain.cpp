// Renders the Linux configuration window on each of its six inner pages and
// the log window (on a log, and on one that cannot be read) into PNG files,
// for scripts/screenshots.sh (not a test).
// Usage: zsr_qt_screens <program folder, ending in "/"> <output folder>
#include <QApplication>
#include <QDir>
#include <QTabBar>
#include <QTabWidget>

#include "config/linux/ElevatedServiceProgram.h"
#include "config/linux/SystemdServiceControl.h"
#include "config/qt/MainWindow.h"
#include "tests/qt/ConfigWindowDriver.h"
#include "tray/qt/LogWindow.h"

namespace {

void Settle()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 3)
        return 2;
    QApplication application(argc, argv);
    const std::string folder = argv[1];
    const QString out = QString::fromLocal8Bit(argv[2]);
    using namespace zsr::config;
    using qt::test::Find;
    linux::SystemdServiceControl services;
    linux::ElevatedServiceProgram runner(linux::SystemElevation(), [](const std::string&) {});
    auto window = qt::MainWindow::Create({folder, "1.2.1", services, runner});
    if (!window)
        return 1;
    window->show();
    qt::test::TickServicePoll(*window);
    const char* sides[] = {"upload", "download"};
    const char* pageNames[] = {"TabUpload", "TabDownload"};
    const char* pages[] = {"options", "proxy", "log"};
    for (int top = 0; top < 2; ++top) {
        Find<QTabBar>(*window, "PageControl")->setCurrentIndex(top);
        for (int inner = 0; inner < 3; ++inner) {
            Find<QTabWidget>(*window, pageNames[top])->setCurrentIndex(inner);
            Settle();
            window->grab().save(QStringLiteral("%1/linux-config-%2-%3.png").arg(out, sides[top], pages[inner]));
        }
    }
    zsr::tray::LogWindowPresenter upload("Log upload", folder + "Upload.log");
    zsr::tray::qt::LogWindow log(upload);
    log.show();
    Settle();
    log.grab().save(out + QStringLiteral("/linux-log-window.png"));
    log.close();
    // A log that cannot be read: a folder where the file should be, away
    // from the service's own logs. Named from the working folder, so that
    // the text is the same in every run.
    const QString aside = QString::fromLocal8Bit(folder) + QStringLiteral("unreadable");
    QDir(aside).mkpath(QStringLiteral("Download.log"));
    QDir::setCurrent(aside);
    zsr::tray::LogWindowPresenter unreadable("Log download", "Download.log");
    zsr::tray::qt::LogWindow refused(unreadable);
    refused.show();
    Settle();
    refused.grab().save(out + QStringLiteral("/linux-log-window-unreadable.png"));
    return 0;
}
