// The companion: state polling, the popup menu and its commands.
#include "tray/win32/TrayCompanion.h"

#include <shellapi.h>

#include "tray/win32/LogWindow.h"
#include "common/version/VersionText.h"
#include "service/state/ServiceStateChannel.h"

namespace zsr::tray {
namespace {

// The companion turns the published service state into two tray icons and the user's clicks into
// commands. Each poll reads the state, keeps the two switched-on flags and redraws both icons. A
// menu is built from the flags of the latest poll, and the chosen item goes to the same command
// routine that a double click uses. One busy flag spans a running command and keeps menus and
// further commands out until it returns.
HMENU BuildMenu(const std::vector<TrayMenuItem>& items)
{
    HMENU menu = CreatePopupMenu();
    for (size_t i = 0; i < items.size(); ++i) {
        const TrayMenuItem& item = items[i];
        const UINT id = static_cast<UINT>(i + 1);
        if (item.Separator) {
            AppendMenuA(menu, MF_SEPARATOR, id, nullptr);
            continue;
        }
        AppendMenuA(menu, MF_STRING | (item.Enabled ? MF_ENABLED : MF_GRAYED), id, item.Caption.c_str());
        if (item.Default)
            SetMenuDefaultItem(menu, id, FALSE);
    }
    return menu;
}

}  // namespace

TrayCompanion::TrayCompanion(HINSTANCE instance, std::string programFolder)
    : m_instance(instance), m_programFolder(std::move(programFolder)), m_versionText(VersionText())
{
    // Both icons share one set of handlers, so a click does the same on either of them.
    const TrayIconWindow::Handlers handlers {
        [this](HWND window) { OpenMenu(window); }, [this] { Run(DefaultTrayCommand()); }};
    m_download = std::make_unique<TrayIconWindow>(instance, TrayDirection::Download, handlers);
    m_upload = std::make_unique<TrayIconWindow>(instance, TrayDirection::Upload, handlers);
}

void TrayCompanion::Poll()
{
    const ServiceState state = ReadServiceState(m_programFolder);
    // Kept for OpenMenu, which shows these values and doesn't read the state again.
    m_uploadOn = state.Upload.SwitchedOn;
    m_downloadOn = state.Download.SwitchedOn;
    m_download->Show(TrayIconFor(TrayDirection::Download, state));
    m_upload->Show(TrayIconFor(TrayDirection::Upload, state));
}

void TrayCompanion::OpenMenu(HWND window)
{
    // A log window is modal but still lets messages through, so clicks on the icons can arrive
    // while a command runs.
    if (m_inCommand)
        return;
    const std::vector<TrayMenuItem> items = PopupMenu1Items(m_uploadOn, m_downloadOn, m_versionText);
    HMENU menu = BuildMenu(items);
    POINT cursor {};
    GetCursorPos(&cursor);
    // Without the foreground the menu would not close on a click elsewhere;
    // the null message afterwards lets it close properly.
    SetForegroundWindow(window);
    // TPM_RETURNCMD makes the call wait and return the chosen identifier, and TPM_NONOTIFY keeps
    // WM_COMMAND from the window. Closing the menu without a choice gives 0.
    const UINT chosen = static_cast<UINT>(TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | TPM_BOTTOMALIGN, cursor.x, cursor.y, 0, window, nullptr));
    PostMessageA(window, WM_NULL, 0, 0);
    DestroyMenu(menu);
    // Identifiers are the item's index plus one, which leaves 0 free for "nothing chosen": the
    // third item has identifier 3 and is items[2].
    if (chosen >= 1 && chosen <= items.size())
        Run(items[chosen - 1].Command);
}

void TrayCompanion::Run(TrayCommand command)
{
    if (m_inCommand)
        return;
    m_inCommand = true;
    switch (command) {
    case TrayCommand::ShowUploadLog:
        // The file name is appended directly, so the program folder must end with a backslash.
        ShowLogWindow(m_instance, "Log upload", m_programFolder + "Upload.log");
        break;
    case TrayCommand::ShowDownloadLog:
        ShowLogWindow(m_instance, "Log download", m_programFolder + "Download.log");
        break;
    case TrayCommand::Options:
        StartConfigurationProgram(m_programFolder);
        break;
    case TrayCommand::None:
        break;
    }
    m_inCommand = false;
}

void StartConfigurationProgram(const std::string& programFolder)
{
    const std::string path = programFolder + "ZOFASentrelConfig.exe";
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // A folder that happens to bear the program's name counts as missing too.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return;
    SHELLEXECUTEINFOA info {};
    info.cbSize = sizeof info;
    // With SEE_MASK_FLAG_NO_UI the shell shows no error box of its own, and the result isn't
    // looked at, so a failed start stays silent.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = "open";
    info.lpFile = path.c_str();
    info.lpDirectory = programFolder.c_str();
    info.nShow = SW_HIDE;
    ShellExecuteExA(&info);
}

}  // namespace zsr::tray
