// TZSRService: creation of the members, and the start and stop handlers that
// arm and disarm the two transfer cycles.
#include "service/host/ZSRService.h"

#include "base/Text.h"
#include "common/ProgramFolder.h"
#include "common/settings/Settings.h"
#include "common/version/VersionText.h"
#include "service/download/DownloadRoutes.h"
#include "service/host/FoldersNotEntered.h"
#include "service/upload/UniqueArchiveName.h"
#include "platform/paths.h"

namespace zsr {

namespace {

constexpr std::chrono::milliseconds kTickInterval {1000};

// The proxy host and port always apply; EnableProxy only decides whether the
// user name and password go out as basic proxy authentication.
void ApplyProxySettings(http::HttpClient& client, const DirectionSettings& settings)
{
    http::ProxyParams& proxy = client.Proxy();
    proxy.BasicAuthentication = settings.EnableProxy;
    proxy.ProxyServer = settings.ProxyServer;
    proxy.ProxyPort = settings.ProxyPort;
    proxy.ProxyUsername = settings.ProxyUsername;
    proxy.ProxyPassword = settings.ProxyPassword;
}

void BindLog(LogFile& log, const std::string& path, const LogBounds& bounds)
{
    log.SetFileName(path);
    log.SetBounds(bounds);
    log.SetAutoSave(true);
}

}  // namespace

TZSRService::TZSRService(platform::EventLoop& loop, std::string programFolder, const Clock& clock, const DiskSpace& disk)
    : TimerUpload(loop, kTickInterval, [this] { TimerUploadTimer(); }),
      TimerDownload(loop, kTickInterval, [this] { TimerDownloadTimer(); }),
      LogUpload(clock, disk),
      LogDown(clock, disk),
      LogError(clock, disk),
      IdHTTPUpload(http::ClientSettings::LongLived()),
      IdHTTPDownload(http::ClientSettings::LongLived()),
      Health(clock),
      m_programFolder(std::move(programFolder)),
      m_clock(clock),
      m_disk(disk)
{
    Health.SetEventReport([this](const platform::EventEntry& entry) { ReportEvent(entry); });
}

TZSRService::~TZSRService()
{
    // No tick may start while the members go away.
    TimerUpload.SetEnabled(false);
    TimerDownload.SetEnabled(false);
}

void TZSRService::ServiceStart()
{
    const char separator = platform::kPathSeparator;

    // Settings: read once per start; a change takes effect at the next start.
    const std::string settingsPath = m_programFolder + kSettingsFileName;
    std::string ignored;
    const Settings settings = ReadSettings(settingsPath, &ignored);
    if (!ignored.empty() && m_eventLogReport)
        m_eventLogReport("The settings file \"" + settingsPath + "\" was ignored and the defaults apply: " + ignored);
    UploadRoot = settings.Upload.Root;
    UploadPhp = TrimBlanksAndControls(settings.Upload.Php);
    UploadMask = settings.Upload.Format;
    HeadquartersId = settings.Upload.idHeadquarters;
    UploadDisabled = settings.Upload.disable;
    KeepArchivedDays = settings.Upload.KeepArchivedDays;
    ApplyProxySettings(IdHTTPUpload, settings.Upload);
    DownloadRoot = settings.Download.Root;
    DownloadPhp = settings.Download.Php;  // used as read, blanks included
    DownloadDisabled = settings.Download.disable;
    UploadRoot = IncludeTrailingSeparator(UploadRoot, separator);
    DownloadRoot = IncludeTrailingSeparator(DownloadRoot, separator);
    ApplyProxySettings(IdHTTPDownload, settings.Download);
    DownloadCheckSize = settings.Download.CheckSize;
    DownloadProxyForAll = settings.Download.ProxyForAll;
    XMLDom.SetProxy(ListProxyOf(IdHTTPDownload.Proxy(), DownloadProxyForAll));
    SizeDifferenceReport.Reset();

    UploadActivity.Set(ActivityIndication::Initial);
    UploadActivity.SetShown(!UploadDisabled);
    DownloadActivity.Set(ActivityIndication::Initial);
    DownloadActivity.SetShown(!DownloadDisabled);

    UploadSuspended = false;
    DownloadSuspended = false;

    const LogBounds logBounds = LogBoundsOf(settings.Logs.MaxSizeMB, settings.Logs.Keep);
    BindLog(LogUpload, m_programFolder + kUploadLogFileName, logBounds);
    BindLog(LogDown, m_programFolder + kDownloadLogFileName, logBounds);
    BindLog(LogError, m_programFolder + kErrorLogFileName, logBounds);

    ArchiveFolder = UploadRoot + kArchiveSubFolder + separator;
    VersionCaption = VersionText();

    // Off for the health: switched off, or nothing for its ticks to work on.
    const std::string noFolder(1, separator);
    Health.Start({!UploadDisabled && !UploadMask.empty() && UploadRoot != noFolder, UploadRoot, UploadMask,
        !DownloadDisabled && !DownloadPhp.empty(), DownloadRoot, settings.Monitor.TextfileFolder});

    // Once per start: a folder the service's account cannot enter shows in
    // the event log by name, not only as the failures of its ticks.
    if (m_eventLogReport) {
        for (const std::string& text : FoldersNotEntered(*this))
            m_eventLogReport(text);
    }
    // And the way each download request takes, so that one that fails behind
    // a proxy while another passes it can be told apart; a direction that
    // makes no request has no routes to name.
    if (!DownloadDisabled && !DownloadPhp.empty())
        ReportEvent({platform::EventNumber::DownloadRoutes,
            DownloadRoutesText(IdHTTPDownload.Proxy(), DownloadProxyForAll), "download"});

    // Last: everything the ticks read is in place, and the first tick of each
    // direction comes one interval from now.
    TimerUpload.SetEnabled(!UploadDisabled);
    TimerDownload.SetEnabled(!DownloadDisabled);
}

void TZSRService::ServiceStop()
{
    TimerUpload.SetEnabled(false);
    TimerDownload.SetEnabled(false);
}

}  // namespace zsr
