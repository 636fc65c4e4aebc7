// The shared QApplication and the modal-window helpers.
#include "tests/qt/QtTestSupport.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>

namespace zsr::test {

QApplication& TestApplication()
{
    // QApplication keeps references to argc and argv, so they are static and live as long as the
    // application does.
    static int argc = 1;
    static char name[] = "zsr-desktop-test";
    static char* argv[] = {name, nullptr};
    // This comes before the constructor, which reads the variable; a platform already set in the
    // environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Never destroyed: tearing Qt down after the tests' own statics is no part of what they show.
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

bool ProcessUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds gives true even with a
    // timeout of 0.
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void WhenModalOpens(const std::function<void()>& action, const std::function<void(QWidget*)>& handle)
{
    bool handled = false;
    QTimer watch;
    watch.setInterval(10);
    // A modal dialog run with exec blocks action() in its own event loop; the timer fires inside
    // that loop, so `handle` can work on the dialog and close it.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || handled)
            return;
        // Set before the call, because `handle` may serve events itself and a further tick must
        // not enter it again.
        handled = true;
        handle(modal);
    });
    watch.start();
    action();
    watch.stop();
}

void TypeFileNameAndAccept(QFileDialog& dialog, const QString& path)
{
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name) {
        ADD_FAILURE() << "the file dialog has no name box";
        // Closing the dialog ends its event loop, so the test fails instead of hanging in the
        // action.
        dialog.reject();
        return;
    }
    name->setText(path);
    // Public on QDialog; the dialog's own accept runs.
    static_cast<QDialog&>(dialog).accept();
}

std::optional<SeenBox> BoxOpenedBy(const std::function<void()>& action)
{
    std::optional<SeenBox> seen;
    WhenModalOpens(action, [&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box)
            return;
        seen = SeenBox {box->windowTitle(), box->text(), box->icon(), box->parentWidget() != nullptr};
        box->done(QMessageBox::Ok);
    });
    return seen;
}

}  // namespace zsr::test
