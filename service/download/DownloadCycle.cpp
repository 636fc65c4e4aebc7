// Placeholder until the download cycle lands.
#include "service/host/ZSRService.h"

namespace zsr {

void TZSRService::TimerDownloadTimer() {}
void TZSRService::RunFetchStep(const FileEntry&, const std::string&, const std::string&) {}

}  // namespace zsr
