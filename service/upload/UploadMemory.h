// What the upload cycle remembers about single files while the service runs:
// files whose post succeeded but whose move into the archive did not (only the
// move is tried again, the file is never posted twice), and files that could
// not be attached (passed over for the direction's pause time); and when the
// archive was last looked at for files kept long enough.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "base/LocalDateTime.h"

namespace zsr {

struct UploadMemory {
    std::set<std::string> postedNotArchived;
    std::map<std::string, LocalDateTime> unattachedSince;
    std::optional<LocalDateTime> archiveLooked;
};

}  // namespace zsr
