// The upload folder scan over the platform's folder search.
#include "service/upload/ListUploadFiles.h"

#include "platform/folder_search.h"
#include "platform/paths.h"

namespace zsr {

void ListUploadFiles(std::vector<std::string>& list, const platform::HeldFolder& folder, const std::string& mask,
    size_t limit, const std::function<bool(const std::string&)>& passOver)
{
    platform::FolderSearch search(folder, mask);
    size_t taken = 0;
    std::string name;
    // Stops reading the folder as soon as the limit is reached.
    while ((limit == 0 || taken < limit) && search.Next(name)) {
        if (name == "." || name == ".." || (passOver && passOver(name)))
            continue;
        list.push_back(name);
        ++taken;
    }
}

void ListUploadFiles(std::vector<std::string>& list, const std::string& folder, const std::string& mask, size_t limit,
    const std::function<bool(const std::string&)>& passOver)
{
    if (folder == std::string(1, platform::kPathSeparator))
        return;
    if (const std::unique_ptr<platform::HeldFolder> held = platform::HeldFolder::Open(folder))
        ListUploadFiles(list, *held, mask, limit, passOver);
}

}  // namespace zsr
