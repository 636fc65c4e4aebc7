// The configured folders that the service process cannot enter. The service
// may run as an account of its own, and an administrator may point a
// direction at a folder that account has no right to; an upgrade may also
// take a right away. Each start names every such folder once, in the event
// log, so it does not go unseen until a tick's failure.
#pragma once

#include <string>
#include <vector>

namespace zsr {

class TZSRService;

// The event-log texts, one per folder of a switched-on direction that cannot be
// entered: the upload folder (and its archive, when that exists), the
// download folder. A direction that has nothing configured to work on is not
// asked about.
std::vector<std::string> FoldersNotEntered(const TZSRService& service);

}  // namespace zsr
