// One file fetch of the download cycle: the body of a GET written into a local
// file that only appears under its name once it is whole.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/http/ProxyParams.h"
#include "platform/held_folder.h"
#include "service/health/HealthSnapshot.h"
#include "service/space/DiskReserve.h"

namespace zsr {

// Looks at the whole body's length before the file takes its name; what it
// throws ends the fetch, the file removed, and goes on to the caller.
using WholeBodyCheck = std::function<void(uint64_t length)>;

// Fetches `url` with a fresh fetch client (no redirects; through `proxy` when
// its server is set, as any client's proxy goes) into a new temporary file of
// `folder`, under an unpredictable name, which takes the name `name` only when the whole body has arrived and is on the disk, and
// only when nothing took that name meanwhile (it is never replaced). True on
// success. A failed request (or a failed write), or a name taken meanwhile,
// is swallowed: false, and no file of ours is left behind. Before the request
// goes out it is checked that the file can be made (its length, nothing but a
// plain file under the name, a folder that can be written); that failing, or
// the final rename failing, throws
// zsr::Error("Cannot create file \"<folder><name>\". <system text>").
// No byte is written that would eat into the reserve of the folder's disk (as
// `disk` tells it): the fetch then stops, its file is removed, and it throws
// DiskReserveReached(DiskReserveText("the fetch stopped", ...)). `check`,
// when given, is called once the body is whole and on the disk.
//
// `outcome`, when given, gets the bytes of a fetched file, or what the health
// keeps of a swallowed failure.
struct FetchOutcome {
    uint64_t bytes = 0;
    HealthFailure failure;
};
bool FetchToFile(const std::string& url, const platform::HeldFolder& folder, const std::string& name,
    const DiskSpace& disk = SystemDiskSpace(), const http::ProxyParams& proxy = {}, const WholeBodyCheck& check = {},
    FetchOutcome* outcome = nullptr);

// Unfinished fetches live under names beginning with this; the download cycle
// never takes such a name for a listed file.
extern const char kFetchTemporaryPrefix[];
bool IsFetchTemporaryName(const std::string& name);

// Whether the listed file `name` is still to be fetched: neither a file nor a
// link stands under it (a link counts as present: it is only confirmed, never
// fetched through).
bool WaitsForFetch(const platform::HeldFolder& folder, const std::string& name);

// Removes what fetches cut short by a crash or a kill left in `folder`.
void CleanFetchLeftovers(const platform::HeldFolder& folder);

}  // namespace zsr
