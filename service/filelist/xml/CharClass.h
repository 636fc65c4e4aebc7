// Character classes of XML 1.0 (fifth edition): Char [2], S [3], NameStartChar
// [4], NameChar [4a], PubidChar [13]; one lookup table for ASCII, ranges above.
#pragma once

#include <cstdint>

namespace zsr::xml {

enum CharFlag : uint8_t {
    kSpaceFlag = 1,      // S [3]: blank, tab, CR, LF
    kNameStartFlag = 2,  // NameStartChar [4], ASCII part
    kNameFlag = 4,       // NameChar [4a], ASCII part
    kTextFlag = 8,       // plain character data: a Char that is not '<', '&', ']' or CR
    kPubidFlag = 16,     // PubidChar [13]
    kAttTextFlag = 32,   // plain attribute value text: a Char that is not '<', '&', a quote or S
};

extern const uint8_t kAsciiClass[256];

inline bool HasFlag(unsigned char c, CharFlag flag) { return (kAsciiClass[c] & flag) != 0; }
inline bool IsSpace(char32_t c) { return c < 0x80 && HasFlag(static_cast<unsigned char>(c), kSpaceFlag); }

// [2] Char ::= #x9 | #xA | #xD | [#x20-#xD7FF] | [#xE000-#xFFFD] | [#x10000-#x10FFFF]
bool IsChar(char32_t c);
// [4] NameStartChar
bool IsNameStartChar(char32_t c);
// [4a] NameChar
bool IsNameChar(char32_t c);

}  // namespace zsr::xml
