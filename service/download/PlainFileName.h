// Which listed names the download cycle may turn into local paths.
#pragma once

#include <string>

namespace zsr {

// Not empty, not "." or "..", and no "\", "/" or ":": the name stays inside the
// download folder.
bool IsPlainFileName(const std::string& name);

}  // namespace zsr
