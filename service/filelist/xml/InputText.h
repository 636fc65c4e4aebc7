// Turns the bytes of a document (or of an external subset) into the UTF-8 text
// the reader parses: byte-order marks, the ISO-8859-1 switch after the
// declaration, and line ends read as XML 1.0 prescribes.
#pragma once

#include <string>

namespace zsr::xml {

enum class Encoding { Utf8, Utf16BigEndian, Utf16LittleEndian };

struct InputText {
    std::string text;   // UTF-8 from `start` on (the declaration is ASCII)
    size_t start = 0;   // first byte after a byte-order mark
    bool byteOrderMark = false;
};

// Reads the byte-order mark: EF BB BF is UTF-8, FE FF and FF FE are UTF-16
// (transcoded here); no mark means UTF-8 until a declaration says otherwise.
// Throws zsr::Error on a broken UTF-16 sequence.
InputText DecodeByteOrderMark(std::string bytes);

// The declaration named ISO-8859-1: every byte from `offset` on is that code.
void SwitchToLatin1(std::string& text, size_t offset);

// CR LF and a lone CR become LF from `offset` on, in place.
void NormalizeLineEnds(std::string& text, size_t offset);

}  // namespace zsr::xml
