// The archive folder's naming: a posted file gets a name no archived file has.
#pragma once

#include <string>

#include "common/time/LocalDateTime.h"

namespace zsr {

// `name`, or `name` with "(n)" put before its extension (n = 2, 3, ...), the
// first that no entry of `folder` (ending in a path separator) has yet.
std::string UniqueArchiveName(const std::string& folder, const std::string& name);

// The archive name of a file posted at `date`: "yyyymmdd" followed by the name.
std::string DatedArchiveName(const LocalDateTime& date, const std::string& name);

}  // namespace zsr
