// [1] document ::= prolog element Misc*, with the encoding chosen first.
#include "service/filelist/xml/XmlReader.h"

#include "service/filelist/xml/ContentReader.h"
#include "service/filelist/xml/DtdReader.h"
#include "service/filelist/xml/InputText.h"
#include "service/filelist/xml/Markup.h"
#include "service/filelist/xml/XmlDeclaration.h"

namespace zsr::xml {
namespace {

// Entities may add this much text to a document beyond its own size.
constexpr size_t kEntityAllowance = 16 * 1024 * 1024;

// [27] Misc ::= Comment | PI | S
void ParseMisc(Scanner& s)
{
    for (;;) {
        s.SkipSpace();
        if (s.Peek("<!--"))
            ParseComment(s);
        else if (s.Peek("<?"))
            ParsePI(s);
        else
            return;
    }
}

}  // namespace

std::shared_ptr<Document> ReadDocument(std::string bytes, const ReadOptions& options)
{
    InputText input = DecodeByteOrderMark(std::move(bytes));
    std::string& text = input.text;

    // [23] XMLDecl: read before the rest, since it may change the encoding.
    Source whole;
    whole.begin = whole.pos = text.data() + input.start;
    whole.end = text.data() + text.size();
    Scanner probe(whole);
    const XmlDeclaration declaration = ParseXmlDeclaration(probe, DeclarationKind::Document);
    const auto offset = static_cast<size_t>(probe.cursor - text.data());
    if (!input.byteOrderMark && NamesLatin1(declaration))
        SwitchToLatin1(text, offset);
    NormalizeLineEnds(text, offset);

    Source source;
    source.begin = text.data() + input.start;
    source.pos = text.data() + offset;
    source.end = text.data() + text.size();
    source.base = options.address;
    Scanner s(std::move(source));

    auto document = std::make_shared<Document>();
    // Runs never outgrow the document unless entities add to them; pages of
    // the reservation that stay unused cost no memory.
    document->ReserveText(text.size() - offset + 64);
    Dtd dtd;
    dtd.standalone = declaration.standalone;
    EntityBudget budget;
    budget.maxExpandedChars = kEntityAllowance + text.size();

    // [22] prolog ::= XMLDecl? Misc* (doctypedecl Misc*)?
    ParseMisc(s);
    if (s.Peek("<!DOCTYPE")) {
        DtdReader(s, dtd, budget, options.fetch, options.address).ParseDoctypeDecl();
        ParseMisc(s);
    }
    if (s.AtEnd())
        s.Fail("Unexpected end of file: no root element");
    if (!s.Peek('<') || s.Peek("<!"))
        s.Fail(s.Peek("<!DOCTYPE") ? "Document type declaration not allowed here" : "Root element expected");
    // The content is read once from front to back: what lies behind the
    // cursor may go (the prolog included, which nothing reads again).
    s.AllowRelease(text.data() + input.start);
    ContentReader(s, *document, dtd, budget).ParseRootElement();
    ParseMisc(s);
    if (!s.AtEnd())
        s.Fail("Extra content at the end of the document");
    return document;
}

}  // namespace zsr::xml
