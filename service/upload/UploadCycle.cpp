// Placeholder until the upload cycle lands.
#include "service/host/ZSRService.h"

namespace zsr {

void TZSRService::TimerUploadTimer() {}

}  // namespace zsr
