// The upload folder scan: which files of the folder a tick takes.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/held_folder.h"

namespace zsr {

// Adds to `list` the names of the files of `folder` (ending in a path
// separator) that match `mask`, in the order the folder search returns them,
// at most `limit` of them (0: no limit). Hidden entries and folders are passed
// over, and so are links (the folder is others' to write; a link could lead
// anywhere); the search does not recurse. A lone separator as folder (no folder
// configured) finds nothing. Names for which `passOver` is true are not taken
// and do not count toward the limit.
void ListUploadFiles(std::vector<std::string>& list, const platform::HeldFolder& folder, const std::string& mask,
    size_t limit, const std::function<bool(const std::string&)>& passOver = {});
// The same for the folder at `folder`, opened as a tick opens it; nothing when
// it cannot be.
void ListUploadFiles(std::vector<std::string>& list, const std::string& folder, const std::string& mask, size_t limit,
    const std::function<bool(const std::string&)>& passOver = {});

}  // namespace zsr
