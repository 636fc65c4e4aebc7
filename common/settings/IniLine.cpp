// The private-profile reading of single lines.
#include "common/settings/IniLine.h"

namespace zsr {
// Classifies one line as a header, a key line or neither, and hands back views into the caller's
// text, which must outlive them. KeyLineOf asks SectionNameOf first, so "[a=b]" is a header and
// not a key.
std::optional<std::string_view> SectionNameOf(std::string_view line)
{
    line = TrimBlanks(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    // The last bracket closes the name: "[a]b] x" gives "a]b".
    const size_t close = line.rfind(']');
    if (close == 0 || close == std::string_view::npos)
        return std::nullopt;
    return line.substr(1, close - 1);
}

std::optional<IniKeyLine> KeyLineOf(std::string_view line)
{
    if (SectionNameOf(line))
        return std::nullopt;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return IniKeyLine {TrimBlanks(line.substr(0, equals)), TrimBlanks(line.substr(equals + 1))};
}

std::string_view UnquotedValue(std::string_view value, size_t maxLength)
{
    // A lone quote character is too short to be a pair and stays.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value.substr(0, maxLength);
}

}  // namespace zsr
