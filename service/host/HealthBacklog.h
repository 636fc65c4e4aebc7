// The backlog as the health counts it, once a minute on the publisher's
// thread, also while a direction is paused (when it matters most). The ticks
// cannot give it: their scan stops at three names, and a paused tick scans
// nothing.
#pragma once

#include <string>
#include <vector>

#include "service/health/HealthPublisher.h"

namespace zsr {

// Upload: the files of the upload folder that the tick's scan takes (the
// mask; hidden entries, folders and links passed over), none of them opened,
// with no limit. Download: the listed names whose file the tick would fetch
// (neither a file nor a link stands under the name). A direction that is off,
// or whose folder cannot be held, is not counted.
BacklogNames CountBacklog(const HealthPlaces& places, const std::vector<std::string>& listed);

}  // namespace zsr
