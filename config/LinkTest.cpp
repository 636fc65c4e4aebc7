// The link test: a GET of the script address + "?test=1" through the window's
// one client, with the page's proxy values, and a box with the outcome.
#include "config/MainForm.h"

#include <exception>

#include "config/LangStrings.h"
#include "config/NumberBox.h"

namespace zsr::config {

// Passes field names rather than values; LinkTest reads the boxes itself, so it tests what is
// typed now, applied or not.
void TMainForm::btnTestPhpUploadClick()
{
    LinkTest({Field::cbUploadEnableProxy, Field::edUploadProxyHost, Field::edUploadProxyPort,
        Field::edUploadProxyUsername, Field::edUploadProxyPassword, Field::EditPhpUpload});
}

void TMainForm::btnTestPhpDownloadClick()
{
    LinkTest({Field::cbDownloadEnableProxy, Field::edDownloadProxyHost, Field::edDownloadProxyPort,
        Field::edDownloadProxyUsername, Field::edDownloadProxyPassword, Field::EditPhpDownload});
}

void TMainForm::LinkTest(const LinkTestFields& fields)
{
    // Both pages share this one client, so each test sets all five values again, or a test would
    // run with the other page's proxy.
    http::ProxyParams& proxy = IdHTTP.Proxy();
    proxy.BasicAuthentication = m_view.Checked(fields.enableProxy);
    proxy.ProxyPort = NumberBoxValue(m_view.Text(fields.port));
    proxy.ProxyServer = m_view.Text(fields.host);
    proxy.ProxyUsername = m_view.Text(fields.username);
    proxy.ProxyPassword = m_view.Text(fields.password);

    // With "a.php" in the box the request goes to "a.php?test=1".
    const std::string address = m_view.Text(fields.php) + "?test=1";
    try {
        // The answer's text is dropped: returning without an exception is what counts as
        // accessible.
        IdHTTP.HttpGetText(address);
    } catch (const std::exception&) {
        // The line and code come from the client, not the exception, so they are read before
        // another request can replace them. A lone CR separates the box's lines.
        const std::string text = LangStrings[kScriptNotAccessible] + "\r" + LangStrings[kErrorMessage] +
            IdHTTP.AnswerLine() + "\r" + LangStrings[kCode] + std::to_string(IdHTTP.AnswerCode());
        m_view.ShowMessage({kWindowCaption, text, BoxIcon::Error, false});
        return;
    }
    m_view.ShowMessage({kWindowCaption, LangStrings[kScriptAccessible], BoxIcon::Information, false});
}

}  // namespace zsr::config
