// The cursor, the shared lexical productions, and positioned faults.
#include "service/filelist/xml/Scanner.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/Error.h"
#include "platform/read_once_memory.h"
#include "service/filelist/xml/Dtd.h"
#include "service/filelist/xml/CharClass.h"
#include "service/filelist/xml/Utf8.h"

namespace zsr::xml {
namespace {

// Moves a line and column (counted in characters) over the text [p, end).
void AdvancePosition(const char* p, const char* end, size_t& line, size_t& column)
{
    while (p < end) {
        const void* lineEnd = std::memchr(p, '\n', static_cast<size_t>(end - p));
        if (!lineEnd)
            break;
        ++line;
        column = 1;
        p = static_cast<const char*>(lineEnd) + 1;
    }
    for (; p < end; ++p) {
        // Continuation bytes (10xxxxxx) are not counted, so a character of two to four bytes moves
        // the column by one.
        if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80)
            ++column;
    }
}

}  // namespace

Scanner::Scanner(Source document)
{
    // The public cursor and end are the working copies for the source on top of the stack; the pos
    // stored in that source goes stale while it is being read.
    cursor = document.pos;
    end = document.end;
    m_sources.push_back(std::move(document));
}

void Scanner::Push(Source source)
{
    // Saves how far the outer source was read. Without this, Pop would resume at the stale pos and
    // read the same text again.
    m_sources.back().pos = cursor;
    cursor = source.pos;
    end = source.end;
    m_sources.push_back(std::move(source));
}

void Scanner::Pop()
{
    // Needs at least two sources on the stack, because the one below is read next. The popped
    // source gives up its share of storage, so views into its text must not outlive the text's
    // other owners.
    m_sources.pop_back();
    cursor = m_sources.back().pos;
    end = m_sources.back().end;
}

std::string Scanner::Base() const
{
    for (auto source = m_sources.rbegin(); source != m_sources.rend(); ++source)
        if (!source->base.empty())
            return source->base;
    return {};
}

void Scanner::Expect(std::string_view text, const char* what)
{
    // Skip moves the cursor on a full match alone, so the fault is placed where the text should
    // have begun.
    if (!Skip(text))
        Fail(std::string(what));
}

bool Scanner::SkipSpace()
{
    const char* start = cursor;
    while (cursor < end && HasFlag(static_cast<unsigned char>(*cursor), kSpaceFlag))
        ++cursor;
    return cursor != start;
}

void Scanner::ExpectSpace(const char* context)
{
    if (!SkipSpace())
        Fail(std::string("White space expected ") + context);
}

char32_t Scanner::NextChar()
{
    if (cursor >= end)
        Fail("Unexpected end of file");
    // Kept because decoding moves the cursor past the character, and a refused character must be
    // reported where it starts.
    const char* at = cursor;
    const char32_t c = DecodeUtf8(cursor, end);
    if (c == kInvalidSequence)
        FailAt(at, "Invalid UTF-8 byte sequence");
    if (!IsChar(c))
        FailAt(at, "Character not allowed in XML: U+" + [c] {
            char hex[16];
            snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(c));
            return std::string(hex);
        }());
    return c;
}

bool Scanner::PeekNameStart() const
{
    if (cursor >= end)
        return false;
    const auto lead = static_cast<unsigned char>(*cursor);
    if (lead < 0x80)
        return HasFlag(lead, kNameStartFlag);
    // Decodes through a copy, so that peeking leaves the cursor alone. A malformed sequence
    // answers false here and raises no fault.
    const char* p = cursor;
    const char32_t c = DecodeUtf8(p, end);
    return c != kInvalidSequence && IsNameStartChar(c);
}

std::string_view Scanner::ParseName(const char* context)
{
    const char* start = cursor;
    // ASCII names, the usual case, without decoding.
    while (cursor < end && static_cast<unsigned char>(*cursor) < 0x80
        && HasFlag(static_cast<unsigned char>(*cursor), cursor == start ? kNameStartFlag : kNameFlag))
        ++cursor;
    // Reached with the cursor still at start when the name begins with a non-ASCII character; then
    // the stricter start rule applies. In "aéb" the loop above takes "a", this one decodes "é",
    // and the inner loop takes "b".
    while (cursor < end && static_cast<unsigned char>(*cursor) >= 0x80) {
        const char* at = cursor;
        const char32_t c = DecodeUtf8(cursor, end);
        if (c == kInvalidSequence)
            FailAt(at, "Invalid UTF-8 byte sequence");
        if (!(at == start ? IsNameStartChar(c) : IsNameChar(c))) {
            // The decoder has already passed the character that ends the name, so step back and
            // leave it for the caller.
            cursor = at;
            break;
        }
        while (cursor < end && static_cast<unsigned char>(*cursor) < 0x80 && HasFlag(static_cast<unsigned char>(*cursor), kNameFlag))
            ++cursor;
    }
    if (cursor == start)
        Fail(std::string("Name expected ") + context);
    // The view points into the source's text and copies nothing, so it is good only while that
    // text is held.
    return std::string_view(start, static_cast<size_t>(cursor - start));
}

std::string_view Scanner::ParseNmtoken(const char* context)
{
    // Unlike ParseName, no separate rule holds for the first character: "1a" is a valid token but
    // not a valid name.
    const char* start = cursor;
    while (cursor < end) {
        const char* at = cursor;
        const char32_t c = DecodeUtf8(cursor, end);
        if (c == kInvalidSequence)
            FailAt(at, "Invalid UTF-8 byte sequence");
        if (!IsNameChar(c)) {
            cursor = at;
            break;
        }
    }
    if (cursor == start)
        Fail(std::string("Name token expected ") + context);
    return std::string_view(start, static_cast<size_t>(cursor - start));
}

char32_t Scanner::ParseCharRefBody()
{
    // Steps back over the "&#" the caller has just consumed, so that faults about the whole
    // reference point at its ampersand.
    const char* start = cursor - 2;
    const bool hex = Skip("x");
    uint32_t value = 0;
    const char* digits = cursor;
    while (cursor < end && *cursor != ';') {
        const char d = *cursor;
        uint32_t digit;
        if (d >= '0' && d <= '9')
            digit = static_cast<uint32_t>(d - '0');
        else if (hex && d >= 'a' && d <= 'f')
            digit = static_cast<uint32_t>(d - 'a' + 10);
        else if (hex && d >= 'A' && d <= 'F')
            digit = static_cast<uint32_t>(d - 'A' + 10);
        else
            FailAt(cursor, "Invalid character reference: digit or ';' expected");
        // For "&#x41;" value goes 4, then 4 * 16 + 1 = 65. Since it is capped below after each
        // digit, this cannot overflow 32 bits: the largest result is 0x110000 * 16 + 15.
        value = value * (hex ? 16 : 10) + digit;
        if (value > 0x10FFFF)
            value = 0x110000;  // stays out of range however many digits follow
        ++cursor;
    }
    if (cursor == digits)
        FailAt(start, "Invalid character reference: no digits");
    // The loop stops at ';' or at the end of the source, so this fails just when the source ends
    // first.
    Expect(";", "Character reference not terminated by ';'");
    if (!IsChar(value))
        FailAt(start, "Character reference to a character not allowed in XML");
    return value;
}

void Scanner::Fail(const std::string& message) const { FailAt(cursor, message); }

void Scanner::ReleaseReadDocument()
{
    constexpr std::ptrdiff_t kStep = 8 << 20;
    // The order of the tests matters: inside an entity the cursor points into other text, and its
    // distance from m_releasable would mean nothing. Below 8 MiB of newly read text nothing is
    // done.
    if (!m_releasable || m_sources.size() != 1 || cursor - m_releasable < kStep)
        return;
    char* const upTo = m_releasable + (cursor - m_releasable);
    // Must run before the pages are handed back, since it reads the very bytes that are about to
    // go.
    AdvancePosition(m_releasable, upTo, m_releasedLine, m_releasedColumn);
    platform::ReleasePages(m_releasable, static_cast<size_t>(upTo - m_releasable));
    m_releasable = upTo;
}

void Scanner::FailAt(const char* position, const std::string& message) const
{
    const Source& source = m_sources.back();
    size_t line = 1;
    size_t column = 1;
    const char* from = source.begin;
    // What the document has released is known by its position only.
    if (m_sources.size() == 1 && m_releasable && m_releasable > from && position >= m_releasable) {
        // Start from the saved line and column, because the text before m_releasable can no longer
        // be counted.
        from = m_releasable;
        line = m_releasedLine;
        column = m_releasedColumn;
    }
    // The position must lie in the source on top of the stack, whose text is counted here; it is
    // capped at that source's end.
    AdvancePosition(from, std::min(position, source.end), line, column);
    std::string where = " (line " + std::to_string(line) + ", column " + std::to_string(column);
    if (!source.where.empty())
        where += " of " + source.where;
    else if (source.entity)
        where += std::string(" of ") + (source.parameterEntity ? "parameter entity '" : "entity '") + source.entity->name + "'";
    throw Error(message + where + ")");
}

}  // namespace zsr::xml
