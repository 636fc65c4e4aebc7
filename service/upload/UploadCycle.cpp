// The upload tick: posts up to three files of the upload folder to the upload
// script, archives each posted file under a dated unique name in UsedFiles,
// logs every step to LogUpload, and pauses the direction after a failed post.
// The archive is checked before anything is posted, and held (never through a
// link) until the tick ends, so a posted file is never posted again.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/http/HttpErrors.h"
#include "base/Text.h"
#include "platform/held_folder.h"
#include "platform/held_sub_folder.h"
#include "platform/paths.h"
#include "service/host/DirectionPause.h"
#include "service/host/ZSRService.h"
#include "service/logs/LoggedServerText.h"
#include "service/upload/ArchiveRetention.h"
#include "service/upload/ListUploadFiles.h"
#include "service/upload/UniqueArchiveName.h"
#include "service/upload/UploadForm.h"

namespace zsr {

namespace {

constexpr size_t kFilesPerTick = 3;

DirectionPause UploadPause(TZSRService& service)
{
    return {{service.UploadSuspended, service.UploadStamp, TZSRService::UploadPauseMinutes, service.LogUpload, "Error",
                service.Health, HealthDirection::Upload},
        service.ClockSource()};
}

struct UploadOutcome {
    bool failed = false;    // the post failed, or an unexpected error escaped it
    bool attached = false;  // the file's content went into the form
    std::string answer;     // the script's answer text
    std::string errorText;  // the message of an unexpected error
    HealthFailure failure;  // what the health keeps of a failure
    uint64_t bytes = 0;     // of the attached file
};

// Builds and posts the form of one file: the file part, the identifier, the
// post; an unattached file still goes out as an empty post.
UploadOutcome PostOneFile(TZSRService& service, const platform::HeldFolder& folder, const std::string& name)
{
    UploadOutcome outcome;
    try {
        UploadForm form(service.ClockSource());
        try {
            form.AddFilePart("AIRFile", folder, TrimBlanksAndControls(service.UploadRoot + name), "");
            outcome.attached = true;
            outcome.bytes = form.FileBytes();
        } catch (const std::exception&) {
            service.LogUpload.AddEntry("Error", "Eroare la atasarea fisierului !");
        }
        try {
            form.AddValuePart("idHeadquarters", service.HeadquartersId);
        } catch (const std::exception&) {
            service.LogUpload.AddEntry("Error", "Eroare la atasarea campurilor suplimentare !");
        }
        try {
            service.IdHTTPUpload.HttpPostForm(service.UploadPhp, form, outcome.answer);
        } catch (const std::exception& error) {
            service.LogUpload.AddEntry("Error",
                "Eroare la uploadare : [" + std::to_string(service.IdHTTPUpload.AnswerCode()) + "] "
                    + service.IdHTTPUpload.AnswerLine());
            outcome.failed = true;
            outcome.failure = FailureOf(FailureStep::Post, error);
            // A refused certificate has no status line to tell it; its reason goes into the pause entry.
            if (dynamic_cast<const http::TlsError*>(&error))
                outcome.errorText = error.what();
        }
    } catch (const std::exception& error) {
        outcome.failed = true;
        outcome.errorText = error.what();
        outcome.failure = FailureOf(FailureStep::Post, error);
    }
    return outcome;  // the form is freed here, which closes the file
}

// One upload tick's work, with the archive held for the whole tick.
class UploadTick {
public:
    UploadTick(TZSRService& service, UploadMemory& memory, const platform::HeldFolder& folder)
        : m_service(service), m_memory(memory), m_folder(folder)
    {
    }

    // Holds UsedFiles, creating it when missing; false (logged, paused) when
    // it is not a real folder that can be written.
    bool HoldArchive()
    {
        try {
            m_archive = std::make_unique<platform::HeldSubFolder>(m_folder, kArchiveSubFolder);
            return true;
        } catch (const std::exception& error) {
            ArchiveFailed(error.what(), PauseFrom::Now);
            return false;
        }
    }

    // One file, from "Incearca" to the archive; false when the loop must stop.
    bool UploadOneFile(const std::string& name)
    {
        if (m_memory.postedNotArchived.count(name) != 0)
            return ArchivePosted(name);
        // The name it will get must fit before the file goes out.
        try {
            ArchiveName(name);
        } catch (const std::exception& error) {
            ArchiveFailed(error.what(), PauseFrom::Now);
            return false;
        }

        m_service.LogUpload.AddEntry("Incearca", name);
        m_service.UploadStamp = m_service.ClockSource().Now();
        const UploadOutcome outcome = PostOneFile(m_service, m_folder, name);

        // A file that could not be attached was not sent: it is neither
        // archived nor reported as sent, and waits out the pause time so it
        // does not hold up the files behind it.
        const bool sent = !outcome.failed && outcome.attached;
        if (!outcome.failed && !outcome.attached)
            m_memory.unattachedSince[name] = m_service.ClockSource().Now();
        std::optional<std::string> archiveError;
        if (sent) {
            m_memory.postedNotArchived.insert(name);
            archiveError = MoveToArchive(name);
            m_service.Health.Succeeded(HealthDirection::Upload, SuccessKind::Post, outcome.bytes, name);
        } else if (!outcome.failed) {
            m_service.Health.Contacted(HealthDirection::Upload);
        }
        if (sent)
            m_service.LogUpload.AddEntry("Succes", name);
        if (!outcome.answer.empty())
            m_service.LogUpload.AddEntry("PHP Output", LoggedServerText(outcome.answer));
        if (outcome.failed) {
            UploadPause(m_service).Begin("Suspend on exception ... [ " + outcome.errorText + " ] ", outcome.failure,
                PauseFrom::FailedAttempt, LoggedServerText(outcome.answer));
            return false;
        }
        if (archiveError) {
            ArchiveFailed(*archiveError, PauseFrom::FailedAttempt);
            return false;
        }
        return true;
    }

private:
    std::string ArchiveName(const std::string& name) const
    {
        const std::string dated = DatedArchiveName(m_service.ClockSource().Now(), name);
        return UniqueArchiveName(m_service.ArchiveFolder, dated,
            [this](const std::string& candidate) { return m_archive->Contains(candidate); });
    }

    // The error text when the move failed; a file that was moved, or that is
    // no longer there to move, is forgotten.
    std::optional<std::string> MoveToArchive(const std::string& name)
    {
        try {
            m_archive->MoveIn(name, ArchiveName(name));
        } catch (const std::exception& error) {
            if (m_folder.TypeOf(name) != platform::HeldFolder::EntryType::Missing)
                return std::string(error.what());
        }
        m_memory.postedNotArchived.erase(name);
        return std::nullopt;
    }

    // A file posted earlier whose move failed: only the move is tried again.
    bool ArchivePosted(const std::string& name)
    {
        if (const std::optional<std::string> error = MoveToArchive(name)) {
            ArchiveFailed(*error, PauseFrom::Now);
            return false;
        }
        return true;
    }

    void ArchiveFailed(const std::string& reason, PauseFrom from)
    {
        UploadPause(m_service).Begin("Eroare la arhivarea fisierului : " + reason, {FailureStep::Folder}, from);
    }

    TZSRService& m_service;
    UploadMemory& m_memory;
    const platform::HeldFolder& m_folder;
    std::unique_ptr<platform::HeldSubFolder> m_archive;
};

// The upload folder for this tick; null when there is none to work in, or
// when a link on its way was refused (logged, and the direction paused).
std::unique_ptr<platform::HeldFolder> HoldUploadFolder(TZSRService& service)
{
    try {
        return platform::HeldFolder::Open(service.UploadRoot);
    } catch (const platform::HeldFolder::Refused& refusal) {
        // Paused like a failed post, so the entry comes once per pause.
        UploadPause(service).Begin(
            std::string("Eroare la deschiderea folderului : ") + refusal.what(), {FailureStep::Folder}, PauseFrom::Now);
        return nullptr;
    }
}

}  // namespace

void TZSRService::TimerUploadTimer()
{
    // A lone separator is no folder configured: nothing to post.
    if (UploadMask.empty() || UploadRoot == std::string(1, platform::kPathSeparator))
        return;
    if (UploadPause(*this).Holds())
        return;
    // The tick works only through the folder opened here: a link planted
    // later cannot lead its files elsewhere.
    const std::unique_ptr<platform::HeldFolder> folder = HoldUploadFolder(*this);
    if (!folder)
        return;
    LookAtArchive(*this, m_uploadMemory, *folder);

    // Files that could not be attached wait out the pause time. A posted file
    // that is gone is forgotten, so a new file of its name is posted.
    const LocalDateTime now = m_clock.Now();
    std::erase_if(m_uploadMemory.unattachedSince,
        [&](const auto& entry) { return WholeMinutesBetween(entry.second, now) > UploadPauseMinutes; });
    std::erase_if(m_uploadMemory.postedNotArchived,
        [&](const std::string& name) { return folder->TypeOf(name) == platform::HeldFolder::EntryType::Missing; });
    std::vector<std::string> names;
    ListUploadFiles(names, *folder, UploadMask, kFilesPerTick,
        [this](const std::string& name) { return m_uploadMemory.unattachedSince.count(name) != 0; });
    if (names.empty())
        return;

    UploadTick tick(*this, m_uploadMemory, *folder);
    UploadActivity.Set(ActivityIndication::Busy);
    if (tick.HoldArchive()) {
        for (const std::string& name : names) {
            try {
                if (!tick.UploadOneFile(name))
                    break;
            } catch (const std::exception&) {
                // One file's trouble (a log that cannot be written...) is not the next file's.
            }
            if (UploadSuspended)
                break;
        }
    }
    UploadActivity.Set(ActivityIndication::Idle);
}

}  // namespace zsr
