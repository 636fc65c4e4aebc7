// The download tick: works through the held file list, confirming every listed
// file that is present and fetching the first missing one (one fetch per tick),
// and loads the list anew at the end of a tick that fetched nothing. Steps go
// to LogDown, errors also to LogError; an error in a fetch or a list load
// pauses the direction. A fetched file's length is held against the list's
// size as the settings say: a difference is reported, or refused as a failed
// fetch.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/http/HttpClient.h"
#include "platform/code_page.h"
#include "platform/held_folder.h"
#include "service/download/DownloadRoutes.h"
#include "service/download/FetchToFile.h"
#include "service/download/PlainFileName.h"
#include "service/download/SizeCheck.h"
#include "service/host/DirectionPause.h"
#include "service/host/ZSRService.h"
#include "service/logs/LoggedServerText.h"

namespace zsr {

namespace {

DirectionPause DownloadPause(TZSRService& service)
{
    return {{service.DownloadSuspended, service.DownloadStamp, TZSRService::DownloadPauseMinutes, service.LogDown, "EROARE"},
        service.ClockSource()};
}

// Pauses the direction after a failed step: its entry in LogDown and in
// LogError. A failed attempt's pause counts from the last list load.
void SuspendDownload(TZSRService& service, const char* step, const std::string& message, PauseFrom from)
{
    DownloadPause(service).Begin(std::string(" -> Suspend on exception (") + step + ") : " + message, from);
    service.LogError.AddEntry(step, message);
}

// The download folder for this tick; null when there is none to work in, or
// when a link on its way was refused (logged, and the direction paused).
std::unique_ptr<platform::HeldFolder> HoldDownloadFolder(TZSRService& service)
{
    try {
        return platform::HeldFolder::Open(service.DownloadRoot);
    } catch (const platform::HeldFolder::Refused& refusal) {
        // Paused like a failed list load, so the entry comes once per pause.
        SuspendDownload(service, "folder", refusal.what(), PauseFrom::Now);
        return nullptr;
    }
}

// A kept file whose length differs from the list's: Error.log always, the
// event log at most once an hour.
void ReportSizeDifference(TZSRService& service, const std::string& text)
{
    service.LogError.AddEntry("size", text);
    if (service.SizeDifferenceReport.Due(service.ClockSource().Now()))
        service.ReportEvent({platform::EventNumber::SizeDiffers, text, "download"});
}

// Fetches one missing listed file, confirms it and takes it off the list;
// a failure pauses the direction.
void RunFetchStep(TZSRService& service, const platform::HeldFolder& folder, const FileEntry& entry,
    const std::string& name, const std::string& size)
{
    service.DownloadActivity.Set(ActivityIndication::Busy);
    service.TimerDownload.SetEnabled(false);
    try {
        service.LogDown.AddEntry("Incearca", name);
        const std::string url = service.DownloadPhp + "?getFile=" + http::EncodeQueryValue(name) + "&size=" + http::EncodeQueryValue(size);
        // A size text that is no byte count is not checked.
        const std::optional<uint64_t> listed =
            service.DownloadCheckSize == SizeCheck::None ? std::nullopt : ListedByteCount(size);
        std::optional<std::string> sizeDifference;
        const auto checkSize = [&](uint64_t fetched) {
            if (!listed || fetched == *listed)
                return;
            sizeDifference = SizeCheckText(name, fetched, *listed);
            if (service.DownloadCheckSize == SizeCheck::Refuse)
                throw SizeRefused(*sizeDifference);
        };
        if (FetchToFile(url, folder, name, service.DiskSource(),
                FetchProxyOf(service.IdHTTPDownload.Proxy(), service.DownloadProxyForAll), checkSize)
            && folder.TypeOf(name) == platform::HeldFolder::EntryType::File) {
            service.LogDown.AddEntry("Succes", name);
            if (sizeDifference)
                ReportSizeDifference(service, *sizeDifference);
            const std::string answer =
                service.IdHTTPDownload.HttpGetText(service.DownloadPhp + "?confirmFile=" + http::EncodeQueryValue(name));
            if (!answer.empty())
                service.LogDown.AddEntry("PHPOutput (getFile", LoggedServerText(answer));
            service.XMLDom.RemoveEntry(entry);
        }
    } catch (const std::exception& error) {
        service.DownloadActivity.Set(ActivityIndication::Idle);
        service.TimerDownload.SetEnabled(true);
        // A full disk or a refused size pauses ten whole minutes from now: a
        // fetch tried again at once would fill the disk and empty it again,
        // or be fetched and refused again, every second.
        const bool diskFull = dynamic_cast<const DiskReserveReached*>(&error) != nullptr;
        // health: a refused size is a failure of the "size" step.
        const bool sizeRefused = dynamic_cast<const SizeRefused*>(&error) != nullptr;
        SuspendDownload(service, "getFile", error.what(), diskFull || sizeRefused ? PauseFrom::Now : PauseFrom::FailedAttempt);
        return;
    }
    service.DownloadActivity.Set(ActivityIndication::Idle);
    service.TimerDownload.SetEnabled(true);
}

}  // namespace

void TZSRService::TimerDownloadTimer()
{
    if (DownloadPhp.empty())
        return;
    if (DownloadPause(*this).Holds())
        return;
    // The tick works only through the folder opened here: a link planted
    // later cannot lead its files elsewhere.
    const std::unique_ptr<platform::HeldFolder> folder = HoldDownloadFolder(*this);
    if (!folder)
        return;
    // Leftovers of fetches cut short by a crash go at the first working tick.
    if (m_downloadFolderCleaned != DownloadRoot) {
        CleanFetchLeftovers(*folder);
        m_downloadFolderCleaned = DownloadRoot;
    }

    if (XMLDom.HasFileList()) {
        // A snapshot: entries removed below stay readable through it.
        const FileEntryList entries = XMLDom.FileEntries();
        // The list is Unicode; names and sizes are used as 8-bit text.
        platform::SystemCodePage codePage;
        for (const FileEntry& entry : entries) {
            const std::string name = codePage.FromUtf8(FileListDocument::EntryName(entry));
            // A name that is not plain could leave the download folder; one that
            // looks like our own unfinished fetch is never taken for a listed file.
            if (!IsPlainFileName(name) || IsFetchTemporaryName(name))
                continue;
            // A link under the name counts as present: it is only confirmed,
            // never fetched through.
            const auto type = folder->TypeOf(name);
            if (type != platform::HeldFolder::EntryType::File && type != platform::HeldFolder::EntryType::Link) {
                RunFetchStep(*this, *folder, entry, name, codePage.FromUtf8(FileListDocument::EntrySize(entry)));
                return;
            }
            // Not caught: a failed confirmation ends the tick, and the next
            // tick sends it again.
            const std::string answer = IdHTTPDownload.HttpGetText(DownloadPhp + "?confirmFile=" + http::EncodeQueryValue(name));
            if (!answer.empty())
                LogDown.AddEntry("PHPOutput (confirmFile)", LoggedServerText(answer));
        }
    }

    DownloadStamp = m_clock.Now();
    try {
        XMLDom.LoadFileList(DownloadPhp + "?getFileList=1");
    } catch (const std::exception& error) {
        SuspendDownload(*this, "getFileList", error.what(), PauseFrom::FailedAttempt);
    }
}

}  // namespace zsr
