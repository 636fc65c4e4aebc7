// Comments and processing instructions: checked and passed over, since they
// contribute nothing to the file list.
#include "service/filelist/xml/Markup.h"

#include <cstring>

#include "base/Text.h"
#include "service/filelist/xml/CharClass.h"

namespace zsr::xml {

void CheckChars(Scanner& s, const char* end)
{
    while (s.m_p < end) {
        const auto c = static_cast<unsigned char>(*s.m_p);
        if (c >= 0x20 && c < 0x80)
            ++s.m_p;
        else
            s.NextChar();
    }
}

void ParseComment(Scanner& s)
{
    s.m_p += 4;
    const char* search = s.m_p;
    for (;;) {
        const void* dash = search < s.m_end ? std::memchr(search, '-', static_cast<size_t>(s.m_end - search)) : nullptr;
        if (!dash || static_cast<const char*>(dash) + 1 >= s.m_end) {
            CheckChars(s, s.m_end);
            s.Fail("Unexpected end of file in a comment");
        }
        const char* at = static_cast<const char*>(dash);
        if (at[1] == '-') {
            CheckChars(s, at);
            if (at + 2 >= s.m_end || at[2] != '>')
                s.FailAt(at, "'--' not allowed inside a comment");
            s.m_p = at + 3;
            return;
        }
        search = at + 1;
    }
}

void ParsePI(Scanner& s)
{
    const char* start = s.m_p;
    s.m_p += 2;
    const std::string_view target = s.ParseName("as the target of a processing instruction");
    if (EqualsIgnoringCase(target, "xml"))
        s.FailAt(start, "XML declaration allowed only at the start of the document");
    if (s.Skip("?>"))
        return;
    s.ExpectSpace("after the target of a processing instruction");
    const char* bodyStart = s.m_p;
    const char* close = nullptr;
    for (const char* p = bodyStart; p + 1 < s.m_end; ++p) {
        if (p[0] == '?' && p[1] == '>') {
            close = p;
            break;
        }
    }
    if (!close) {
        CheckChars(s, s.m_end);
        s.Fail("Unexpected end of file in a processing instruction");
    }
    CheckChars(s, close);
    s.m_p = close + 2;
}

}  // namespace zsr::xml
