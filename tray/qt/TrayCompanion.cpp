// The companion's poll of the state file, its icons, menu and commands.
#include "tray/qt/TrayCompanion.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTimer>

#include "tray/qt/LogWindow.h"
#include "tray/qt/TrayImages.h"
#include "service/state/ServiceStateChannel.h"

namespace zsr::qt {
namespace {

// Keeps two tray icons and one shared menu in step with the service state read from the program
// folder. A timer calls Follow, which compares the new state with the last one in m_state, redraws
// the icons on a difference and rebuilds the menu only if a value it depends on has changed. Menu
// items and icon clicks both end in Run, which picks the handler for a command. The constructor
// shows the default state and then follows once, so the first reading does not wait for the timer.
constexpr char kConfigProgram[] = "ZOFASentrelConfig";

// A StatusNotifier host (KDE, GNOME with the AppIndicator extension) sends its
// activation as a single click; an X11 tray sends every left click that way.
bool ActivationIsOneClick()
{
    const QDBusConnection session = QDBusConnection::sessionBus();
    return session.isConnected() && session.interface() &&
        session.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher"));
}

}  // namespace

// The icons do not own the menu, so m_menu holds it. It is emptied and refilled but never
// replaced, which keeps the pointer given to both icons good.
TrayCompanion::TrayCompanion(TrayCompanionParts parts) : m_parts(std::move(parts)), m_menu(std::make_unique<QMenu>())
{
    m_upload = new QSystemTrayIcon(this);
    m_download = new QSystemTrayIcon(this);
    for (QSystemTrayIcon* icon : {m_upload, m_download}) {
        icon->setContextMenu(m_menu.get());
        connect(icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // A Trigger from an X11 tray may be the first click of a double click, so it runs
            // nothing there.
            if (reason == QSystemTrayIcon::DoubleClick ||
                (reason == QSystemTrayIcon::Trigger && ActivationIsOneClick()))
                Run(DefaultTrayCommand());
        });
    }
    Show(TrayDirection::Upload, TrayIconFor(TrayDirection::Upload, m_state));
    Show(TrayDirection::Download, TrayIconFor(TrayDirection::Download, m_state));
    RebuildMenu();
    m_trayWasThere = QSystemTrayIcon::isSystemTrayAvailable();

    m_poll = new QTimer(this);
    m_poll->setInterval(m_parts.pollIntervalMs);
    connect(m_poll, &QTimer::timeout, this, [this] { Follow(); });
    m_poll->start();
    Follow();
}

// The icons are children, deleted by QObject's destructor after m_menu is gone; hiding them here
// takes them off the tray first.
TrayCompanion::~TrayCompanion()
{
    m_upload->hide();
    m_download->hide();
}

QSystemTrayIcon* TrayCompanion::Icon(TrayDirection direction) const
{
    return direction == TrayDirection::Upload ? m_upload : m_download;
}

void TrayCompanion::Follow()
{
    const ServiceState state = ReadServiceState(m_parts.programFolder);
    // A tray that appeared after the icons were shown gets them anew.
    const bool trayThere = QSystemTrayIcon::isSystemTrayAvailable();
    // True only on the step from no tray to a tray. The flag is updated before the early return
    // below, so each poll compares with the one just before it.
    const bool trayCameBack = trayThere && !m_trayWasThere;
    m_trayWasThere = trayThere;
    if (state == m_state && !trayCameBack)
        return;
    // Compared before m_state is overwritten. These three values are all that RebuildMenu reads
    // from the state; another difference touches the icons alone.
    const bool menuChanged = state.Running != m_state.Running || state.Upload.SwitchedOn != m_state.Upload.SwitchedOn ||
        state.Download.SwitchedOn != m_state.Download.SwitchedOn;
    m_state = state;
    // Hidden first, so that showing them again is a real change and the new tray is asked to take
    // them.
    if (trayCameBack) {
        m_upload->hide();
        m_download->hide();
    }
    Show(TrayDirection::Upload, TrayIconFor(TrayDirection::Upload, m_state));
    Show(TrayDirection::Download, TrayIconFor(TrayDirection::Download, m_state));
    if (menuChanged)
        RebuildMenu();
}

void TrayCompanion::Show(TrayDirection direction, const TrayIconView& view)
{
    QSystemTrayIcon* icon = Icon(direction);
    icon->setIcon(TrayIconImage(direction, view.ImageIndex));
    icon->setToolTip(QString::fromLatin1(view.Tooltip.c_str()));
    icon->setVisible(view.Shown);
}

void TrayCompanion::RebuildMenu()
{
    // Clearing deletes the actions the menu owns, and their connections with them, so handlers do
    // not pile up.
    m_menu->clear();
    // A switch counts only while the service runs: stopped with upload switched on is passed as
    // off.
    const bool running = m_state.Running;
    for (const TrayMenuItem& item :
        PopupMenu1Items(running && m_state.Upload.SwitchedOn, running && m_state.Download.SwitchedOn, m_parts.versionText)) {
        if (item.Separator) {
            m_menu->addSeparator();
            continue;
        }
        // Captions are the design's own; "&" has no accelerator meaning in them.
        QString caption = QString::fromLatin1(item.Caption.c_str());
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = m_menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(item.Name.c_str()));
        action->setEnabled(item.Enabled);
        if (item.Default) {
            QFont bold = action->font();
            bold.setBold(true);
            action->setFont(bold);
            m_menu->setDefaultAction(action);
        }
        // Copied, because `item` refers into a list that is gone after the loop, before a click
        // can come.
        const TrayCommand command = item.Command;
        if (command != TrayCommand::None)
            connect(action, &QAction::triggered, this, [this, command] { Run(command); });
    }
}

void TrayCompanion::Run(TrayCommand command)
{
    switch (command) {
    case TrayCommand::ShowUploadLog: btnLogUploadClick(); break;
    case TrayCommand::ShowDownloadLog: btnLogDownClick(); break;
    case TrayCommand::Options: Configurare1Click(); break;
    case TrayCommand::None: break;
    }
}

void TrayCompanion::btnLogUploadClick()
{
    LogWindow window("Log upload", m_parts.programFolder + "Upload.log");
    window.exec();
}

void TrayCompanion::btnLogDownClick()
{
    LogWindow window("Log download", m_parts.programFolder + "Download.log");
    window.exec();
}

void TrayCompanion::Configurare1Click()
{
    // Started on its own, not waited for; a missing program does nothing.
    const QString program = QString::fromLocal8Bit(m_parts.programFolder + kConfigProgram);
    if (QFileInfo(program).isFile())
        QProcess::startDetached(program, {}, QString::fromLocal8Bit(m_parts.programFolder));
}

}  // namespace zsr::qt
