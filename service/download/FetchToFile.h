// One file fetch of the download cycle: the body of a GET written into a local
// file that only appears under its name once it is whole.
#pragma once

#include <string>

#include "service/space/DiskReserve.h"

namespace zsr {

// Fetches `url` with a fresh fetch client (no proxy, no redirects) into a new
// temporary file beside `path`, under an unpredictable name, which takes the
// name `path` only when the whole body has arrived and is on the disk. True on
// success. A failed request (or a failed write) is swallowed: false, and no
// file is left behind. Before the request goes out it is checked that `path`
// can be made (its length, nothing but a plain file under it, a folder that
// can be written); that failing, or the final rename failing, throws
// zsr::Error("Cannot create file \"<path>\". <system text>").
// No byte is written that would eat into the reserve of the disk `path` is
// on (as `disk` tells it): the fetch then stops, its file is removed, and it
// throws DiskReserveReached(DiskReserveText("the fetch stopped", ...)).
bool FetchToFile(const std::string& url, const std::string& path, const DiskSpace& disk = SystemDiskSpace());

// Unfinished fetches live under names beginning with this; the download cycle
// never takes such a name for a listed file.
extern const char kFetchTemporaryPrefix[];
bool IsFetchTemporaryName(const std::string& name);

// Removes what fetches cut short by a crash or a kill left in `folder` (ending
// in a path separator).
void CleanFetchLeftovers(const std::string& folder);

}  // namespace zsr
