// The download tick: works through the held file list, confirming every listed
// file that is present and fetching the first missing one (one fetch per tick),
// and loads the list anew at the end of a tick that fetched nothing. Steps go
// to LogDown, errors also to LogError; an error in a fetch or a list load
// pauses the direction.
#include <memory>
#include <string>
#include <vector>

#include "common/http/HttpClient.h"
#include "platform/code_page.h"
#include "platform/held_folder.h"
#include "service/download/FetchToFile.h"
#include "service/download/PlainFileName.h"
#include "service/host/ZSRService.h"
#include "service/logs/LoggedServerText.h"

namespace zsr {

void TZSRService::TimerDownloadTimer()
{
    if (DownloadPhp.empty())
        return;
    if (DownloadSuspended && WholeMinutesBetween(DownloadStamp, m_clock.Now()) > DownloadPauseMinutes)
        DownloadSuspended = false;
    if (DownloadSuspended)
        return;
    // The tick works only through the folder opened here: a link planted
    // later cannot lead its files elsewhere.
    const std::unique_ptr<platform::HeldFolder> folder = HoldDownloadFolder();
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
                RunFetchStep(*folder, entry, name, codePage.FromUtf8(FileListDocument::EntrySize(entry)));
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
        const std::string message = error.what();
        DownloadSuspended = true;
        LogDown.AddEntry("EROARE", " -> Suspend on exception (getFileList) : " + message);
        LogError.AddEntry("getFileList", message);
    }
}

std::unique_ptr<platform::HeldFolder> TZSRService::HoldDownloadFolder()
{
    try {
        return platform::HeldFolder::Open(DownloadRoot);
    } catch (const platform::HeldFolder::Refused& refusal) {
        // Paused like a failed list load, so the entry comes once per pause.
        const std::string message = refusal.what();
        DownloadStamp = m_clock.Now();
        DownloadSuspended = true;
        LogDown.AddEntry("EROARE", " -> Suspend on exception (folder) : " + message);
        LogError.AddEntry("folder", message);
        return nullptr;
    }
}

void TZSRService::RunFetchStep(
    const platform::HeldFolder& folder, const FileEntry& entry, const std::string& name, const std::string& size)
{
    DownloadActivity.Set(ActivityIndication::Busy);
    TimerDownload.SetEnabled(false);
    try {
        LogDown.AddEntry("Incearca", name);
        const std::string url = DownloadPhp + "?getFile=" + http::EncodeQueryValue(name) + "&size=" + http::EncodeQueryValue(size);
        if (FetchToFile(url, folder, name, m_disk) && folder.TypeOf(name) == platform::HeldFolder::EntryType::File) {
            LogDown.AddEntry("Succes", name);
            const std::string answer = IdHTTPDownload.HttpGetText(DownloadPhp + "?confirmFile=" + http::EncodeQueryValue(name));
            if (!answer.empty())
                LogDown.AddEntry("PHPOutput (getFile", LoggedServerText(answer));
            XMLDom.RemoveEntry(entry);
        }
    } catch (const std::exception& error) {
        const std::string message = error.what();
        // A full disk pauses ten whole minutes from now: a fetch tried again
        // at once would fill the disk and empty it again every second.
        if (dynamic_cast<const DiskReserveReached*>(&error))
            DownloadStamp = m_clock.Now();
        DownloadActivity.Set(ActivityIndication::Idle);
        TimerDownload.SetEnabled(true);
        DownloadSuspended = true;
        LogDown.AddEntry("EROARE", " -> Suspend on exception (getFile) : " + message);
        LogError.AddEntry("getFile", message);
        return;
    }
    DownloadActivity.Set(ActivityIndication::Idle);
    TimerDownload.SetEnabled(true);
}

}  // namespace zsr
