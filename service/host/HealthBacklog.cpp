/*
 * Looks into the folders for the names that still wait in each direction. An empty list means the
 * folder was read and nothing waits; no list means nothing could be learned, because the direction
 * is off or its folder could not be held or read. The two must stay apart, or a folder out of
 * reach would pass for an empty backlog.
 */
#include "service/host/HealthBacklog.h"

#include <memory>

#include "platform/held_folder.h"
#include "service/download/FetchToFile.h"
#include "service/upload/ListUploadFiles.h"

namespace zsr {
namespace {

// The folder held as a tick holds it; null when it cannot be.
std::unique_ptr<platform::HeldFolder> Hold(const std::string& path)
{
    try {
        return platform::HeldFolder::Open(path);
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::optional<std::vector<std::string>> UploadWaiting(const HealthPlaces& places)
{
    const std::unique_ptr<platform::HeldFolder> folder = places.UploadOn ? Hold(places.UploadRoot) : nullptr;
    if (!folder)
        return std::nullopt;
    std::vector<std::string> names;
    ListUploadFiles(names, *folder, places.UploadMask, 0);
    return names;
}

std::optional<std::vector<std::string>> DownloadWaiting(
    const HealthPlaces& places, const std::vector<std::string>& listed)
{
    const std::unique_ptr<platform::HeldFolder> folder = places.DownloadOn ? Hold(places.DownloadRoot) : nullptr;
    if (!folder)
        return std::nullopt;
    std::vector<std::string> names;
    // The names keep the order of the list, and one listed twice is kept twice.
    for (const std::string& name : listed) {
        if (WaitsForFetch(*folder, name))
            names.push_back(name);
    }
    return names;
}

}  // namespace

BacklogNames CountBacklog(const HealthPlaces& places, const std::vector<std::string>& listed)
{
    BacklogNames names;
    // A folder that fails while it is read leaves the last count standing.
    try {
        names.Upload = UploadWaiting(places);
    } catch (const std::exception&) {
    }
    // A try of its own, so a failing upload folder does not cost the download its count.
    try {
        names.Download = DownloadWaiting(places, listed);
    } catch (const std::exception&) {
    }
    return names;
}

}  // namespace zsr
