// UTF-8 decoding with every malformed form refused, and the input transcoders.
#include "service/filelist/xml/Utf8.h"

namespace zsr::xml {

// Turns UTF-8 bytes into code points and back, and rewrites UTF-16 and ISO-8859-1 input as UTF-8.
// The decoder takes the length from the lead byte, gathers six bits from each byte after it, and
// moves p once the whole sequence has passed, so a caller can report a fault at the unmoved
// position. Both transcoders pass code points to AppendUtf8, which checks no range itself;
// Utf16ToUtf8 therefore pairs or refuses surrogates first. Output is appended, and after a failure
// it still holds what came before the fault.
char32_t DecodeUtf8(const char*& p, const char* end)
{
    const auto* s = reinterpret_cast<const unsigned char*>(p);
    const size_t available = static_cast<size_t>(end - p);
    const unsigned char lead = s[0];
    if (lead < 0x80) {
        ++p;
        return lead;
    }
    size_t length;
    char32_t c;
    char32_t minimum;
    // C0 and C1 are left out because they could only begin overlong two-byte forms; leads above F4
    // would exceed U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, minimum = 0x10000;
    } else {
        return kInvalidSequence;
    }
    if (available < length)
        return kInvalidSequence;
    for (size_t i = 1; i < length; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return kInvalidSequence;
        c = (c << 6) | (s[i] & 0x3F);
    }
    // The minimum catches overlong forms: E0 80 80 decodes to 0, below the 0x800 that three bytes
    // must reach.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return kInvalidSequence;
    p += length;
    return c;
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool Utf16ToUtf8(std::string_view input, bool bigEndian, std::string& out, size_t& faultOffset)
{
    out.reserve(out.size() + input.size() / 2 + input.size() / 8);
    const auto unitAt = [&](size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(input[i]);
        const auto b = static_cast<unsigned char>(input[i + 1]);
        return bigEndian ? (char32_t(a) << 8 | b) : (char32_t(b) << 8 | a);
    };
    size_t i = 0;
    for (; i + 1 < input.size(); i += 2) {
        char32_t c = unitAt(i);
        if (c >= 0xD800 && c <= 0xDBFF) {
            // A high surrogate needs two more bytes after its own unit; the fault is placed at the
            // high surrogate.
            if (i + 3 >= input.size()) {
                faultOffset = i;
                return false;
            }
            const char32_t low = unitAt(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) {
                faultOffset = i;
                return false;
            }
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            faultOffset = i;
            return false;
        }
        AppendUtf8(out, c);
    }
    // The loop stops before a single leftover byte, so an odd byte count shows here.
    if (i != input.size()) {
        faultOffset = i;
        return false;
    }
    return true;
}

void Latin1ToUtf8(std::string_view input, std::string& out)
{
    out.reserve(out.size() + input.size() + input.size() / 4);
    // Without the cast a signed char such as E9 would turn into a huge code point; as 0xE9 it
    // becomes C3 A9.
    for (const char byte : input)
        AppendUtf8(out, static_cast<unsigned char>(byte));
}

}  // namespace zsr::xml
