// The identifiers of the configuration window's controls and menu items, so
// that tests can find a control by its number as the window does.
#pragma once

namespace zsr::config::win32 {

enum ControlId : int {
    // IDOK and IDCANCEL (1, 2) are what the dialog manager sends for Enter and
    // Esc; the buttons have numbers of their own, so Enter presses nothing.
    kIdOkButton = 101,
    kIdCancelButton,
    kIdApplyButton,
    kIdStatusGroup,
    kIdInfoLabel,
    kIdPageControl,
    kIdInnerTabsUpload,
    kIdInnerTabsDownload,

    kIdEditRootUpload = 201,
    kIdEditPhpUpload,
    kIdEditFormat,
    kIdCbUploadEnableProxy,
    kIdEdUploadProxyHost,
    kIdEdUploadProxyPort,
    kIdEdUploadProxyUsername,
    kIdEdUploadProxyPassword,
    kIdEditRootDownload,
    kIdEditPhpDownload,
    kIdCbDownloadEnableProxy,
    kIdEdDownloadProxyHost,
    kIdEdDownloadProxyPort,
    kIdEdDownloadProxyUsername,
    kIdEdDownloadProxyPassword,

    kIdBrowseRootUpload = 301,
    kIdBrowseRootDownload,
    kIdTestPhpUpload,
    kIdTestPhpDownload,
    kIdRefreshUpload,
    kIdRefreshDownload,
    kIdLogListUpload,
    kIdLogListDownload,
    kIdLogStatusUpload,
    kIdLogStatusDownload,
    kIdVersion1,
    kIdVersion2,
    kIdLogo1,
    kIdLogo2,
    kIdUpDownUploadPort,
    kIdUpDownDownloadPort,

    kIdMenuExit = 401,
    kIdMenuStart,
    kIdMenuStop,
    kIdMenuInstall,
    kIdMenuUninstall,
    kIdMenuEnglish,
};

// The status poll's timer on the window.
inline constexpr unsigned kServiceTimerId = 1;
inline constexpr char kMainWindowClass[] = "ZSRConfigMainForm";

}  // namespace zsr::config::win32
