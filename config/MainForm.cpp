// Creation, change tracking, Apply, closing, the log lists and the language
// menu. The link test and the "&Service" menu have files of their own.
#include "config/MainForm.h"

#include "base/Error.h"
#include "common/ProgramFolder.h"
#include "config/LangStrings.h"
#include "config/NumberBox.h"

namespace zsr::config {

namespace {

bool Tracked(Field field)
{
    switch (field) {
    case Field::EditRootUpload:
    case Field::EditPhpUpload:
    case Field::EditFormat:
    case Field::cbUploadEnableProxy:
    case Field::edUploadProxyHost:
    case Field::edUploadProxyPort:
    case Field::edUploadProxyUsername:
    case Field::edUploadProxyPassword:
    case Field::EditRootDownload:
    case Field::EditPhpDownload:
        return true;
    default:
        return false;
    }
}

const char* LogFileName(LogSide side)
{
    return side == LogSide::Upload ? kUploadLogFileName : kDownloadLogFileName;
}

}  // namespace

// Stores the parts and leaves the view alone; the first calls to the view come in FormCreate.
TMainForm::TMainForm(const MainFormParts& parts)
    : m_view(parts.view),
      m_timerService(parts.timerService),
      m_serviceProgram(parts.serviceProgram),
      m_services(parts.services),
      m_programFolder(parts.programFolder),
      m_versionText(parts.versionText),
      IdHTTP(http::ClientSettings::LongLived())
{
}

// Fills the window in a fixed order: settings first, then the tabs that depend on them, the logs,
// the buttons and at last the timer. Returns false when both directions are switched off; the logs
// are then not loaded and the timer is not started.
bool TMainForm::FormCreate()
{
    // Nothing here has asked for the service's state yet, so no service action is offered.
    for (Action action : {Action::acStart, Action::acStop, Action::acInstall, Action::acUninstall})
        m_view.SetEnabled(action, false);
    m_view.SetLabel(Label::lblInfo, "");

    const std::string versionLabel = "v" + m_versionText + " ";
    m_view.SetLabel(Label::lblVersion1, versionLabel);
    m_view.SetLabel(Label::lblVersion2, versionLabel);

    // The names are appended without a separator, so m_programFolder must end in one.
    m_serviceProgramPath = m_programFolder + ProgramFileName(kServiceProgram);

    m_settingsPath = m_programFolder + kSettingsFileName;
    const SettingsFileRead read = ReadSettingsFile(m_settingsPath);
    m_settingsRefused = read.refused;
    int page = kPageUpload;
    if (m_settingsRefused) {
        // Defaults would pass for what the service runs with: the boxes stay
        // empty, and nothing this user types can be applied.
        m_view.ShowMessage({kProgramTitle, kSettingsNeedAdministrator, BoxIcon::Information, true});
        m_view.ShowPage(page);
    } else {
        page = ShowSettings(read.settings);
    }

    m_view.SetPageTabVisible(kPageUpload, !m_uploadSwitchedOff);
    m_view.SetPageTabVisible(kPageDownload, !m_downloadSwitchedOff);
    // Past this test at least one direction is on, so the switch of pages below finds a page to go
    // to.
    if (m_uploadSwitchedOff && m_downloadSwitchedOff)
        return false;
    // The settings may name a page whose tab has just been hidden: with upload off and the upload
    // page saved, the download page opens. kNoPage matches neither branch and stays as it is.
    if (page == kPageUpload && m_uploadSwitchedOff)
        m_view.ShowPage(page = kPageDownload);
    else if (page == kPageDownload && m_downloadSwitchedOff)
        m_view.ShowPage(page = kPageUpload);

    // Follows ShowSettings, which supplies the id.
    m_view.SetLabel(Label::TabUpload, "Upload [" + m_headquartersId + "]");

    LoadLog(LogSide::Upload, false);
    LoadLog(LogSide::Download, false);

    // Comes after the boxes are filled, so that an OnChange raised by the filling does not leave
    // the buttons enabled with nothing to apply.
    m_view.SetEnabled(Action::btnApply, false);
    m_view.SetEnabled(Action::btnOk, false);
    // Last, so that no tick meets a half-filled window.
    m_timerService.SetEnabled(true);
    return true;
}

// Fills both pages from the settings and keeps in members what has no box: the two switched-off
// flags and the headquarters id. Returns the page it showed, which FormCreate replaces when that
// page's direction is off.
int TMainForm::ShowSettings(const Settings& settings)
{
    // A page number other than the two known ones becomes kNoPage, so a damaged setting cannot ask
    // the view for a page that is not there.
    const int page = settings.Page == kPageUpload || settings.Page == kPageDownload ? settings.Page : kNoPage;
    m_view.ShowPage(page);

    const UploadSettings& upload = settings.Upload;
    m_view.SetText(Field::EditRootUpload, upload.Root);
    m_view.SetText(Field::EditPhpUpload, upload.Php);
    m_view.SetText(Field::EditFormat, upload.Format);
    m_uploadSwitchedOff = upload.disable;
    // With upload off the id is not taken over, which is why Apply tells WriteSettings whether
    // upload is on.
    if (!m_uploadSwitchedOff)
        m_headquartersId = upload.idHeadquarters;
    m_view.SetChecked(Field::cbUploadEnableProxy, upload.EnableProxy);
    m_view.SetText(Field::edUploadProxyHost, upload.ProxyServer);
    m_view.SetText(Field::edUploadProxyPort, std::to_string(upload.ProxyPort));
    m_view.SetText(Field::edUploadProxyUsername, upload.ProxyUsername);
    m_view.SetText(Field::edUploadProxyPassword, upload.ProxyPassword);

    const DirectionSettings& download = settings.Download;
    m_view.SetText(Field::EditRootDownload, download.Root);
    m_view.SetText(Field::EditPhpDownload, download.Php);
    m_downloadSwitchedOff = download.disable;
    m_view.SetChecked(Field::cbDownloadEnableProxy, download.EnableProxy);
    m_view.SetText(Field::edDownloadProxyHost, download.ProxyServer);
    m_view.SetText(Field::edDownloadProxyPort, std::to_string(download.ProxyPort));
    m_view.SetText(Field::edDownloadProxyUsername, download.ProxyUsername);
    m_view.SetText(Field::edDownloadProxyPassword, download.ProxyPassword);
    return page;
}

// The way the Apply and Ok buttons become enabled after FormCreate. When the settings file was
// refused they stay disabled, or the empty boxes could be written over settings this user has
// never seen.
void TMainForm::OnChange(Field field)
{
    if (!Tracked(field) || m_settingsRefused)
        return;
    m_view.SetEnabled(Action::btnApply, true);
    m_view.SetEnabled(Action::btnOk, true);
}

// Builds the settings afresh from the boxes and the remembered id, then writes them. Returns true
// once they are written; on an Error it shows the box itself, so callers need not report anything.
// A new setting with a box must be added both here and in ShowSettings, or its value is lost at
// the next Apply.
bool TMainForm::Apply()
{
    // Nothing is left to apply until the next tracked edit, which enables both again through
    // OnChange.
    m_view.SetEnabled(Action::btnApply, false);
    m_view.SetEnabled(Action::btnOk, false);

    Settings settings;
    settings.Page = m_view.ShownPage();
    UploadSettings& upload = settings.Upload;
    upload.Root = m_view.Text(Field::EditRootUpload);
    upload.Php = m_view.Text(Field::EditPhpUpload);
    upload.Format = m_view.Text(Field::EditFormat);
    // Has no box of its own, so the value ShowSettings remembered is carried back.
    upload.idHeadquarters = m_headquartersId;
    upload.EnableProxy = m_view.Checked(Field::cbUploadEnableProxy);
    upload.ProxyServer = m_view.Text(Field::edUploadProxyHost);
    // The same conversion as in LinkTest, so the port tested is the port saved.
    upload.ProxyPort = NumberBoxValue(m_view.Text(Field::edUploadProxyPort));
    upload.ProxyUsername = m_view.Text(Field::edUploadProxyUsername);
    upload.ProxyPassword = m_view.Text(Field::edUploadProxyPassword);
    DirectionSettings& download = settings.Download;
    download.Root = m_view.Text(Field::EditRootDownload);
    download.Php = m_view.Text(Field::EditPhpDownload);
    download.EnableProxy = m_view.Checked(Field::cbDownloadEnableProxy);
    download.ProxyServer = m_view.Text(Field::edDownloadProxyHost);
    download.ProxyPort = NumberBoxValue(m_view.Text(Field::edDownloadProxyPort));
    download.ProxyUsername = m_view.Text(Field::edDownloadProxyUsername);
    download.ProxyPassword = m_view.Text(Field::edDownloadProxyPassword);

    try {
        // The last argument is false when upload is switched off; the id put in above was then not
        // read from the settings.
        WriteSettings(m_settingsPath, settings, !m_uploadSwitchedOff);
    } catch (const Error& error) {
        // The program's standard error box ends the message with a full stop.
        m_view.ShowMessage({kProgramTitle, std::string(error.what()) + ".", BoxIcon::Error, false});
        return false;
    }
    return true;
}

void TMainForm::btnApplyClick()
{
    // The result is not needed: Apply has shown any failure, and the window stays open either way.
    Apply();
}

void TMainForm::btnOkClick()
{
    // After a failed write the window stays open, so what the user typed is not lost.
    if (Apply())
        btnCloseClick();
}

void TMainForm::btnCloseClick()
{
    m_view.Close();
}

void TMainForm::ExitMenuClick()
{
    m_view.Close();
}

void TMainForm::btnRefreshUploadClick()
{
    // Unlike the loading in FormCreate, a refresh goes to the last line, where a log's newest
    // entries stand.
    LoadLog(LogSide::Upload, true);
}

void TMainForm::btnRefreshDownloadClick()
{
    LoadLog(LogSide::Download, true);
}

// Loads one side's log and passes the view the number of lines, not their text; the text is
// fetched line by line through LogLine. Load thus comes before SetLogLineCount, so that the rows
// the view asks for exist.
void TMainForm::LoadLog(LogSide side, bool scrollToLast)
{
    LogLines& lines = side == LogSide::Upload ? m_uploadLog : m_downloadLog;
    std::string failure;
    switch (lines.Load(m_programFolder + LogFileName(side), failure)) {
    case LogLines::LoadOutcome::Loaded:
        m_view.SetLogStatus(side, "");
        m_view.SetLogLineCount(side, lines.Count());
        break;
    // A log that does not exist is no error: an earlier message is cleared, and lines loaded
    // before stay, because Load left them in place.
    case LogLines::LoadOutcome::Missing:
        m_view.SetLogStatus(side, "");
        break;
    case LogLines::LoadOutcome::Unreadable:
        // The lines shown stay; the status bar says why they are not new.
        m_view.SetLogStatus(side, std::string("Unable to read ") + LogFileName(side) + ": " + failure);
        break;
    }
    // Done whatever the outcome, since after a failed load the earlier lines are still there to
    // scroll.
    if (scrollToLast)
        m_view.ScrollLogToLastLine(side);
}

size_t TMainForm::LogLineCount(LogSide side) const
{
    return (side == LogSide::Upload ? m_uploadLog : m_downloadLog).Count();
}

// May read the file when the line is not cached. An index past the end gives an empty text, so a
// view that asks with an outdated count does no harm.
std::string TMainForm::LogLine(LogSide side, size_t index) const
{
    return (side == LogSide::Upload ? m_uploadLog : m_downloadLog).Line(index);
}

void TMainForm::LanguagesMenuClick()
{
    // English is the window's only language, and its item always carries the tick.
}

}  // namespace zsr::config
