/*
 * Gives the fixed English words for each FormText value, as string literals that the caller
 * neither owns nor frees. An '&' marks the letter after it as the keyboard mnemonic, by the
 * convention Windows and Qt share, so "E&xit" answers to x.
 */
#include "config/FormTexts.h"

namespace zsr::config {

// A switch without a default, so that a text added to the enumeration
// without its words here breaks the build.
const char* TextOf(FormText text)
{
    switch (text) {
    case FormText::MenuFile:
        // The top menus use F, S and L; a new one needs a letter of its own, or the mnemonic
        // becomes ambiguous.
        return "&File";
    case FormText::MenuExit:
        return "E&xit";
    case FormText::MenuService:
        return "&Service";
    case FormText::MenuStart:
        return "Start";
    case FormText::MenuStop:
        return "Stop";
    case FormText::MenuInstall:
        return "Install";
    case FormText::MenuUninstall:
        return "Uninstall";
    case FormText::MenuLanguage:
        return "&Language";
    case FormText::MenuEnglish:
        return "English";
    case FormText::ServiceStatus:
        // The blanks at both ends are part of the caption.
        return " Service status ";
    case FormText::PageUpload:
        return "Upload";
    case FormText::PageDownload:
        return "Download";
    case FormText::TabOptions:
        return "Options";
    case FormText::TabProxy:
        return "Proxy";
    case FormText::TabLog:
        return "Log";
    case FormText::UploadFolder:
        return "The folder with the files that will be uploaded";
    case FormText::DownloadFolder:
        return "The folder where the files will be downloaded";
    case FormText::UploadLink:
        // Differs from the download caption by its trailing blank, so the two are separate
        // enumerators.
        return "Link to the PHP script ";
    case FormText::DownloadLink:
        return "Link to the PHP script";
    case FormText::Browse:
        return "...";
    case FormText::TestLink:
        return "Test link";
    case FormText::FileFormat:
        return "File format (ex: *.txt )";
    case FormText::UsesProxy:
        return "The connection uses a proxy server";
    case FormText::ServerAddress:
        return "Server Address";
    case FormText::Port:
        return "Port";
    case FormText::Username:
        return "Username";
    case FormText::Password:
        return "Password";
    case FormText::Refresh:
        return "Refresh";
    case FormText::Ok:
        // O, C and A keep the mnemonics of these three buttons apart.
        return "&Ok";
    case FormText::Cancel:
        return "&Cancel";
    case FormText::Apply:
        return "&Apply";
    }
    // For a value outside the enumeration: an empty text rather than a null pointer, so a caller
    // may build a string from it.
    return "";
}

}  // namespace zsr::config
