// Three bytes become four characters; a short last group is padded with "=".
#include "common/http/Base64.h"

namespace zsr::http {

// Packs three bytes at a time into a 24-bit number and looks up its four 6-bit parts, highest
// first; empty input gives an empty string.
std::string Base64Encode(std::string_view bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string result;
    result.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The casts keep bytes from 0x80 up from being sign-extended over the rest of the group.
        const unsigned group = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8
            | static_cast<unsigned char>(bytes[i + 2]);
        result += alphabet[(group >> 18) & 63];
        result += alphabet[(group >> 12) & 63];
        result += alphabet[(group >> 6) & 63];
        result += alphabet[group & 63];
    }
    const size_t left = bytes.size() - i;
    if (left > 0) {
        // The missing low bytes count as zero bits: "M" becomes "TQ==" and "Ma" becomes "TWE=".
        unsigned group = static_cast<unsigned char>(bytes[i]) << 16;
        if (left == 2)
            group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        result += alphabet[(group >> 18) & 63];
        result += alphabet[(group >> 12) & 63];
        result += left == 2 ? alphabet[(group >> 6) & 63] : '=';
        result += '=';
    }
    return result;
}

}  // namespace zsr::http
