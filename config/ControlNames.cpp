/*
 * Turns the presenter's control enumerators into texts spelled exactly as the enumerators are,
 * with one overload of NameOf for fields, one for actions and one for labels. The overloads share
 * no state, and the views they return point at string literals, so a caller may keep them for as
 * long as the program runs. A renamed enumerator needs its text renamed with it, or a search for a
 * widget by the new name fails.
 */
#include "config/ControlNames.h"

namespace zsr::config {

// Switches without a default, so that a control added to an enumeration
// without a name here breaks the build.
std::string_view NameOf(Field field)
{
    switch (field) {
    case Field::EditRootUpload:
        return "EditRootUpload";
    case Field::EditPhpUpload:
        return "EditPhpUpload";
    case Field::EditFormat:
        return "EditFormat";
    case Field::cbUploadEnableProxy:
        return "cbUploadEnableProxy";
    case Field::edUploadProxyHost:
        return "edUploadProxyHost";
    case Field::edUploadProxyPort:
        return "edUploadProxyPort";
    case Field::edUploadProxyUsername:
        return "edUploadProxyUsername";
    case Field::edUploadProxyPassword:
        return "edUploadProxyPassword";
    case Field::EditRootDownload:
        return "EditRootDownload";
    case Field::EditPhpDownload:
        return "EditPhpDownload";
    case Field::cbDownloadEnableProxy:
        return "cbDownloadEnableProxy";
    case Field::edDownloadProxyHost:
        return "edDownloadProxyHost";
    case Field::edDownloadProxyPort:
        return "edDownloadProxyPort";
    case Field::edDownloadProxyUsername:
        return "edDownloadProxyUsername";
    case Field::edDownloadProxyPassword:
        return "edDownloadProxyPassword";
    }
    // Reached just by a number cast to Field that no enumerator has; the caller then gets an empty
    // view.
    return {};
}

std::string_view NameOf(Action action)
{
    switch (action) {
    case Action::acStart:
        return "acStart";
    case Action::acStop:
        return "acStop";
    case Action::acInstall:
        return "acInstall";
    case Action::acUninstall:
        return "acUninstall";
    case Action::btnApply:
        return "btnApply";
    case Action::btnOk:
        return "btnOk";
    }
    return {};
}

std::string_view NameOf(Label label)
{
    switch (label) {
    case Label::lblVersion1:
        return "lblVersion1";
    case Label::lblVersion2:
        return "lblVersion2";
    case Label::lblInfo:
        return "lblInfo";
    // A page tab among the labels, because TMainForm::FormCreate rewrites its caption with the
    // headquarters id.
    case Label::TabUpload:
        return "TabUpload";
    }
    return {};
}

}  // namespace zsr::config
