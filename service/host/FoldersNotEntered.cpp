// The folder check of a start: each folder of a switched-on direction asked
// once, as the ticks will use it.
#include "service/host/FoldersNotEntered.h"

#include "platform/file_system.h"
#include "platform/paths.h"
#include "service/host/ZSRService.h"

namespace zsr {
namespace {

std::string NotEnteredText(const std::string& folder, const std::string& role, const std::string& reason)
{
    return "The folder \"" + folder + "\" of the " + role + " cannot be entered: " + reason;
}

}  // namespace

std::vector<std::string> FoldersNotEntered(const TZSRService& service)
{
    std::vector<std::string> texts;
    std::string reason;
    // As the upload tick: a lone separator or an empty mask is nothing to post.
    const bool uploads = !service.UploadDisabled && !service.UploadMask.empty()
        && service.UploadRoot != std::string(1, platform::kPathSeparator);
    if (uploads) {
        if (!platform::CanEnterFolder(service.UploadRoot, reason))
            texts.push_back(NotEnteredText(service.UploadRoot, "upload", reason));
        // A missing archive is made by the first post; anything else under its
        // name (asked without the trailing separator, which only a folder takes) is asked about.
        else if (platform::EntryExists(service.ArchiveFolder.substr(0, service.ArchiveFolder.size() - 1))
            && !platform::CanEnterFolder(service.ArchiveFolder, reason))
            texts.push_back(NotEnteredText(service.ArchiveFolder, "upload archive", reason));
    }
    // As the download tick: without a script address it does nothing.
    if (!service.DownloadDisabled && !service.DownloadPhp.empty() && !platform::CanEnterFolder(service.DownloadRoot, reason))
        texts.push_back(NotEnteredText(service.DownloadRoot, "download", reason));
    return texts;
}

}  // namespace zsr
