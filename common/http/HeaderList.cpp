// Answers are judged by a handful of fields (Location, Content-Length,
// Transfer-Encoding, Connection, Proxy-Connection, Set-Cookie, Set-Cookie2).
#include "common/http/HeaderList.h"

#include "base/HttpMessage.h"
#include "base/Text.h"

namespace zsr::http {

void HeaderList::AddLine(std::string_view line)
{
    // A continuation is joined to the last field's value with a single blank, whatever blanks
    // surrounded it: "a" followed by "   b " gives "a b". A blank continuation adds nothing, and
    // an empty value gets no leading blank.
    if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
        if (!m_fields.empty()) {
            const std::string_view more = TrimBlanks(line);
            std::string& value = m_fields.back().second;
            if (!more.empty())
                value += (value.empty() ? "" : " ") + std::string(more);
        }
        // A continuation that comes before any field has nothing to extend and is dropped.
        return;
    }
    if (const std::optional<HeaderField> field = HeaderFieldOf(line))
        m_fields.emplace_back(std::string(field->name), std::string(field->value));
}

std::optional<std::string> HeaderList::Value(std::string_view name) const
{
    for (const auto& [fieldName, value] : m_fields) {
        if (EqualsIgnoringCase(fieldName, name))
            return value;
    }
    return std::nullopt;
}

// Repeated fields stay separate and in the order received, so each Set-Cookie can be parsed by
// itself.
std::vector<std::string> HeaderList::Values(std::string_view name) const
{
    std::vector<std::string> values;
    for (const auto& [fieldName, value] : m_fields) {
        if (EqualsIgnoringCase(fieldName, name))
            values.push_back(value);
    }
    return values;
}

}  // namespace zsr::http
