// ZOFASentrelTray's face: the two tray icons of the service, following the
// state the service publishes, their shared menu PopupMenu1 and the modal log
// windows. Works without a tray on the desktop and shows its icons when one
// appears.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QObject>

#include "service/state/ServiceState.h"
#include "tray/TrayIcons.h"
#include "tray/TrayMenu.h"

class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace zsr::qt {

struct TrayCompanionParts {
    // The service program's folder (the companion's own), ending in "/".
    std::string programFolder;
    std::string versionText;
    // How often the published state is read.
    int pollIntervalMs = 250;
};

class TrayCompanion final : public QObject {
public:
    explicit TrayCompanion(TrayCompanionParts parts);
    ~TrayCompanion() override;

    // Reads the published state and brings the icons and the menu in step.
    void Follow();

    // The menu commands and the icons' default action.
    void btnLogUploadClick();
    void btnLogDownClick();
    void Configurare1Click();

    QSystemTrayIcon* Icon(TrayDirection direction) const;
    QMenu* PopupMenu1() const { return m_menu.get(); }
    const ServiceState& State() const { return m_state; }

private:
    void Show(TrayDirection direction, const TrayIconView& view);
    void RebuildMenu();
    void Run(TrayCommand command);

    TrayCompanionParts m_parts;
    ServiceState m_state;
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon* m_upload = nullptr;
    QSystemTrayIcon* m_download = nullptr;
    QTimer* m_poll = nullptr;
    bool m_trayWasThere = false;
    bool m_menuBuilt = false;
};

}  // namespace zsr::qt
