// See ListText.h.
#include "service/download/ListText.h"

namespace zsr {

// Until the system code page conversion lands, the text goes through as
// UTF-8, which is the system's 8-bit text on Linux.
std::string ListTextToSystem(const std::string& utf8)
{
    return utf8;
}

}  // namespace zsr
