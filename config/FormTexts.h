// The texts the configuration window's controls carry (the menu, the tabs,
// the labels and the buttons), written once for both windows: each window
// only places them. What the presenter says (the status line, the boxes) is in
// LangStrings.h.
#pragma once

namespace zsr::config {

enum class FormText {
    MenuFile,
    MenuExit,
    MenuService,
    MenuStart,
    MenuStop,
    MenuInstall,
    MenuUninstall,
    MenuLanguage,
    MenuEnglish,
    ServiceStatus,
    PageUpload,
    PageDownload,
    TabOptions,
    TabProxy,
    TabLog,
    UploadFolder,
    DownloadFolder,
    UploadLink,
    DownloadLink,
    Browse,
    TestLink,
    FileFormat,
    UsesProxy,
    ServerAddress,
    Port,
    Username,
    Password,
    Refresh,
    Ok,
    Cancel,
    Apply,
};

const char* TextOf(FormText text);

}  // namespace zsr::config
