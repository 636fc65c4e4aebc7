// See PlainFileName.h.
#include "service/download/PlainFileName.h"

namespace zsr {

namespace {

bool HasControlCharacter(const std::string& name)
{
    for (const char c : name) {
        // Where char is signed, bytes from 0x80 up would be negative; unsigned, they compare as
        // 128 to 255 and pass as ordinary text.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 0x01 && byte <= 0x1F) || byte == 0x7F)
            return true;
    }
    return false;
}

}  // namespace

bool IsPlainFileName(const std::string& name)
{
    // Refusing ":" also keeps out drive prefixes such as "C:x".
    return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string::npos
        && !HasControlCharacter(name);
}

}  // namespace zsr
