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
    return {{service.DownloadSuspended, service.DownloadStamp, TZSRService::DownloadPauseMinutes, service.LogDown, "EROARE",
                service.Health, HealthDirection::Download},
        service.ClockSource()};
}

// Pauses the direction after a failed step: its entry in LogDown and in
// LogError. A failed attempt's pause counts from the last list load.
void SuspendDownload(
    TZSRService& service, const char* step, const std::string& message, PauseFrom from, const HealthFailure& failure)
{
    DownloadPause(service).Begin(std::string(" -> Suspend on exception (") + step + ") : " + message, failure, from);
    service.LogError.AddEntry(step, message);
}

// The local name of a listed file, as the tick tells files apart; nothing
// for a name that is not plain (it could leave the download folder) or that
// looks like our own unfinished fetch.
std::optional<std::string> ListedFileName(const FileEntry& entry, platform::SystemCodePage& codePage)
{
    // The list is Unicode; names are used as 8-bit text.
    std::string name = codePage.FromUtf8(FileListDocument::EntryName(entry));
    if (!IsPlainFileName(name) || IsFetchTemporaryName(name))
        return std::nullopt;
    return name;
}

// The names of the list just loaded, for the count of the download's backlog.
std::vector<std::string> ListedFileNames(const FileListDocument& list)
{
    std::vector<std::string> names;
    platform::SystemCodePage codePage;
    for (const FileEntry& entry : list.FileEntries()) {
        if (std::optional<std::string> name = ListedFileName(entry, codePage))
            names.push_back(std::move(*name));
    }
    return names;
}

// The download folder for this tick; null when there is none to work in, or
// when a link on its way was refused (logged, and the direction paused).
std::unique_ptr<platform::HeldFolder> HoldDownloadFolder(TZSRService& service)
{
    try {
        return platform::HeldFolder::Open(service.DownloadRoot);
    } catch (const platform::HeldFolder::Refused& refusal) {
        // Paused like a failed list load, so the entry comes once per pause.
        SuspendDownload(service, "folder", refusal.what(), PauseFrom::Now, {FailureStep::Folder});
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
    // What fails when an error escapes: the fetch can only fail to make its
    // file, as its failed requests are swallowed.
    FailureStep step = FailureStep::Folder;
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
        FetchOutcome fetched;
        if (FetchToFile(url, folder, name, service.DiskSource(),
                FetchProxyOf(service.IdHTTPDownload.Proxy(), service.DownloadProxyForAll), checkSize, &fetched)
            && folder.TypeOf(name) == platform::HeldFolder::EntryType::File) {
            service.Health.Succeeded(HealthDirection::Download, SuccessKind::Fetch, fetched.bytes, name);
            service.LogDown.AddEntry("Succes", name);
            if (sizeDifference)
                ReportSizeDifference(service, *sizeDifference);
            step = FailureStep::Confirmation;
            const std::string answer =
                service.IdHTTPDownload.HttpGetText(service.DownloadPhp + "?confirmFile=" + http::EncodeQueryValue(name));
            service.Health.Succeeded(HealthDirection::Download, SuccessKind::Confirmation);
            if (!answer.empty())
                service.LogDown.AddEntry("PHPOutput (getFile", LoggedServerText(answer));
            service.XMLDom.RemoveEntry(entry);
        } else {
            // Tried again at the next tick, without a pause: only the health shows it.
            service.Health.Failed(HealthDirection::Download, fetched.failure);
        }
    } catch (const std::exception& error) {
        service.DownloadActivity.Set(ActivityIndication::Idle);
        service.TimerDownload.SetEnabled(true);
        // A full disk or a refused size pauses ten whole minutes from now: a
        // fetch tried again at once would fill the disk and empty it again,
        // or be fetched and refused again, every second.
        const bool diskFull = dynamic_cast<const DiskReserveReached*>(&error) != nullptr;
        const bool sizeRefused = dynamic_cast<const SizeRefused*>(&error) != nullptr;
        HealthFailure failure = FailureOf(step, error);
        if (diskFull)
            failure = {FailureStep::DiskReserve};
        else if (sizeRefused)
            failure = {FailureStep::Size};
        SuspendDownload(service, "getFile", error.what(), diskFull || sizeRefused ? PauseFrom::Now : PauseFrom::FailedAttempt,
            failure);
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
            const std::optional<std::string> listed = ListedFileName(entry, codePage);
            if (!listed)
                continue;
            const std::string& name = *listed;
            if (WaitsForFetch(*folder, name)) {
                RunFetchStep(*this, *folder, entry, name, codePage.FromUtf8(FileListDocument::EntrySize(entry)));
                return;
            }
            // Not caught: a failed confirmation ends the tick, and the next
            // tick sends it again. The health only takes note.
            std::string answer;
            try {
                answer = IdHTTPDownload.HttpGetText(DownloadPhp + "?confirmFile=" + http::EncodeQueryValue(name));
            } catch (const std::exception& error) {
                Health.Failed(HealthDirection::Download, FailureOf(FailureStep::Confirmation, error));
                throw;
            }
            Health.Succeeded(HealthDirection::Download, SuccessKind::Confirmation);
            if (!answer.empty())
                LogDown.AddEntry("PHPOutput (confirmFile)", LoggedServerText(answer));
        }
    }

    DownloadStamp = m_clock.Now();
    try {
        XMLDom.LoadFileList(DownloadPhp + "?getFileList=1");
    } catch (const std::exception& error) {
        SuspendDownload(*this, "getFileList", error.what(), PauseFrom::FailedAttempt,
            {FailureStep::List, XMLDom.AnswerStatus()});
        return;
    }
    Health.SetListedNames(ListedFileNames(XMLDom));
    Health.Succeeded(HealthDirection::Download, SuccessKind::List);
}

}  // namespace zsr
