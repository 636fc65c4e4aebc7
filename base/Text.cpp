// Small helpers on 8-bit text.
#include "base/Text.h"

namespace zsr {
namespace {

// Bytes outside a to z pass unchanged whatever the locale, so accented letters keep their case.
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Where plain char is signed, bytes from 0x80 up are negative; without the cast they would count
// as controls.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 0x20; }

}  // namespace

std::string_view TrimBlanks(std::string_view text)
{
    // The empty test comes first because front() on an empty view is undefined. The result still
    // points into the caller's text.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::string TrimBlanksAndControls(std::string_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlankOrControl(text[begin]))
        ++begin;
    // Stopping at begin keeps the length from going negative: text of blanks alone yields an empty
    // string.
    while (end > begin && IsBlankOrControl(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

std::string IncludeTrailingSeparator(std::string_view folder, char separator)
{
    std::string result(folder);
    // An empty folder becomes the separator alone.
    if (result.empty() || result.back() != separator)
        result += separator;
    return result;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    // Equal lengths are what let the loop index b by a's size.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (UpperAscii(a[i]) != UpperAscii(b[i]))
            return false;
    }
    return true;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    // An empty prefix matches every text.
    return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::string ToUpperAscii(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = UpperAscii(c);
    return result;
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // No digit has this value, so ChunkSizeOf can refuse a line on any negative result.
    return -1;
}

}  // namespace zsr
