/*
 * Finds the configuration window's controls by the object names that NameOf gives for a field,
 * action or label; a missing one throws in Find. It also plays a tick of the status poll by
 * sending the running timer a timer event of its own.
 */
#include "tests/qt/ConfigWindowDriver.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTimerEvent>

#include "config/ControlNames.h"

namespace zsr::config::qt::test {

QLineEdit* Box(const QObject& window, Field field)
{
    return Find<QLineEdit>(window, NameOf(field));
}

QCheckBox* CheckBox(const QObject& window, Field field)
{
    return Find<QCheckBox>(window, NameOf(field));
}

QPushButton* Button(const QObject& window, Action action)
{
    return Find<QPushButton>(window, NameOf(action));
}

QAction* MenuItem(const QObject& window, Action action)
{
    return Find<QAction>(window, NameOf(action));
}

QLabel* LabelOf(const QObject& window, Label label)
{
    return Find<QLabel>(window, NameOf(label));
}

void TickServicePoll(const QObject& window)
{
    auto* timer = Find<QTimer>(window, "TimerService");
    if (!timer->isActive())
        return;
    // QTimer answers only an event that carries its own id. sendEvent delivers before it returns,
    // so the effects of the tick can be checked right after the call.
    QTimerEvent tick(timer->timerId());
    QCoreApplication::sendEvent(timer, &tick);
}

}  // namespace zsr::config::qt::test
