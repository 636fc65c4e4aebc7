// The upload tick: posts up to three files of the upload folder to the upload
// script, archives each posted file under a dated unique name in UsedFiles,
// logs every step to LogUpload, and pauses the direction after a failed post.
#include <string>
#include <vector>

#include "common/http/HttpErrors.h"
#include "common/text/Text.h"
#include "platform/file_system.h"
#include "service/host/ZSRService.h"
#include "service/upload/ListUploadFiles.h"
#include "service/upload/UniqueArchiveName.h"
#include "service/upload/UploadForm.h"

namespace zsr {

namespace {

constexpr size_t kFilesPerTick = 3;

struct UploadOutcome {
    bool failed = false;    // the post failed, or an unexpected error escaped it
    bool attached = false;  // the file's content went into the form
    std::string answer;     // the script's answer text
    std::string errorText;  // the message of an unexpected error
};

// Builds and posts the form of one file (steps 2 to 6 of a file).
UploadOutcome PostOneFile(TZSRService& service, const std::string& name)
{
    UploadOutcome outcome;
    try {
        UploadForm form(service.ClockSource());
        try {
            form.AddFilePart("AIRFile", TrimBlanksAndControls(service.UploadRoot + name), "");
            outcome.attached = true;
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
            // A refused certificate has no status line to tell it; its reason goes into the pause entry.
            if (dynamic_cast<const http::TlsError*>(&error))
                outcome.errorText = error.what();
        }
    } catch (const std::exception& error) {
        outcome.failed = true;
        outcome.errorText = error.what();
    }
    return outcome;  // the form is freed here, which closes the file
}

// One file, from "Incearca" to the archive; false when the loop must stop.
bool UploadOneFile(TZSRService& service, const std::string& name)
{
    service.LogUpload.AddEntry("Incearca", name);
    service.UploadStamp = service.ClockSource().Now();

    const UploadOutcome outcome = PostOneFile(service, name);

    // A file that could not be attached was not sent: it stays in the upload
    // folder for a later tick instead of being archived unsent (on Windows the
    // move fails anyway while a writer holds the file).
    if (!outcome.failed && outcome.attached) {
        const std::string archived = UniqueArchiveName(
            service.ArchiveFolder, DatedArchiveName(service.ClockSource().Now(), name));
        platform::MoveFileTo(service.UploadRoot + name, service.ArchiveFolder + archived);
    }
    if (!outcome.failed)
        service.LogUpload.AddEntry("Succes", name);
    if (!outcome.answer.empty())
        service.LogUpload.AddEntry("PHP Output", outcome.answer);
    if (outcome.failed) {
        service.UploadSuspended = true;
        service.LogUpload.AddEntry("Error", "Suspend on exception ... [ " + outcome.errorText + " ] " + outcome.answer);
        return false;
    }
    return true;
}

}  // namespace

void TZSRService::TimerUploadTimer()
{
    if (!platform::FolderExists(UploadRoot) || UploadMask.empty())
        return;
    if (UploadSuspended && WholeMinutesBetween(UploadStamp, m_clock.Now()) > UploadPauseMinutes)
        UploadSuspended = false;
    if (UploadSuspended)
        return;

    std::vector<std::string> names;
    ListUploadFiles(names, UploadRoot, UploadMask, kFilesPerTick);
    if (names.empty())
        return;
    if (!platform::FolderExists(ArchiveFolder))
        platform::CreateFolderWithParents(ArchiveFolder);

    UploadActivity.Set(ActivityIndication::Busy);
    for (const std::string& name : names) {
        try {
            if (!UploadOneFile(*this, name))
                break;
        } catch (const std::exception&) {
            // One file's trouble (a log that cannot be written...) is not the next file's.
        }
        if (UploadSuspended)
            break;
    }
    UploadActivity.Set(ActivityIndication::Idle);
}

}  // namespace zsr
