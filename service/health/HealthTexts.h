// The words the health is told in, to operators: the /status lines, the
// status line systemd shows and the numbered entries say a failure alike.
#pragma once

#include <string>

#include "service/health/HealthSnapshot.h"

namespace zsr {

// "a failed post (HTTP 500)", "a failed list (socket error 10061)", "a folder
// error", "the disk reserve"...; what a failure of no step says: "a failure".
std::string FailurePhrase(const HealthFailure& failure);

// "upload", "download" with its article and capital as a sentence begins:
// "The upload", "The download".
std::string TheDirection(HealthDirection direction);

}  // namespace zsr
