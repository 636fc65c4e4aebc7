// What the Qt view tests share: one QApplication (offscreen unless the
// environment names a platform), event processing until a condition holds,
// and reading back the modal box or dialog an action opens.
#pragma once

#include <functional>
#include <optional>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QString>

namespace zsr::test {

QApplication& TestApplication();

// Serves events until `condition` holds; false after `timeoutMs`.
bool ProcessUntil(const std::function<bool()>& condition, int timeoutMs);

struct SeenBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool hasParent = false;
};

// Runs `action`; the first message box it opens is read and closed.
std::optional<SeenBox> BoxOpenedBy(const std::function<void()>& action);

// Runs `action`; `handle` gets the first modal widget that opens and must close it.
void WhenModalOpens(const std::function<void()>& action, const std::function<void(QWidget*)>& handle);

// Types `path` into an open file dialog's name box and accepts, as a user
// does. QFileDialog::selectFile leaves the box alone once it has the focus,
// which comes at a moment the test does not control.
void TypeFileNameAndAccept(QFileDialog& dialog, const QString& path);

}  // namespace zsr::test
