// Driving the real Qt configuration window: its widgets found by the names
// the presenter gives them, and ticks of its status poll sent rather than
// waited for.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include <QObject>
#include <QString>

#include "config/MainFormView.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zsr::config::qt::test {

// The widget (or other object) of type `Found` named `name` below `window`;
// throws when there is none, so the test fails there.
template <class Found>
Found* Find(const QObject& window, std::string_view name)
{
    auto* found =
        window.findChild<Found*>(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    if (!found)
        throw std::runtime_error("the window has no " + std::string(name));
    return found;
}

QLineEdit* Box(const QObject& window, Field field);
QCheckBox* CheckBox(const QObject& window, Field field);
QPushButton* Button(const QObject& window, Action action);
QAction* MenuItem(const QObject& window, Action action);
QLabel* LabelOf(const QObject& window, Label label);

// One tick of the status poll's timer, delivered as the end of its interval
// delivers it; nothing while the poll is off.
void TickServicePoll(const QObject& window);

}  // namespace zsr::config::qt::test
