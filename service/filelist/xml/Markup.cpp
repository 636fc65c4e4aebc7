// Comments and processing instructions: checked and passed over, since they
// contribute nothing to the file list.
#include "service/filelist/xml/Markup.h"

#include <cstring>

#include "base/Text.h"
#include "service/filelist/xml/CharClass.h"

namespace zsr::xml {

// Passes over comments and processing instructions while still checking their characters.
// ParseComment and ParsePI first search for the terminator, then run CheckChars up to it and set
// the cursor behind it. CheckChars steps over plain ASCII itself and leaves control and multi-byte
// characters to NextChar.
void CheckChars(Scanner& s, const char* end)
{
    while (s.cursor < end) {
        const auto c = static_cast<unsigned char>(*s.cursor);
        if (c >= 0x20 && c < 0x80)
            ++s.cursor;
        else
            s.NextChar();
    }
}

void ParseComment(Scanner& s)
{
    // The cursor must stand on "<!--", whose four characters are skipped unchecked.
    s.cursor += 4;
    const char* search = s.cursor;
    for (;;) {
        const void* dash = search < s.end ? std::memchr(search, '-', static_cast<size_t>(s.end - search)) : nullptr;
        // A '-' as the last character counts as end of file too, so at[1] below is readable.
        if (!dash || static_cast<const char*>(dash) + 1 >= s.end) {
            CheckChars(s, s.end);
            s.Fail("Unexpected end of file in a comment");
        }
        const char* at = static_cast<const char*>(dash);
        if (at[1] == '-') {
            // Checked before the "--" test, so a bad character earlier in the comment is reported
            // first.
            CheckChars(s, at);
            // "--->" fails here as well, since its first two dashes are followed by '-' and not
            // '>'.
            if (at + 2 >= s.end || at[2] != '>')
                s.FailAt(at, "'--' not allowed inside a comment");
            s.cursor = at + 3;
            return;
        }
        search = at + 1;
    }
}

void ParsePI(Scanner& s)
{
    const char* start = s.cursor;
    s.cursor += 2;
    const std::string_view target = s.ParseName("as the target of a processing instruction");
    // The target is refused in any letter case, so "<?XML" fails like "<?xml".
    if (EqualsIgnoringCase(target, "xml"))
        s.FailAt(start, "XML declaration allowed only at the start of the document");
    // Without a body, as in "<?t?>", no white space is needed after the target.
    if (s.Skip("?>"))
        return;
    s.ExpectSpace("after the target of a processing instruction");
    const char* bodyStart = s.cursor;
    const char* close = nullptr;
    for (const char* p = bodyStart; p + 1 < s.end; ++p) {
        if (p[0] == '?' && p[1] == '>') {
            close = p;
            break;
        }
    }
    if (!close) {
        CheckChars(s, s.end);
        s.Fail("Unexpected end of file in a processing instruction");
    }
    CheckChars(s, close);
    s.cursor = close + 2;
}

}  // namespace zsr::xml
