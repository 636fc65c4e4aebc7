// ZOFASentrelTray's face on Linux: the service's two tray icons, their popup
// menu, the modal log windows and the start of a program. Works without a
// tray on the desktop; the presenter asks whether one is there.
#pragma once

#include <map>
#include <string>

#include <QObject>

#include "tray/TrayView.h"

class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace zsr::tray::qt {

class LogWindow;

class SystemTray final : public QObject, public TrayView {
public:
    SystemTray();
    ~SystemTray() override;

    // Where the clicks and the poll's timer go.
    void ReportTo(TrayViewListener& listener) { m_listener = &listener; }

    bool AddIcon(TrayDirection direction, const TrayIconView& icon) override;
    bool ChangeIcon(TrayDirection direction, const TrayIconView& icon) override;
    void RemoveIcon(TrayDirection direction) override;
    bool TrayHostThere() const override;
    std::optional<size_t> ShowMenu(TrayDirection clicked, const std::vector<TrayMenuItem>& items) override;
    void OpenLogWindow(LogWindowPresenter& window) override;
    void BringLogWindowToFront(const TrayLog& log) override;
    void StartDetached(const std::string& program, const std::string& folder) override;
    void StartPolling(int intervalMs) override;

    QSystemTrayIcon* Icon(TrayDirection direction) const;
    // The open log windows by caption.
    const std::map<std::string, LogWindow*>& LogWindows() const { return m_logWindows; }

private:
    TrayViewListener* m_listener = nullptr;
    QSystemTrayIcon* m_upload = nullptr;
    QSystemTrayIcon* m_download = nullptr;
    QTimer* m_poll = nullptr;
    std::map<std::string, LogWindow*> m_logWindows;
};

}  // namespace zsr::tray::qt
