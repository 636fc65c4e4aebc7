// The upload folder scan: which files of the folder a tick takes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zsr {

// Adds to `list` the names of the files of `folder` (ending in a path
// separator) that match `mask`, in the order the folder search returns them,
// at most `limit` of them (0: no limit). Hidden entries and folders are passed
// over; the search does not recurse. A lone separator as folder (no folder
// configured) finds nothing.
void ListUploadFiles(std::vector<std::string>& list, const std::string& folder, const std::string& mask, size_t limit);

}  // namespace zsr
