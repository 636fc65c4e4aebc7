// Small helpers on 8-bit text (system code page), shared by both programs.
#pragma once

#include <string>
#include <string_view>

namespace zsr {

// Removes blanks and tabs from both ends.
std::string_view TrimBlanks(std::string_view text);

// Removes blanks and control characters (every byte up to and including 0x20)
// from both ends, as the service does with the upload script address.
std::string TrimBlanksAndControls(std::string_view text);

// The folder with a trailing path separator; an empty folder becomes a lone separator.
std::string IncludeTrailingSeparator(std::string_view folder, char separator);

// Letter-case-free comparison of ASCII letters; other bytes compare as they are.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);

std::string ToUpperAscii(std::string_view text);

// The value of a hexadecimal digit (either letter case), or -1.
int HexDigitValue(char c);

}  // namespace zsr
