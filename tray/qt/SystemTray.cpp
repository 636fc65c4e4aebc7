// The Qt tray icons, the popup menu, the log windows and the program start.
#include "tray/qt/SystemTray.h"

#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTimer>

#include "tray/qt/LogWindow.h"
#include "tray/qt/TrayImages.h"

namespace zsr::tray::qt {
namespace {

// A StatusNotifier host (KDE, GNOME with the AppIndicator extension) sends its
// activation as a single click; an X11 tray sends every left click that way.
bool ActivationIsOneClick()
{
    // Asked anew at each single click, so a host that starts later counts. Without a bus
    // connection there may be no interface to ask, hence the order of the tests.
    const QDBusConnection session = QDBusConnection::sessionBus();
    return session.isConnected() && session.interface() &&
        session.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher"));
}

void Draw(QSystemTrayIcon& tray, TrayDirection direction, const TrayIconView& icon)
{
    tray.setIcon(TrayIconImage(direction, icon.ImageIndex));
    tray.setToolTip(QString::fromLatin1(icon.Tooltip.c_str()));
}

}  // namespace

// Makes both icons hidden and without an image, and the timer stopped; AddIcon and StartPolling
// bring them to life. The icons get no context menu of their own: a right click comes through
// `activated` and goes to the listener. Until ReportTo has named a listener, clicks and timer
// ticks are dropped.
SystemTray::SystemTray()
{
    m_upload = new QSystemTrayIcon(this);
    m_download = new QSystemTrayIcon(this);
    for (const TrayDirection direction : {TrayDirection::Upload, TrayDirection::Download}) {
        connect(Icon(direction), &QSystemTrayIcon::activated, this, [this, direction](QSystemTrayIcon::ActivationReason reason) {
            if (!m_listener)
                return;
            // Trigger counts only where the host sends no double click; elsewhere it may be the
            // first half of one and is left alone.
            if (reason == QSystemTrayIcon::Context)
                m_listener->IconMenuRequested(direction);
            else if (reason == QSystemTrayIcon::DoubleClick || (reason == QSystemTrayIcon::Trigger && ActivationIsOneClick()))
                m_listener->IconDoubleClicked();
        });
    }
    m_poll = new QTimer(this);
    connect(m_poll, &QTimer::timeout, this, [this] {
        if (m_listener)
            m_listener->Poll();
    });
}

SystemTray::~SystemTray()
{
    m_upload->hide();
    m_download->hide();
}

QSystemTrayIcon* SystemTray::Icon(TrayDirection direction) const
{
    return direction == TrayDirection::Upload ? m_upload : m_download;
}

// Returns true even without a tray on the desktop; TrayHostThere is the call that tells.
bool SystemTray::AddIcon(TrayDirection direction, const TrayIconView& icon)
{
    QSystemTrayIcon& tray = *Icon(direction);
    Draw(tray, direction, icon);
    // Hidden first, so that a tray host that came anew is asked to embed it.
    tray.hide();
    tray.show();
    return true;
}

bool SystemTray::ChangeIcon(TrayDirection direction, const TrayIconView& icon)
{
    Draw(*Icon(direction), direction, icon);
    return true;
}

void SystemTray::RemoveIcon(TrayDirection direction) { Icon(direction)->hide(); }

bool SystemTray::TrayHostThere() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

// Blocks until the menu closes and returns the chosen item's index in `items`, separators counted:
// in an item, a separator and an item, the last gives 2. Dismissing the menu gives a null action,
// which is not in the map, so nothing is returned.
std::optional<size_t> SystemTray::ShowMenu(TrayDirection, const std::vector<TrayMenuItem>& items)
{
    QMenu menu;
    menu.setObjectName(QStringLiteral("PopupMenu1"));
    std::map<QAction*, size_t> indexOf;
    for (size_t i = 0; i < items.size(); ++i) {
        const TrayMenuItem& item = items[i];
        if (item.Separator) {
            menu.addSeparator();
            continue;
        }
        // The captions are plain text: "&" marks no accelerator in them.
        QString caption = QString::fromLatin1(item.Caption.c_str());
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = menu.addAction(caption);
        action->setObjectName(QString::fromLatin1(item.Name.c_str()));
        action->setEnabled(item.Enabled);
        if (item.Default) {
            QFont bold = action->font();
            bold.setBold(true);
            action->setFont(bold);
            menu.setDefaultAction(action);
        }
        indexOf[action] = i;
    }
    QAction* chosen = menu.exec(QCursor::pos());
    const auto found = indexOf.find(chosen);
    if (found == indexOf.end())
        return std::nullopt;
    return found->second;
}

// Returns only after the window is closed. The window lives in this call, so its map entry must go
// before the return, or BringLogWindowToFront would reach a dead object. A second log window
// opened meanwhile runs its loop inside this one, and this call cannot return before that one has.
void SystemTray::OpenLogWindow(LogWindowPresenter& presenter)
{
    const std::string caption = presenter.Caption();
    LogWindow window(presenter);
    m_logWindows[caption] = &window;
    // Waits for the window without blocking the others (as exec() would):
    // the icons take clicks while it is open.
    QEventLoop closed;
    connect(&window, &QDialog::finished, &closed, &QEventLoop::quit);
    window.show();
    closed.exec(QEventLoop::DialogExec);
    m_logWindows.erase(caption);
}

// The log's caption must equal the presenter's caption under which the window was opened; an
// unknown caption does nothing.
void SystemTray::BringLogWindowToFront(const TrayLog& log)
{
    const auto found = m_logWindows.find(log.Caption);
    if (found == m_logWindows.end())
        return;
    // A minimised window has to be restored first; raising alone would not bring it back.
    found->second->showNormal();
    found->second->raise();
    found->second->activateWindow();
}

void SystemTray::StartDetached(const std::string& program, const std::string& folder)
{
    QProcess::startDetached(QString::fromLocal8Bit(program), {}, QString::fromLocal8Bit(folder));
}

void SystemTray::StartPolling(int intervalMs)
{
    m_poll->setInterval(intervalMs);
    m_poll->start();
}

}  // namespace zsr::tray::qt
