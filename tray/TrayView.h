// What the tray presenter asks of a toolkit's tray (Win32 notification area,
// Qt tray icons), and what the toolkit reports back. A view only draws what it
// is told and passes the user's clicks on; every decision is the presenter's.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tray/TrayIcons.h"
#include "tray/TrayMenu.h"
#include "tray/logwindow/LogWindowPresenter.h"

namespace zsr::tray {

// A log file and the caption of the window that shows it.
struct TrayLog {
    std::string Caption;
    std::string Path;
};

class TrayView {
public:
    virtual ~TrayView() = default;

    // The icon of a direction, with the image and tooltip of `icon`. Adding
    // and changing say whether the tray host took the request.
    virtual bool AddIcon(TrayDirection direction, const TrayIconView& icon) = 0;
    virtual bool ChangeIcon(TrayDirection direction, const TrayIconView& icon) = 0;
    virtual void RemoveIcon(TrayDirection direction) = 0;
    // Whether a tray host is there to show icons; a view whose host announces
    // its own start (and takes icons before it is there) answers true.
    virtual bool TrayHostThere() const = 0;

    // Shows `items` as a popup menu at the mouse, beside the clicked icon, and
    // returns the index of the item chosen, none when the menu was dismissed.
    virtual std::optional<size_t> ShowMenu(TrayDirection clicked, const std::vector<TrayMenuItem>& items) = 0;

    // The log window of `window`, modal: returns when the user has closed
    // it. Clicks on the icons are still reported while it is open.
    virtual void OpenLogWindow(LogWindowPresenter& window) = 0;
    // Raises the open window titled `log.Caption` above the others.
    virtual void BringLogWindowToFront(const TrayLog& log) = 0;

    // Starts `program` in `folder` without waiting for it, hidden where the
    // system lets a starter ask for that.
    virtual void StartDetached(const std::string& program, const std::string& folder) = 0;

    // From now on, reports a poll once per `intervalMs`.
    virtual void StartPolling(int intervalMs) = 0;
};

// What a view reports: the poll's timer, the user's clicks on either icon and
// a tray host that started anew (it knows none of the icons).
class TrayViewListener {
public:
    virtual ~TrayViewListener() = default;

    virtual void Poll() = 0;
    // Right click, or the context-menu key.
    virtual void IconMenuRequested(TrayDirection clicked) = 0;
    // Left double click, or what the tray host sends as an activation.
    virtual void IconDoubleClicked() = 0;
    virtual void TrayHostCreated() = 0;
};

}  // namespace zsr::tray
