// The byte cursor under the XML reader: a stack of input sources (the document,
// an entity's replacement text, a fetched external subset), the lexical
// productions every part of the grammar shares, and faults raised at the exact
// position with line and column.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zsr::xml {

struct EntityDecl;

struct Source {
    const char* begin = nullptr;
    const char* pos = nullptr;
    const char* end = nullptr;
    std::string where;               // an external text's address; empty for the document and entities
    bool parameterEntity = false;    // `entity` is a parameter entity
    bool external = false;           // external subset or external parameter entity
    bool declSep = false;            // a parameter entity read between declarations
    EntityDecl* entity = nullptr;    // the entity being expanded, open while read
    std::string base;                // address relative names resolve against; empty: inherited
    std::shared_ptr<const std::string> storage;  // keeps text alive while read
};

class Scanner {
public:
    explicit Scanner(Source document);

    // The reading position in the source on top of the stack, and the end of
    // that source's text; the grammar's readers move the cursor as they read.
    const char* cursor;
    const char* end;

    bool AtEnd() const { return cursor >= end; }
    bool Peek(char c) const { return cursor < end && *cursor == c; }
    bool Peek(std::string_view text) const
    {
        return static_cast<size_t>(end - cursor) >= text.size() && std::string_view(cursor, text.size()) == text;
    }
    bool Skip(std::string_view text)
    {
        if (!Peek(text))
            return false;
        cursor += text.size();
        return true;
    }
    void Expect(std::string_view text, const char* what);

    // [3] S ::= (#x20 | #x9 | #xD | #xA)+ ; true when at least one was skipped.
    bool SkipSpace();
    void ExpectSpace(const char* context);

    // The next character, validated as UTF-8 and as an XML Char [2]; advances.
    char32_t NextChar();
    // [5] Name ::= NameStartChar (NameChar)*
    std::string_view ParseName(const char* context);
    bool PeekNameStart() const;
    // [7] Nmtoken ::= (NameChar)+
    std::string_view ParseNmtoken(const char* context);
    // [66] CharRef ::= '&#' [0-9]+ ';' | '&#x' [0-9a-fA-F]+ ';' (cursor after "&#")
    char32_t ParseCharRefBody();

    [[noreturn]] void Fail(const std::string& message) const;
    [[noreturn]] void FailAt(const char* position, const std::string& message) const;

    void Push(Source source);
    void Pop();
    Source& Top() { return m_sources.back(); }
    const Source& Top() const { return m_sources.back(); }
    size_t Depth() const { return m_sources.size(); }
    // The address of the innermost source that has one.
    std::string Base() const;

    // Lets the document's text behind the cursor go back to the system while
    // the content is read, so a large list does not sit whole beside its
    // tree: `text` is the document source's begin, in memory the caller owns
    // and never reads again.
    void AllowRelease(char* text) { m_releasable = text; }
    // Hands back, in large steps, what the document has read, when the cursor
    // is in the document itself; a later fault still names its line and column.
    void ReleaseReadDocument();

private:
    std::vector<Source> m_sources;
    char* m_releasable = nullptr;  // the document's text from here on is still held
    size_t m_releasedLine = 1;     // line and column at m_releasable
    size_t m_releasedColumn = 1;
};

}  // namespace zsr::xml
