// See PlainFileName.h.
#include "service/download/PlainFileName.h"

namespace zsr {

bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string::npos;
}

}  // namespace zsr
