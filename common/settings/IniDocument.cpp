// An INI file as lines with their own line breaks.
#include "common/settings/IniDocument.h"

#include <initializer_list>

#include "common/settings/IniLine.h"
#include "base/Text.h"

namespace zsr {
namespace {

// Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on chains of "+".
std::string Joined(std::initializer_list<std::string_view> parts)
{
    std::string text;
    for (const std::string_view part : parts)
        text.append(part);
    return text;
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kDefaultLineBreak = "\r\n";

// A file saved by an editor as UTF-8 may begin with a byte-order mark; the
// first line is read without it (and keeps it when written).
std::string_view WithoutMark(std::string_view text, size_t lineIndex)
{
    if (lineIndex == 0 && text.substr(0, kUtf8Mark.size()) == kUtf8Mark)
        text.remove_prefix(kUtf8Mark.size());
    return text;
}

}  // namespace

IniDocument::IniDocument(std::string_view bytes)
{
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = start;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        size_t next = end;
        if (next < bytes.size())
            next += (bytes[next] == '\r' && next + 1 < bytes.size() && bytes[next + 1] == '\n') ? 2 : 1;
        m_lines.push_back({std::string(bytes.substr(start, end - start)), std::string(bytes.substr(end, next - end))});
        start = next;
    }
}

std::optional<IniDocument::SectionRange> IniDocument::FindSection(std::string_view section) const
{
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const auto name = SectionNameOf(WithoutMark(m_lines[i].text, i));
        if (!name || !EqualsIgnoringCase(*name, section))
            continue;
        size_t end = i + 1;
        while (end < m_lines.size() && !SectionNameOf(m_lines[end].text))
            ++end;
        return SectionRange {i, i + 1, end};
    }
    return std::nullopt;
}

std::optional<size_t> IniDocument::FindKey(const SectionRange& range, std::string_view key) const
{
    for (size_t i = range.first; i < range.end; ++i) {
        const auto line = KeyLineOf(m_lines[i].text);
        if (line && EqualsIgnoringCase(line->name, key))
            return i;
    }
    return std::nullopt;
}

std::optional<std::string> IniDocument::Value(std::string_view section, std::string_view key) const
{
    const auto range = FindSection(section);
    if (!range)
        return std::nullopt;
    const auto index = FindKey(*range, key);
    if (!index)
        return std::nullopt;
    return std::string(UnquotedValue(KeyLineOf(m_lines[*index].text)->value, kMaxValueLength));
}

void IniDocument::SetValue(std::string_view section, std::string_view key, std::string_view value)
{
    value = value.substr(0, value.find_first_of(std::string_view("\r\n\0", 3)));

    auto range = FindSection(section);
    if (!range) {
        InsertLine(m_lines.size(), Joined({"[", section, "]"}));
        range = SectionRange {m_lines.size() - 1, m_lines.size(), m_lines.size()};
    }
    if (const auto index = FindKey(*range, key)) {
        // Keep the name as the file spells it.
        m_lines[*index].text = Joined({KeyLineOf(m_lines[*index].text)->name, "=", value});
        return;
    }
    // After the section's last line that is not blank: blank lines that
    // separate it from the next section stay where they are.
    size_t position = range->end;
    while (position > range->first && TrimBlanks(m_lines[position - 1].text).empty())
        --position;
    InsertLine(position, Joined({key, "=", value}));
}

std::string IniDocument::NewLineBreakAfter(size_t line) const
{
    if (line < m_lines.size() && !m_lines[line].lineBreak.empty())
        return m_lines[line].lineBreak;
    for (const Line& each : m_lines) {
        if (!each.lineBreak.empty())
            return each.lineBreak;
    }
    return std::string(kDefaultLineBreak);
}

void IniDocument::InsertLine(size_t position, std::string text)
{
    std::string lineBreak = position > 0 ? NewLineBreakAfter(position - 1) : NewLineBreakAfter(0);
    // A last line without a line break gets one before anything follows it.
    if (position > 0 && m_lines[position - 1].lineBreak.empty())
        m_lines[position - 1].lineBreak = lineBreak;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(position), Line {std::move(text), std::move(lineBreak)});
}

std::string IniDocument::Bytes() const
{
    std::string bytes;
    for (const Line& line : m_lines) {
        bytes.append(line.text);
        bytes.append(line.lineBreak);
    }
    return bytes;
}

}  // namespace zsr
