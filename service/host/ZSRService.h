// TZSRService, the service module: the state the two transfer cycles share,
// the start and stop handlers that arm and disarm them, and the two tick
// handlers (upload/UploadCycle.cpp, download/DownloadCycle.cpp).
#pragma once

#include <functional>
#include <string>

#include "common/http/HttpClient.h"
#include "common/settings/Settings.h"
#include "common/time/Clock.h"
#include "platform/event_log.h"
#include "platform/event_loop.h"
#include "service/download/SizeCheck.h"
#include "service/filelist/FileListDocument.h"
#include "service/health/HealthRecorder.h"
#include "service/host/ActivityIndication.h"
#include "service/logs/LogFile.h"
#include "service/space/DiskReserve.h"
#include "service/upload/UploadMemory.h"

namespace zsr {

class TZSRService {
public:
    // `programFolder` ends in a path separator; Options.ini and the logs live there.
    // `disk` tells the free space the fetches and the logs leave their reserve in.
    TZSRService(platform::EventLoop& loop, std::string programFolder, const Clock& clock = SystemClock(),
        const DiskSpace& disk = SystemDiskSpace());
    ~TZSRService();

    // Where ServiceStart reports a settings file it had to ignore and each
    // configured folder it cannot enter (the frame gives the event log);
    // without one the reports are dropped.
    void SetEventLogReport(std::function<void(const std::string&)> report) { m_eventLogReport = std::move(report); }
    // Where the numbered entries of what the directions do go (the frame
    // gives the event log); without one they are dropped. Called on the
    // thread the entry comes from.
    void SetEventReport(std::function<void(const platform::EventEntry&)> report) { m_eventReport = std::move(report); }
    // Writes an entry through the report given, if any.
    void ReportEvent(const platform::EventEntry& entry) const
    {
        if (m_eventReport)
            m_eventReport(entry);
    }

    void ServiceStart();
    void ServiceStop();
    void TimerUploadTimer();
    void TimerDownloadTimer();

    static constexpr int UploadPauseMinutes = 10;
    static constexpr int DownloadPauseMinutes = 10;

    // Members.
    platform::Timer TimerUpload;
    platform::Timer TimerDownload;
    FileListDocument XMLDom;
    LogFile LogUpload;
    LogFile LogDown;
    LogFile LogError;
    http::HttpClient IdHTTPUpload;
    http::HttpClient IdHTTPDownload;
    ActivityIndication UploadActivity;
    ActivityIndication DownloadActivity;
    // What the cycles tell of their health; the frame publishes it.
    HealthRecorder Health;
    std::string VersionCaption;  // the tray menu's version item

    // Service state.
    bool UploadSuspended = false;
    LocalDateTime UploadStamp;
    bool DownloadSuspended = false;
    LocalDateTime DownloadStamp;
    std::string ArchiveFolder;
    std::string HeadquartersId;
    std::string UploadRoot;
    std::string UploadPhp;
    std::string UploadMask;
    int KeepArchivedDays = 0;  // archived files older than this many days go; 0 keeps them
    std::string DownloadRoot;
    std::string DownloadPhp;
    bool DownloadDisabled = false;
    // What a fetched file's length is held against the list's size.
    SizeCheck DownloadCheckSize = SizeCheck::Warn;
    // The list and the fetch go through the download client's proxy too.
    bool DownloadProxyForAll = false;
    // When the size check's warning goes to the event log.
    HourlyReport SizeDifferenceReport;
    bool UploadDisabled = false;

    const Clock& ClockSource() const { return m_clock; }
    const DiskSpace& DiskSource() const { return m_disk; }
    const std::string& ProgramFolder() const { return m_programFolder; }

private:
    std::string m_programFolder;
    const Clock& m_clock;
    const DiskSpace& m_disk;
    std::function<void(const std::string&)> m_eventLogReport;
    std::function<void(const platform::EventEntry&)> m_eventReport;
    UploadMemory m_uploadMemory;
    // The download folder whose leftovers of interrupted fetches were removed.
    std::string m_downloadFolderCleaned;
};

}  // namespace zsr
