// The document type declaration, one method per production. Parameter-entity
// references are expanded where XML 1.0 allows them: between declarations
// everywhere, and inside declarations only in external text.
#include "service/filelist/xml/DtdReader.h"

#include <algorithm>

#include "service/filelist/xml/CharClass.h"
#include "service/filelist/xml/EntityReference.h"
#include "service/filelist/xml/ExternalAddress.h"
#include "service/filelist/xml/InputText.h"
#include "service/filelist/xml/Markup.h"
#include "service/filelist/xml/Utf8.h"
#include "service/filelist/xml/XmlDeclaration.h"

namespace zsr::xml {

// Reads the document type declaration into the Dtd that content parsing later consults.
// ParseDoctypeDecl runs ParseDeclarations over the internal subset and then, as a source pushed on
// the scanner, over the external one; ParseMarkupDecl picks the parser for each declaration.
// Entities and attribute definitions are stored, while element and notation declarations are just
// checked for form. Parameter entities are pushed as sources too: those between declarations are
// popped by the method that entered them, those inside one mostly by SkipDeclSpace, which uses
// m_declFloor to tell how far it may pop.
DtdReader::DtdReader(Scanner& scanner, Dtd& dtd, EntityBudget& budget, const ExternalFetcher& fetch, std::string documentAddress)
    : m_s(scanner), m_dtd(dtd), m_budget(budget), m_fetch(fetch), m_documentAddress(std::move(documentAddress))
{
}

// [28] doctypedecl ::= '<!DOCTYPE' S Name (S ExternalID)? S? ('[' intSubset ']' S?)? '>'
void DtdReader::ParseDoctypeDecl()
{
    // The cursor must stand on the opening '<'; nine characters cover it, the '!' and the keyword.
    m_s.cursor += 9;
    m_dtd.present = true;
    // ParseExternalId skips space with SkipDeclSpace, which needs the floor even though no markup
    // declaration has been read yet.
    m_declFloor = m_s.Depth();
    m_s.ExpectSpace("after <!DOCTYPE");
    m_s.ParseName("as the document type name");
    // The space is optional before '[' or '>', so its absence becomes an error only when an
    // external identifier follows.
    const bool spaced = m_s.SkipSpace();
    ExternalId external;
    if (m_s.Peek("SYSTEM") || m_s.Peek("PUBLIC")) {
        if (!spaced)
            m_s.Fail("White space expected before the external identifier");
        external = ParseExternalId(false);
        m_s.SkipSpace();
    }
    if (m_s.Skip("[")) {
        // [28b] intSubset ::= (markupdecl | DeclSep)*
        ParseDeclarations(End::Bracket);
        // ParseDeclarations returns with the cursor still on the ']'.
        ++m_s.cursor;
        m_s.SkipSpace();
    }
    // The declaration is read to its end before the external subset is pushed, so after the Pop
    // the cursor stands right behind it in the document.
    m_s.Expect(">", "'>' expected at the end of the document type declaration");
    if (!external.present)
        return;
    // [30] extSubset ::= TextDecl? extSubsetDecl, read after the internal subset
    // so that the internal declarations take precedence.
    m_dtd.hasExternalSubset = true;
    const std::string address = ResolveExternalAddress(m_documentAddress, m_documentAddress, external.systemId);
    // The string belongs to m_loaded, so the pointers the source takes into it outlast this call.
    const std::string& text = LoadExternalText(address);
    Source source;
    source.begin = source.pos = text.data();
    source.end = text.data() + text.size();
    source.where = address;
    source.external = true;
    source.declSep = true;
    source.base = address;
    m_s.Push(std::move(source));
    // The subset has no closing mark of its own; the end of its text ends it.
    ParseDeclarations(End::Source);
    m_s.Pop();
}

// [28b] intSubset and [31] extSubsetDecl ::= (markupdecl | conditionalSect | DeclSep)*
void DtdReader::ParseDeclarations(End end)
{
    for (;;) {
        m_s.SkipSpace();
        if (m_s.AtEnd()) {
            // A parameter entity opened inside a declaration (a conditional
            // section's keyword, say) may end here; one read between
            // declarations is closed by its reader.
            if (m_s.Top().entity && !m_s.Top().declSep) {
                LeaveEntity(m_s);
                continue;
            }
            if (end == End::Source)
                return;
            m_s.Fail("Unexpected end of file in the document type declaration");
        }
        // The bracket counts only for the internal subset itself. A parameter entity's
        // declarations are read with End::Source, so a ']' in its text cannot close the subset and
        // fails as a missing declaration instead.
        if (end == End::Bracket && m_s.Peek(']'))
            return;
        // The mark is left for ParseConditionalSect to step over.
        if (end == End::SectionEnd && m_s.Peek("]]>"))
            return;
        // [28a] DeclSep ::= PEReference | S
        if (m_s.Peek('%'))
            ParsePEReferenceBetweenDeclarations();
        else
            ParseMarkupDecl();
    }
}

// [29] markupdecl ::= elementdecl | AttlistDecl | EntityDecl | NotationDecl | PI | Comment
void DtdReader::ParseMarkupDecl()
{
    // Remembers how many sources are open as the declaration starts. SkipDeclSpace may leave
    // entities entered after this point, but not the source the declaration began in.
    m_declFloor = m_s.Depth();
    if (m_s.Peek("<!ELEMENT"))
        ParseElementDecl();
    else if (m_s.Peek("<!ATTLIST"))
        ParseAttlistDecl();
    else if (m_s.Peek("<!ENTITY"))
        ParseEntityDecl();
    else if (m_s.Peek("<!NOTATION"))
        ParseNotationDecl();
    else if (m_s.Peek("<!--"))
        ParseComment(m_s);
    else if (m_s.Peek("<?"))
        ParsePI(m_s);
    else if (m_s.Peek("<!["))
        ParseConditionalSect();
    else
        m_s.Fail("Markup declaration expected in the document type declaration");
}

// [45] elementdecl ::= '<!ELEMENT' S Name S contentspec S? '>'
// [46] contentspec ::= 'EMPTY' | 'ANY' | Mixed | children
void DtdReader::ParseElementDecl()
{
    m_s.cursor += 9;
    ExpectDeclSpace("after <!ELEMENT");
    m_s.ParseName("as an element type name");
    ExpectDeclSpace("after the element type name");
    // The content model is checked for form and then forgotten, since nothing here validates
    // elements against it.
    if (!m_s.Skip("EMPTY") && !m_s.Skip("ANY")) {
        if (!m_s.Peek('('))
            m_s.Fail("Element content model expected: EMPTY, ANY or '('");
        ParseContentGroup();
    }
    SkipDeclSpace();
    m_s.Expect(">", "'>' expected at the end of an element type declaration");
}

// [51] Mixed ::= '(' S? '#PCDATA' (S? '|' S? Name)* S? ')*' | '(' S? '#PCDATA' S? ')'
// [49] choice ::= '(' S? cp ( S? '|' S? cp )+ S? ')'
// [50] seq ::= '(' S? cp ( S? ',' S? cp )* S? ')'
void DtdReader::ParseContentGroup()
{
    // Steps over the '(' that the caller has seen. Nested groups come back here through
    // ParseContentParticle.
    ++m_s.cursor;
    SkipDeclSpace();
    if (m_s.Skip("#PCDATA")) {
        bool names = false;
        for (;;) {
            SkipDeclSpace();
            if (!m_s.Skip("|"))
                break;
            SkipDeclSpace();
            m_s.ParseName("in a mixed content model");
            names = true;
        }
        m_s.Expect(")", "')' expected at the end of a mixed content model");
        // With element names the '*' is compulsory, as in (#PCDATA|a)*; after a lone (#PCDATA) it
        // may be left out.
        if (names)
            m_s.Expect("*", "')*' expected at the end of a mixed content model with element names");
        else
            m_s.Skip("*");
        return;
    }
    ParseContentParticle();
    // Zero until the first separator is read, which then binds the whole group: (a|b,c) fails at
    // the comma, while (a|(b,c)) passes because the inner group has a separator of its own. A
    // group with one particle needs none.
    char separator = 0;
    for (;;) {
        SkipDeclSpace();
        if (m_s.Skip(")"))
            break;
        if (m_s.AtEnd() || (*m_s.cursor != '|' && *m_s.cursor != ','))
            m_s.Fail("'|', ',' or ')' expected in a content model");
        if (separator && *m_s.cursor != separator)
            m_s.Fail("'|' and ',' mixed in one content model group");
        separator = *m_s.cursor++;
        SkipDeclSpace();
        ParseContentParticle();
    }
    // The occurrence mark has to follow the ')' directly, with no space skipped before it.
    if (m_s.Peek('?') || m_s.Peek('*') || m_s.Peek('+'))
        ++m_s.cursor;
}

// [48] cp ::= (Name | choice | seq) ('?' | '*' | '+')?
void DtdReader::ParseContentParticle()
{
    if (m_s.Peek('(')) {
        if (m_s.cursor + 1 < m_s.end && std::string_view(m_s.cursor + 1, std::min<size_t>(7, m_s.end - m_s.cursor - 1)) == "#PCDATA")
            m_s.Fail("#PCDATA allowed only at the start of a mixed content model");
        ParseContentGroup();
        // The group has already taken its own occurrence mark.
        return;
    }
    m_s.ParseName("in a content model");
    if (m_s.Peek('?') || m_s.Peek('*') || m_s.Peek('+'))
        ++m_s.cursor;
}

// [52] AttlistDecl ::= '<!ATTLIST' S Name AttDef* S? '>'
// [53] AttDef ::= S Name S AttType S DefaultDecl
// [60] DefaultDecl ::= '#REQUIRED' | '#IMPLIED' | (('#FIXED' S)? AttValue)
void DtdReader::ParseAttlistDecl()
{
    m_s.cursor += 9;
    ExpectDeclSpace("after <!ATTLIST");
    // Copied because the view points into the scanner's text, and the definitions that follow may
    // enter and leave other sources.
    const std::string element(m_s.ParseName("as an element type name"));
    for (;;) {
        // A declaration may end without a single definition, so '>' is accepted before the space
        // is demanded.
        const bool spaced = SkipDeclSpace();
        if (m_s.Skip(">"))
            break;
        if (!spaced)
            m_s.Fail("White space expected before an attribute definition");
        AttributeDecl decl;
        decl.name = m_s.ParseName("as an attribute name");
        ExpectDeclSpace("after the attribute name");
        ParseAttType(decl.cdata);
        ExpectDeclSpace("after the attribute type");
        if (!m_s.Skip("#REQUIRED") && !m_s.Skip("#IMPLIED")) {
            if (m_s.Skip("#FIXED"))
                ExpectDeclSpace("after #FIXED");
            // Whatever is neither #REQUIRED nor #IMPLIED must be a quoted default. References in
            // it are resolved against the entities declared so far.
            ParseAttValue(m_s, m_dtd, m_budget, decl.defaultValue);
            // Done once here, so ContentReader can append the default to an element's values
            // unchanged.
            if (!decl.cdata)
                CollapseBlanks(decl.defaultValue, 0);
            decl.hasDefault = true;
        }
        // The definition has still been parsed in full, so errors of form are reported even when
        // its content is dropped.
        if (m_dtd.ignoreLaterDeclarations)
            continue;
        // The first declaration of an attribute binds.
        auto& declared = m_dtd.attributes[element];
        // An earlier definition without a default wins as well: if the internal subset declares b
        // as #IMPLIED and the external one gives it the default "x", b gets no default.
        bool known = false;
        for (const AttributeDecl& earlier : declared)
            known = known || earlier.name == decl.name;
        if (!known)
            declared.push_back(std::move(decl));
    }
}

// [54] AttType ::= StringType | TokenizedType | EnumeratedType
void DtdReader::ParseAttType(bool& cdata)
{
    // Stays false for enumerations, notations and tokenized types, whose values are trimmed and
    // collapsed; the keyword CDATA alone sets it.
    cdata = false;
    if (m_s.Peek('(')) {
        // [59] Enumeration ::= '(' S? Nmtoken (S? '|' S? Nmtoken)* S? ')'
        ++m_s.cursor;
        // The body runs before the '|' is tested, so the list asks for at least one token.
        do {
            SkipDeclSpace();
            m_s.ParseNmtoken("in an enumerated attribute type");
            SkipDeclSpace();
        } while (m_s.Skip("|"));
        m_s.Expect(")", "')' expected at the end of an enumerated attribute type");
        return;
    }
    const std::string_view type = m_s.ParseName("as an attribute type");
    if (type == "CDATA") {
        cdata = true;
    } else if (type == "NOTATION") {
        // [58] NotationType ::= 'NOTATION' S '(' S? Name (S? '|' S? Name)* S? ')'
        ExpectDeclSpace("after NOTATION");
        m_s.Expect("(", "'(' expected after NOTATION");
        do {
            SkipDeclSpace();
            m_s.ParseName("in a notation type");
            SkipDeclSpace();
        } while (m_s.Skip("|"));
        m_s.Expect(")", "')' expected at the end of a notation type");
    } else if (type != "ID" && type != "IDREF" && type != "IDREFS" && type != "ENTITY" && type != "ENTITIES"
        && type != "NMTOKEN" && type != "NMTOKENS") {
        // The cursor stands right behind the keyword, so going back by its length points the error
        // at its start.
        m_s.FailAt(m_s.cursor - type.size(), "Unknown attribute type '" + std::string(type) + "'");
    }
}

// [71] GEDecl ::= '<!ENTITY' S Name S EntityDef S? '>'
// [72] PEDecl ::= '<!ENTITY' S '%' S Name S PEDef S? '>'
// [73] EntityDef ::= EntityValue | (ExternalID NDataDecl?) ; [74] PEDef ::= EntityValue | ExternalID
void DtdReader::ParseEntityDecl()
{
    m_s.cursor += 8;
    ExpectDeclSpace("after <!ENTITY");
    // The '%' survives the space skipping before it: SkipDeclSpace takes it for a reference only
    // when a name follows directly, and here a blank must come next.
    const bool parameter = m_s.Skip("%");
    if (parameter)
        ExpectDeclSpace("after '%' in a parameter entity declaration");
    EntityDecl entity;
    entity.name = m_s.ParseName("as an entity name");
    ExpectDeclSpace("after the entity name");
    // More than one open source means the external subset or a parameter entity, even one
    // referenced from the internal subset.
    entity.declaredExternally = m_s.Depth() > 1;
    // Recorded now because the system identifier is resolved when the entity is used, perhaps
    // while a different source is being read.
    entity.base = CurrentBase();
    if (m_s.Peek('"') || m_s.Peek('\'')) {
        entity.text = ParseEntityValue();
    } else {
        entity.external = true;
        entity.systemId = ParseExternalId(false).systemId;
        // [76] NDataDecl ::= S 'NDATA' S Name
        const bool spaced = SkipDeclSpace();
        if (m_s.Peek("NDATA")) {
            // The space before NDATA is needed only if the keyword follows; without it the
            // declaration may end at once.
            if (parameter)
                m_s.Fail("A parameter entity cannot be unparsed (NDATA)");
            if (!spaced)
                m_s.Fail("White space expected before NDATA");
            m_s.cursor += 5;
            ExpectDeclSpace("after NDATA");
            m_s.ParseName("as a notation name");
            entity.unparsed = true;
        }
    }
    SkipDeclSpace();
    m_s.Expect(">", "'>' expected at the end of an entity declaration");
    // Checked after the whole declaration is read, so a skipped one still has to be well formed.
    if (m_dtd.ignoreLaterDeclarations)
        return;
    // The two kinds have separate name spaces: %x; and &x; can both be declared without hiding
    // each other.
    auto& entities = parameter ? m_dtd.parameter : m_dtd.general;
    entities.emplace(entity.name, std::move(entity));  // the first declaration binds
}

// [9] EntityValue ::= '"' ([^%&"] | PEReference | Reference)* '"' | "'" ([^%&'] | PEReference | Reference)* "'"
std::string DtdReader::ParseEntityValue()
{
    // The opening quote also closes the literal, so the other kind may stand inside it.
    // AppendEntityValueText stops on the closing quote without taking it.
    const char quote = *m_s.cursor++;
    std::string value;
    AppendEntityValueText(value, quote);
    ++m_s.cursor;
    return value;
}

// Character references and parameter entities are replaced in the literal;
// general entity references are kept for when the entity is used.
void DtdReader::AppendEntityValueText(std::string& out, char quote)
{
    for (;;) {
        if (m_s.AtEnd()) {
            // A quote of 0 marks the replacement text of a parameter entity inside the literal. It
            // ends with its source, and quotation marks in it are ordinary characters that do not
            // close the outer literal.
            if (quote == 0)
                return;
            m_s.Fail("Unexpected end of file in an entity value");
        }
        const char c = *m_s.cursor;
        if (c == quote)
            return;
        const char* at = m_s.cursor;
        if (c == '%') {
            ++m_s.cursor;
            const std::string_view name = m_s.ParseName("in a parameter entity reference");
            m_s.Expect(";", "Parameter entity reference not terminated by ';'");
            if (!InExternal())
                m_s.FailAt(at, "Parameter entity reference not allowed inside a declaration of the internal subset");
            if (EntityDecl* entity = LookUpParameterEntity(name, at)) {
                // Entered, read to its end by recursion and left again here, so the closing quote
                // is looked for in the source where the literal began. An entity that was not
                // found adds nothing.
                EnterParameterEntity(*entity, false);
                AppendEntityValueText(out, 0);
                LeaveEntity(m_s);
            }
        } else if (c == '&') {
            ++m_s.cursor;
            // The character is put in now and can form markup when the entity is used later: the
            // literal &#38;lt; is stored as &lt;.
            if (m_s.Skip("#")) {
                AppendUtf8(out, m_s.ParseCharRefBody());
                continue;
            }
            const std::string_view name = m_s.ParseName("in an entity reference");
            m_s.Expect(";", "Entity reference not terminated by ';'");
            // Copied back unresolved, so the entity it names may be declared later.
            out += '&';
            out += name;
            out += ';';
        } else {
            m_s.NextChar();
            out.append(at, static_cast<size_t>(m_s.cursor - at));
        }
    }
}

// [82] NotationDecl ::= '<!NOTATION' S Name S (ExternalID | PublicID) S? '>'
void DtdReader::ParseNotationDecl()
{
    m_s.cursor += 10;
    ExpectDeclSpace("after <!NOTATION");
    m_s.ParseName("as a notation name");
    ExpectDeclSpace("after the notation name");
    // With true a public identifier may stand alone. The result is dropped, as notations are not
    // stored.
    ParseExternalId(true);
    SkipDeclSpace();
    m_s.Expect(">", "'>' expected at the end of a notation declaration");
}

// [61] conditionalSect ::= includeSect | ignoreSect
// [62] includeSect ::= '<![' S? 'INCLUDE' S? '[' extSubsetDecl ']]>'
// [63] ignoreSect ::= '<![' S? 'IGNORE' S? '[' ignoreSectContents* ']]>'
void DtdReader::ParseConditionalSect()
{
    if (!InExternal())
        m_s.Fail("Conditional sections are allowed only in the external subset");
    m_s.cursor += 3;
    // A parameter entity may supply the keyword. When its text runs out, the skip after the
    // keyword leaves it, so the '[' is read from the outer source.
    SkipDeclSpace();
    if (m_s.Skip("INCLUDE")) {
        SkipDeclSpace();
        m_s.Expect("[", "'[' expected after INCLUDE");
        ParseDeclarations(End::SectionEnd);
        // ParseDeclarations returned with the cursor on the three closing characters.
        m_s.cursor += 3;
    } else if (m_s.Skip("IGNORE")) {
        SkipDeclSpace();
        m_s.Expect("[", "'[' expected after IGNORE");
        ParseIgnoreSectContents();
    } else {
        m_s.Fail("INCLUDE or IGNORE expected in a conditional section");
    }
}

// [64] ignoreSectContents ::= Ignore ('<![' ignoreSectContents ']]>' Ignore)*
void DtdReader::ParseIgnoreSectContents()
{
    // Nothing inside is parsed, not even parameter entity references; only section marks are
    // counted. One nested section takes the depth from 1 to 2 and back to 1, and the next closing
    // mark brings it to 0 and ends the outer one.
    size_t depth = 1;
    while (!m_s.AtEnd()) {
        if (m_s.Skip("<![")) {
            ++depth;
        } else if (m_s.Skip("]]>")) {
            if (--depth == 0)
                return;
        } else {
            m_s.NextChar();
        }
    }
    m_s.Fail("Unexpected end of file in an ignored section");
}

// [75] ExternalID ::= 'SYSTEM' S SystemLiteral | 'PUBLIC' S PubidLiteral S SystemLiteral
// [83] PublicID ::= 'PUBLIC' S PubidLiteral
DtdReader::ExternalId DtdReader::ParseExternalId(bool publicIdAlone)
{
    ExternalId id;
    // Lets ParseDoctypeDecl tell a parsed identifier from the default object it starts with when
    // there is no external subset.
    id.present = true;
    if (m_s.Skip("SYSTEM")) {
        ExpectDeclSpace("after SYSTEM");
        id.systemId = ParseSystemLiteral();
    } else if (m_s.Skip("PUBLIC")) {
        ExpectDeclSpace("after PUBLIC");
        // The public identifier is checked but not kept; addresses are resolved from the system
        // identifier alone.
        ParsePubidLiteral();
        const bool spaced = SkipDeclSpace();
        if (m_s.Peek('"') || m_s.Peek('\'')) {
            if (!spaced)
                m_s.Fail("White space expected between the public and the system identifier");
            id.systemId = ParseSystemLiteral();
        } else if (!publicIdAlone) {
            m_s.Fail("System identifier expected after the public identifier");
        }
    } else {
        m_s.Fail("SYSTEM or PUBLIC expected");
    }
    return id;
}

// [11] SystemLiteral ::= ('"' [^"]* '"') | ("'" [^']* "'")
std::string DtdReader::ParseSystemLiteral()
{
    if (!m_s.Peek('"') && !m_s.Peek('\''))
        m_s.Fail("Quoted system identifier expected");
    const char quote = *m_s.cursor++;
    const char* start = m_s.cursor;
    // No reference is recognised in here, so '%' and '&' are kept as typed.
    while (!m_s.AtEnd() && *m_s.cursor != quote)
        m_s.NextChar();
    if (m_s.AtEnd())
        m_s.Fail("Unexpected end of file in a system identifier");
    std::string literal(start, static_cast<size_t>(m_s.cursor - start));
    ++m_s.cursor;
    return literal;
}

// [12] PubidLiteral ::= '"' PubidChar* '"' | "'" (PubidChar - "'")* "'"
void DtdReader::ParsePubidLiteral()
{
    if (!m_s.Peek('"') && !m_s.Peek('\''))
        m_s.Fail("Quoted public identifier expected");
    const char quote = *m_s.cursor++;
    while (!m_s.AtEnd() && *m_s.cursor != quote) {
        // Bytes from 0x80 on have no flags and are refused here. The apostrophe has the flag, but
        // in a literal quoted with apostrophes the loop test ends the literal first.
        if (!HasFlag(static_cast<unsigned char>(*m_s.cursor), kPubidFlag))
            m_s.Fail("Character not allowed in a public identifier");
        ++m_s.cursor;
    }
    if (m_s.AtEnd())
        m_s.Fail("Unexpected end of file in a public identifier");
    ++m_s.cursor;
}

// [69] PEReference ::= '%' Name ';' as a DeclSep: its text must hold whole declarations.
void DtdReader::ParsePEReferenceBetweenDeclarations()
{
    const char* at = m_s.cursor++;
    const std::string_view name = m_s.ParseName("in a parameter entity reference");
    m_s.Expect(";", "Parameter entity reference not terminated by ';'");
    EntityDecl* entity = LookUpParameterEntity(name, at);
    // An undeclared entity is passed over; LookUpParameterEntity has already noted what follows
    // from that.
    if (!entity)
        return;
    // Passing true makes ParseDeclarations return at the end of this text instead of popping the
    // source itself, so the LeaveEntity below matches this call.
    EnterParameterEntity(*entity, true);
    ParseDeclarations(End::Source);
    LeaveEntity(m_s);
}

// White space inside a declaration. In external text a parameter-entity
// reference may stand here; its text counts as padded with blanks.
bool DtdReader::SkipDeclSpace()
{
    bool spaced = false;
    for (;;) {
        if (m_s.SkipSpace())
            spaced = true;
        // An entity entered inside the declaration has run out: go on in the source behind it and
        // count the boundary as a blank. At the floor the end of the text is left for the caller
        // to report.
        if (m_s.AtEnd() && m_s.Depth() > m_declFloor) {
            LeaveEntity(m_s);
            spaced = true;
            continue;
        }
        if (!m_s.Peek('%'))
            return spaced;
        const char* at = m_s.cursor++;
        // A '%' without a name behind it is the mark of a parameter entity declaration, so it is
        // put back for ParseEntityDecl.
        if (!m_s.PeekNameStart()) {
            m_s.cursor = at;
            return spaced;
        }
        if (!InExternal())
            m_s.FailAt(at, "Parameter entity reference not allowed inside a declaration of the internal subset");
        const std::string_view name = m_s.ParseName("in a parameter entity reference");
        m_s.Expect(";", "Parameter entity reference not terminated by ';'");
        // The loop goes on inside the entity's text, which may itself begin with space or another
        // reference. An unknown entity has no text but still counts as a blank.
        if (EntityDecl* entity = LookUpParameterEntity(name, at))
            EnterParameterEntity(*entity, false);
        spaced = true;
    }
}

void DtdReader::ExpectDeclSpace(const char* context)
{
    if (!SkipDeclSpace())
        m_s.Fail(std::string("White space expected ") + context);
}

std::string DtdReader::CurrentBase() const
{
    const std::string base = m_s.Base();
    // An empty base stands for the document itself, whose address is used instead.
    return base.empty() ? m_documentAddress : base;
}

EntityDecl* DtdReader::LookUpParameterEntity(std::string_view name, const char* at)
{
    // Set even when the entity turns out to be undeclared. Unless the document is standalone, it
    // makes a later reference to an undeclared general entity something to pass over.
    m_dtd.hasPeReferences = true;
    const auto found = m_dtd.parameter.find(std::string(name));
    if (found == m_dtd.parameter.end()) {
        // Declaring it is a matter of validity; a reader without validation
        // passes over it, and then processes no later entity or attribute-list
        // declaration, which it might have overridden.
        if (!m_dtd.standalone)
            m_dtd.ignoreLaterDeclarations = true;
        return nullptr;
    }
    // The flag is set on entry, so an entity reached again through its own text is stopped here:
    // %a; whose text uses %b; whose text uses %a;.
    if (found->second.open)
        m_s.FailAt(at, "Recursive reference to the parameter entity '" + std::string(name) + "'");
    // The pointer stays valid while the entity's text declares further entities, because
    // unordered_map keeps its elements in place when it grows.
    return &found->second;
}

// Prepares an entity's text as a new source and pushes it; each caller has to see that it is left
// again. Limits are checked before the push, and the source points into entity.text, which must
// not change while it is being read.
void DtdReader::EnterParameterEntity(EntityDecl& entity, bool declSep)
{
    if (m_s.Depth() > m_budget.maxDepth)
        m_s.Fail("Entity references nested more than " + std::to_string(m_budget.maxDepth) + " deep at '%" + entity.name + "'");
    std::string address;
    if (entity.external) {
        address = ResolveExternalAddress(m_documentAddress, entity.base, entity.systemId);
        // Fetched at the first reference and kept, so further references cost no external
        // resource.
        if (!entity.loaded) {
            entity.text = LoadExternalText(address);
            entity.loaded = true;
        }
    }
    // The full size is charged at each entry, not once per entity: ten references to a text of
    // 1000 bytes add 10000.
    m_budget.expandedChars += entity.text.size();
    if (m_budget.expandedChars > m_budget.maxExpandedChars)
        m_s.Fail("Entity expansion limit exceeded: the entities of this document expand to more than "
            + std::to_string(m_budget.maxExpandedChars) + " characters");
    Source source;
    source.begin = source.pos = entity.text.data();
    source.end = entity.text.data() + entity.text.size();
    source.where = address;
    source.parameterEntity = true;
    // An internal entity referenced from external text keeps the wider rules of that text, such as
    // references inside declarations.
    source.external = entity.external || InExternal();
    source.declSep = declSep;
    source.entity = &entity;
    source.base = address;
    entity.open = true;
    m_s.Push(std::move(source));
}

// Fetches an external subset or external parameter entity and makes it UTF-8
// text without its text declaration [77].
const std::string& DtdReader::LoadExternalText(const std::string& address)
{
    // Counted before the fetch: with a limit of 32, the 33rd request fails without reaching
    // m_fetch.
    if (++m_budget.externalResources > m_budget.maxExternalResources)
        m_s.Fail("Too many external resources in the document type declaration (more than "
            + std::to_string(m_budget.maxExternalResources) + ")");
    InputText input = DecodeByteOrderMark(m_fetch(address));
    Source whole;
    whole.begin = whole.pos = input.text.data() + input.start;
    whole.end = input.text.data() + input.text.size();
    whole.where = address;
    // A scanner of its own reads the declaration, leaving the main one untouched; the place where
    // it stops gives the offset of the real text.
    Scanner probe(whole);
    const XmlDeclaration declaration = ParseXmlDeclaration(probe, DeclarationKind::External);
    const auto offset = static_cast<size_t>(probe.cursor - input.text.data());
    // A byte order mark outranks the declared encoding. Conversion starts behind the declaration,
    // which has already been read.
    if (!input.byteOrderMark && NamesLatin1(declaration))
        SwitchToLatin1(input.text, offset);
    NormalizeLineEnds(input.text, offset);
    // Each string sits in its own allocation, so the returned reference and pointers into the text
    // survive when m_loaded grows.
    m_loaded.push_back(std::make_shared<std::string>(input.text.substr(offset)));
    return *m_loaded.back();
}

}  // namespace zsr::xml
