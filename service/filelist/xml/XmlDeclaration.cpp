// [23] XMLDecl and [77] TextDecl, one function per production.
#include "service/filelist/xml/XmlDeclaration.h"

#include "base/Text.h"
#include "service/filelist/xml/CharClass.h"

namespace zsr::xml {
namespace {

// Reads the declaration that may open a document or an external text, and reports its encoding and
// standalone value. ParseXmlDeclaration takes the parts in their fixed order and hands each to its
// own function once the keyword is consumed; these go through ParseEq and then ParseQuoted. The
// scanner's cursor is the shared state: it ends just past "?>", or stays put when there is no
// declaration. Faults are thrown through the scanner.
bool AtSpace(const Scanner& s) { return !s.AtEnd() && HasFlag(static_cast<unsigned char>(*s.cursor), kSpaceFlag); }

// [25] Eq ::= S? '=' S?
void ParseEq(Scanner& s, const char* what)
{
    s.SkipSpace();
    s.Expect("=", (std::string("'=' expected after ") + what + " in the XML declaration").c_str());
    s.SkipSpace();
}

// A quoted value whose characters `accept` admits.
template <class Accept>
std::string ParseQuoted(Scanner& s, const char* what, Accept accept)
{
    if (!s.Peek('"') && !s.Peek('\''))
        s.Fail(std::string("Quoted ") + what + " expected in the XML declaration");
    // The same quote character must close the value, so the other kind may stand inside it.
    const char quote = *s.cursor++;
    const char* start = s.cursor;
    while (!s.AtEnd() && *s.cursor != quote) {
        if (!accept(*s.cursor, s.cursor == start))
            s.Fail(std::string("Character not allowed in the ") + what);
        ++s.cursor;
    }
    if (s.AtEnd())
        s.Fail(std::string("Unexpected end of file in the ") + what);
    std::string value(start, static_cast<size_t>(s.cursor - start));
    ++s.cursor;
    return value;
}

// [24] VersionInfo ::= S 'version' Eq ("'" VersionNum "'" | '"' VersionNum '"')
void ParseVersionInfo(Scanner& s)
{
    ParseEq(s, "version");
    // Remembers the opening quote, because ParseQuoted has moved past the value by the time it is
    // judged.
    const char* at = s.cursor;
    const std::string version = ParseQuoted(s, "version", [](char, bool) { return true; });
    // [26] VersionNum: this reader reads XML 1.0 only.
    if (version != "1.0")
        s.FailAt(at, "Unsupported XML version: '" + version + "' (only 1.0 is read)");
}

// [80] EncodingDecl ::= S 'encoding' Eq ('"' EncName '"' | "'" EncName "'")
// [81] EncName: a first character between 'A' and 'z' in the character table,
// then also digits, '-', '.', '_' and '='.
std::string ParseEncodingDecl(Scanner& s)
{
    ParseEq(s, "encoding");
    const std::string name = ParseQuoted(s, "encoding name", [](char c, bool first) {
        if (c >= 'A' && c <= 'z')
            return true;
        return !first && ((c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '=');
    });
    // ParseQuoted never calls the acceptor for an empty value, so "" has to be refused here.
    if (name.empty())
        s.Fail("Empty encoding name in the XML declaration");
    return name;
}

// [32] SDDecl ::= S 'standalone' Eq (("'" ('yes' | 'no') "'") | ('"' ('yes' | 'no') '"'))
bool ParseSDDecl(Scanner& s)
{
    ParseEq(s, "standalone");
    const char* at = s.cursor;
    const std::string value = ParseQuoted(s, "standalone value", [](char, bool) { return true; });
    if (value != "yes" && value != "no")
        s.FailAt(at, "Standalone value must be 'yes' or 'no'");
    return value == "yes";
}

}  // namespace

XmlDeclaration ParseXmlDeclaration(Scanner& s, DeclarationKind kind)
{
    XmlDeclaration declaration;
    // The sixth byte must be white space: "<?xml-stylesheet" is a processing instruction and is
    // left unread, with a result whose present is false.
    if (!s.Peek("<?xml") || s.end - s.cursor < 6 || !HasFlag(static_cast<unsigned char>(s.cursor[5]), kSpaceFlag))
        return declaration;
    declaration.present = true;
    s.cursor += 5;
    bool spaced = s.SkipSpace();
    // A text declaration may leave the version out; then spaced still tells of the blank after
    // "<?xml".
    if (s.Skip("version")) {
        ParseVersionInfo(s);
        spaced = s.SkipSpace();
    } else if (kind == DeclarationKind::Document) {
        s.Fail("Version expected in the XML declaration");
    }
    // Peeks before skipping, so that for version="1.0"encoding="UTF-8" the missing space is
    // reported at the keyword.
    if (s.Peek("encoding")) {
        if (!spaced)
            s.Fail("White space expected before encoding in the XML declaration");
        s.cursor += 8;
        declaration.encoding = ParseEncodingDecl(s);
        spaced = s.SkipSpace();
    } else if (kind == DeclarationKind::External) {
        s.Fail("Encoding expected in the text declaration");
    }
    // In a text declaration the word is not consumed and fails at the "?>" check below. So does an
    // encoding placed after standalone, as nothing looks for it any more.
    if (kind == DeclarationKind::Document && s.Peek("standalone")) {
        if (!spaced)
            s.Fail("White space expected before standalone in the XML declaration");
        s.cursor += 10;
        declaration.standalone = ParseSDDecl(s);
        s.SkipSpace();
    }
    // Blanks were skipped already, so what stands here is "?>", the end of the input or stray
    // text.
    if (!s.Skip("?>"))
        s.Fail(AtSpace(s) || s.AtEnd() ? "XML declaration not closed by '?>'" : "Unexpected text in the XML declaration");
    return declaration;
}

bool NamesLatin1(const XmlDeclaration& declaration) { return EqualsIgnoringCase(declaration.encoding, "ISO-8859-1"); }

}  // namespace zsr::xml
