// ZOFASentrelTray's face on Windows: the two icons in the notification area,
// each with its own hidden window, their popup menu, the modal log windows
// and the start of a program through the shell.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>

#include "tray/TrayView.h"
#include "tray/win32/TrayIconWindow.h"

namespace zsr::tray::win32 {

class NotificationArea final : public TrayView {
public:
    explicit NotificationArea(HINSTANCE instance);
    ~NotificationArea() override;
    NotificationArea(const NotificationArea&) = delete;
    NotificationArea& operator=(const NotificationArea&) = delete;

    // Where the clicks, the shell's start and the poll's timer go.
    void ReportTo(TrayViewListener& listener) { m_listener = &listener; }

    bool AddIcon(TrayDirection direction, const TrayIconView& icon) override;
    bool ChangeIcon(TrayDirection direction, const TrayIconView& icon) override;
    void RemoveIcon(TrayDirection direction) override;
    // The shell announces each start with "TaskbarCreated".
    bool TrayHostThere() const override { return true; }
    std::optional<size_t> ShowMenu(TrayDirection clicked, const std::vector<TrayMenuItem>& items) override;
    void OpenLogWindow(LogWindowPresenter& window) override;
    void BringLogWindowToFront(const TrayLog& log) override;
    void StartDetached(const std::string& program, const std::string& folder) override;
    void StartPolling(int intervalMs) override;

    HWND IconWindow(TrayDirection direction) const { return Icon(direction).Window(); }

private:
    TrayIconWindow& Icon(TrayDirection direction) const;

    HINSTANCE m_instance;
    TrayViewListener* m_listener = nullptr;
    // Download first: its window holds the poll's timer.
    std::unique_ptr<TrayIconWindow> m_download;
    std::unique_ptr<TrayIconWindow> m_upload;
    // The open log windows by caption.
    std::map<std::string, HWND> m_logWindows;
};

}  // namespace zsr::tray::win32
