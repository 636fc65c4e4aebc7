// The configuration window's two directions as both windows build them: the
// presenter's controls of each side and the captions that differ between the
// sides. A window adds only its own ids or widget names and its rectangles.
#pragma once

#include "config/FormTexts.h"
#include "config/MainFormView.h"

namespace zsr::config {

struct FormSide {
    Field root, php, enableProxy, host, port, username, password;
    Label version;
    FormText folderLabel;
    FormText linkLabel;
    // The upload side has the file format box, and its logo on the right.
    bool upload;
};

// Index 0 is the upload side, 1 the download side, as the top pages.
inline constexpr FormSide kFormSides[] = {
    {Field::EditRootUpload, Field::EditPhpUpload, Field::cbUploadEnableProxy, Field::edUploadProxyHost,
        Field::edUploadProxyPort, Field::edUploadProxyUsername, Field::edUploadProxyPassword, Label::lblVersion1,
        FormText::UploadFolder, FormText::UploadLink, true},
    {Field::EditRootDownload, Field::EditPhpDownload, Field::cbDownloadEnableProxy, Field::edDownloadProxyHost,
        Field::edDownloadProxyPort, Field::edDownloadProxyUsername, Field::edDownloadProxyPassword,
        Label::lblVersion2, FormText::DownloadFolder, FormText::DownloadLink, false},
};

}  // namespace zsr::config
