// UTF-8 decoding and encoding for the XML reader, and the transcoders that
// turn UTF-16 and ISO-8859-1 input into the UTF-8 text the reader parses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zsr::xml {

constexpr char32_t kInvalidSequence = 0xFFFFFFFF;

// Decodes one character at p (p < end) and advances p past it. Overlong forms,
// surrogates, values above U+10FFFF and cut-off sequences give kInvalidSequence
// and leave p where it was.
char32_t DecodeUtf8(const char*& p, const char* end);

void AppendUtf8(std::string& out, char32_t c);

// Both return false and the byte offset of the fault in the input when a
// sequence is broken (an odd byte count, or an unpaired surrogate).
bool Utf16ToUtf8(std::string_view input, bool bigEndian, std::string& out, size_t& faultOffset);
void Latin1ToUtf8(std::string_view input, std::string& out);

}  // namespace zsr::xml
