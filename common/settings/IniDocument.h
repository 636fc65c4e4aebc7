// An INI file held as its lines, byte for byte: values are read by the
// private-profile rules and written back in place, so every line that is not
// written keeps its bytes, line ends included. Used by ReadSettings and
// WriteSettings.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zsr {

class IniDocument {
public:
    // The longest value a reader gets; longer ones are cut.
    static constexpr size_t kMaxValueLength = 2047;

    IniDocument() = default;
    explicit IniDocument(std::string_view bytes);

    // The key's value in the first section of that name: the text after the
    // first "=", blanks trimmed, enclosing matching quotes removed, cut to
    // kMaxValueLength. Names match in any letter case. Nothing when the
    // section or key is missing.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;

    // Replaces the key's line where it stands, or adds it at the end of its
    // section, or adds the section at the end. A value is one line: it ends
    // at its first line break or NUL.
    void SetValue(std::string_view section, std::string_view key, std::string_view value);

    std::string Bytes() const;

private:
    struct Line {
        std::string text;
        std::string lineBreak;  // "\r\n", "\r", "\n" or empty for a last line without one
    };

    // The lines of a section: [first, end) after its header.
    struct SectionRange {
        size_t header;
        size_t first;
        size_t end;
    };

    std::optional<SectionRange> FindSection(std::string_view section) const;
    std::optional<size_t> FindKey(const SectionRange& range, std::string_view key) const;
    std::string NewLineBreakAfter(size_t line) const;
    void InsertLine(size_t position, std::string text);

    std::vector<Line> m_lines;
};

}  // namespace zsr
