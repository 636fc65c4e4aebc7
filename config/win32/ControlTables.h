// What the window's controls stand for: the presenter's box or check box
// behind each field control, the handler each button and menu item runs,
// and the menu item that greys with each service action.
#pragma once

#include <windows.h>

#include "config/MainForm.h"
#include "config/win32/ControlIds.h"

namespace zsr::config::win32 {

// How a field control tells a change: a box by EN_CHANGE, a check box by
// BN_CLICKED.
enum class FieldKind { Box, CheckBox };

struct FieldControl {
    Field field;
    int id;
    FieldKind kind;
};

inline constexpr FieldControl kFieldControls[] = {
    {Field::EditRootUpload, kIdEditRootUpload, FieldKind::Box},
    {Field::EditPhpUpload, kIdEditPhpUpload, FieldKind::Box},
    {Field::EditFormat, kIdEditFormat, FieldKind::Box},
    {Field::cbUploadEnableProxy, kIdCbUploadEnableProxy, FieldKind::CheckBox},
    {Field::edUploadProxyHost, kIdEdUploadProxyHost, FieldKind::Box},
    {Field::edUploadProxyPort, kIdEdUploadProxyPort, FieldKind::Box},
    {Field::edUploadProxyUsername, kIdEdUploadProxyUsername, FieldKind::Box},
    {Field::edUploadProxyPassword, kIdEdUploadProxyPassword, FieldKind::Box},
    {Field::EditRootDownload, kIdEditRootDownload, FieldKind::Box},
    {Field::EditPhpDownload, kIdEditPhpDownload, FieldKind::Box},
    {Field::cbDownloadEnableProxy, kIdCbDownloadEnableProxy, FieldKind::CheckBox},
    {Field::edDownloadProxyHost, kIdEdDownloadProxyHost, FieldKind::Box},
    {Field::edDownloadProxyPort, kIdEdDownloadProxyPort, FieldKind::Box},
    {Field::edDownloadProxyUsername, kIdEdDownloadProxyUsername, FieldKind::Box},
    {Field::edDownloadProxyPassword, kIdEdDownloadProxyPassword, FieldKind::Box},
};

// The row of the field control with `id`; null for any other control.
constexpr const FieldControl* FieldControlWithId(int id)
{
    for (const FieldControl& row : kFieldControls)
        if (row.id == id)
            return &row;
    return nullptr;
}

// The number of the control of `field`.
constexpr int IdOf(Field field)
{
    for (const FieldControl& row : kFieldControls)
        if (row.field == field)
            return row.id;
    return 0;
}

struct CommandRoute {
    int id;
    void (TMainForm::*handler)();
};

// IDCANCEL is Esc, as the dialog manager sends it.
inline constexpr CommandRoute kCommandRoutes[] = {
    {IDCANCEL, &TMainForm::btnCloseClick},
    {kIdCancelButton, &TMainForm::btnCloseClick},
    {kIdOkButton, &TMainForm::btnOkClick},
    {kIdApplyButton, &TMainForm::btnApplyClick},
    {kIdTestPhpUpload, &TMainForm::btnTestPhpUploadClick},
    {kIdTestPhpDownload, &TMainForm::btnTestPhpDownloadClick},
    {kIdRefreshUpload, &TMainForm::btnRefreshUploadClick},
    {kIdRefreshDownload, &TMainForm::btnRefreshDownloadClick},
    {kIdMenuExit, &TMainForm::ExitMenuClick},
    {kIdMenuStart, &TMainForm::btnStartClick},
    {kIdMenuStop, &TMainForm::btnStopClick},
    {kIdMenuInstall, &TMainForm::acInstallExecute},
    {kIdMenuUninstall, &TMainForm::acUninstallExecute},
};

// The "..." buttons of the folder boxes: the window opens the folder picker
// itself, the presenter only sees the box's new text.
struct FolderButton {
    int id;
    Field box;
};

inline constexpr FolderButton kFolderButtons[] = {
    {kIdBrowseRootUpload, Field::EditRootUpload},
    {kIdBrowseRootDownload, Field::EditRootDownload},
};

struct ActionMenuItem {
    Action action;
    int menuId;
};

inline constexpr ActionMenuItem kActionMenuItems[] = {
    {Action::acStart, kIdMenuStart},
    {Action::acStop, kIdMenuStop},
    {Action::acInstall, kIdMenuInstall},
    {Action::acUninstall, kIdMenuUninstall},
};

}  // namespace zsr::config::win32
