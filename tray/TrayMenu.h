// The tray menu PopupMenu1 that both tray icons share, as a list of the items
// that show, for whichever toolkit draws it (Win32 menu, Qt menu).
#pragma once

#include <string>
#include <vector>

namespace zsr::tray {

enum class TrayCommand { None, ShowUploadLog, ShowDownloadLog, Options };

struct TrayMenuItem {
    std::string Name;     // the item's name ("N1", "ppVersion", ...), empty for the unnamed ones
    std::string Caption;  // empty for a separator
    bool Separator = false;
    bool Enabled = true;
    bool Default = false;  // drawn in bold; a double click on an icon runs it
    TrayCommand Command = TrayCommand::None;
};

// The shown items in order. A direction's log item shows when its flag is set
// (the presenter sets it while the service runs and the direction is switched
// on); a separator never shows first, last or right after another shown one.
std::vector<TrayMenuItem> PopupMenu1Items(bool uploadOn, bool downloadOn, const std::string& versionText);

// The command of the menu's default item ("Options").
TrayCommand DefaultTrayCommand();

}  // namespace zsr::tray
