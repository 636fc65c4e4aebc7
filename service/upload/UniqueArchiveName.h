// The archive folder's naming: a posted file gets a name no archived file has,
// short enough for the file system.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "base/LocalDateTime.h"

namespace zsr {

// The archive: the sub-folder of the upload folder that posted files move into.
inline constexpr char kArchiveSubFolder[] = "UsedFiles";
// Every archive name begins with the date of its post, "yyyymmdd".
inline constexpr size_t kArchiveDateLength = 8;

// `name`, or `name` with "(n)" put before its extension (n = 2, 3, ...), the
// first that no entry of `folder` (ending in a path separator) has yet.
// Each candidate is made to fit the file system's limits on one name and on
// the path `folder` + candidate: the part before the extension is shortened by
// whole characters (never below the date that begins every archive name), then
// the extension. Throws zsr::Error when even that does not fit.
std::string UniqueArchiveName(const std::string& folder, const std::string& name);
// The same, where `taken` tells which names of the folder are in use.
std::string UniqueArchiveName(
    const std::string& folder, const std::string& name, const std::function<bool(const std::string&)>& taken);

// The archive name of a file posted at `date`: "yyyymmdd" followed by the name.
std::string DatedArchiveName(const LocalDateTime& date, const std::string& name);

}  // namespace zsr
