// The character class table and the ranges of the fifth edition's names.
#include "service/filelist/xml/CharClass.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace zsr::xml {
namespace {

// Sorts characters into the XML 1.0 classes: BuildAsciiTable works out one byte of flags for each
// ASCII character at compile time, and range tests cover the code points above. kAsciiClass
// carries the flags to HasFlag and to loops that index it byte by byte, while IsNameStartChar and
// IsNameChar consult it below 0x80.
constexpr std::array<uint8_t, 256> BuildAsciiTable()
{
    std::array<uint8_t, 256> table {};
    for (int c = 0; c < 128; ++c) {
        uint8_t flags = 0;
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool digit = c >= '0' && c <= '9';
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            flags |= kSpaceFlag;
        if (letter || c == ':' || c == '_')
            flags |= kNameStartFlag | kNameFlag;
        if (digit || c == '-' || c == '.')
            flags |= kNameFlag;
        if ((c >= 0x20 || c == '\t' || c == '\n') && c != '<' && c != '&' && c != ']' && c != '\r')
            flags |= kTextFlag;
        if (c >= 0x20 && c != '<' && c != '&' && c != '"' && c != '\'' && c != ' ')
            flags |= kAttTextFlag;
        if (letter || digit || c == ' ' || c == '\r' || c == '\n')
            flags |= kPubidFlag;
        for (const char sign : std::string_view("-'()+,./:=?;!*#@$_%"))
            if (c == sign)
                flags |= kPubidFlag;
        table[static_cast<size_t>(c)] = flags;
    }
    return table;
}

constexpr std::array<uint8_t, 256> kTable = BuildAsciiTable();

}  // namespace

// Sixteen rows of eight fill entries 0 to 127, and the language sets the remaining 128 to zero. A
// byte of a multi-byte UTF-8 sequence therefore has no flag, and a loop that runs while a flag is
// set stops there.
const uint8_t kAsciiClass[256] = {
#define ROW(i) kTable[i], kTable[i + 1], kTable[i + 2], kTable[i + 3], kTable[i + 4], kTable[i + 5], kTable[i + 6], kTable[i + 7]
    ROW(0), ROW(8), ROW(16), ROW(24), ROW(32), ROW(40), ROW(48), ROW(56),
    ROW(64), ROW(72), ROW(80), ROW(88), ROW(96), ROW(104), ROW(112), ROW(120),
#undef ROW
};

bool IsChar(char32_t c)
{
    if (c < 0x20)
        return c == 0x9 || c == 0xA || c == 0xD;
    // The gaps leave out the surrogates 0xD800 to 0xDFFF as well as 0xFFFE and 0xFFFF.
    return c <= 0xD7FF || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool IsNameStartChar(char32_t c)
{
    if (c < 0x80)
        return HasFlag(static_cast<unsigned char>(c), kNameStartFlag);
    // 0xD7, 0xF7 and 0x37E fall into gaps between the ranges, so they cannot start a name.
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF)
        || (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D)
        || (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF)
        || (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c)
{
    if (c < 0x80)
        return HasFlag(static_cast<unsigned char>(c), kNameFlag);
    return IsNameStartChar(c) || c == 0xB7 || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

}  // namespace zsr::xml
