// Elements, attributes and content. This is the hot path of a large list: the
// loops over character data and attribute values run on local pointers and a
// lookup table, and every string lands in one of the document's arenas.
#include "service/filelist/xml/ContentReader.h"

#include <cstring>
#include <unordered_set>

#include "service/filelist/xml/CharClass.h"
#include "service/filelist/xml/EntityReference.h"
#include "service/filelist/xml/Markup.h"
#include "service/filelist/xml/Utf8.h"

namespace zsr::xml {
namespace {

// Builds the element tree from the document element's markup, appending names, attributes and text
// to storage the Document owns. ParseContent looks at the next character and hands over to one
// parser; ParseReference calls it again for an entity's text, so entities nest by recursion while
// elements nest on the m_open stack. An element's record is appended at its start tag, and
// FinishElement fills in its text range at the end tag. Text collects in a run that BeginRun opens
// and FlushRun closes, which must happen before m_open changes, because the innermost open element
// decides about white space.
constexpr size_t kMaxArena = 0xFFFFFFF0;

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A run outside CDATA: white space removed at both ends, each inner stretch
// made one blank; in place from `begin` on.
void NormalizeRun(std::string& text, size_t begin)
{
    // A blank is written only after white space was skipped, so write cannot overtake read. Blanks
    // before the first kept character are dropped because write still equals begin; blanks at the
    // end stay pending and are not written. " a  b " becomes "a b".
    char* data = text.data();
    const size_t size = text.size();
    size_t write = begin;
    bool pendingBlank = false;
    for (size_t read = begin; read < size; ++read) {
        const char c = data[read];
        if (IsWhite(c)) {
            pendingBlank = write > begin;
            continue;
        }
        if (pendingBlank)
            data[write++] = ' ';
        pendingBlank = false;
        data[write++] = c;
    }
    text.resize(write);
}

}  // namespace

// m_text and m_values refer to the document's own arenas, so appending to them changes the
// document. Interning xml:space once lets attribute names be compared with it as numbers.
ContentReader::ContentReader(Scanner& scanner, Document& document, Dtd& dtd, EntityBudget& budget)
    : m_s(scanner)
    , m_document(document)
    , m_dtd(dtd)
    , m_budget(budget)
    , m_text(document.m_text)
    , m_values(document.m_values)
    , m_xmlSpaceName(document.InternName("xml:space"))
{
}

void ContentReader::ParseRootElement()
{
    // An empty-element tag leaves m_open empty, and then there is no content to read.
    ParseStartTag();
    if (!m_open.empty())
        ParseContent(0);
}

// [43] content ::= CharData? ((element | Reference | CDSect | PI | Comment) CharData?)*
// Read until the document element closes, or to the end of an entity's text.
void ContentReader::ParseContent(size_t floor)
{
    // The floor is the number of elements open when an entity was entered, 0 for the document
    // itself. Running out of input is a normal end inside an entity and an error in the document.
    // The run stays open on that return, so text after the reference continues it.
    const bool inEntity = floor > 0 || m_s.Depth() > 1;
    for (;;) {
        m_s.ReleaseReadDocument();
        if (m_s.AtEnd()) {
            if (inEntity)
                return;
            m_s.Fail("Unexpected end of file: element <" + std::string(m_document.At(m_open.back().index).Name())
                + "> is not closed");
        }
        const char c = *m_s.cursor;
        if (c == '<') {
            const char next = m_s.cursor + 1 < m_s.end ? m_s.cursor[1] : '\0';
            // Done before each kind of markup, comments and processing instructions included: a
            // comment between "a" and "b" makes two runs and the text "a b".
            FlushRun();
            if (next == '/') {
                ParseEndTag(floor);
                if (m_open.empty())
                    return;
            } else if (next == '!') {
                if (m_s.Peek("<!--"))
                    ParseComment(m_s);
                else if (m_s.Peek("<![CDATA["))
                    ParseCDSect();
                else
                    m_s.Fail("Markup declaration not allowed in content");
            } else if (next == '?') {
                ParsePI(m_s);
            } else {
                ParseStartTag();
            }
        } else if (c == '&') {
            ParseReference(floor);
        } else {
            ParseCharData();
        }
    }
}

// [40] STag ::= '<' Name (S Attribute)* S? '>'
// [44] EmptyElemTag ::= '<' Name (S Attribute)* S? '/>'
void ContentReader::ParseStartTag()
{
    ++m_s.cursor;
    const uint32_t name = m_document.InternName(m_s.ParseName("after '<'"));
    const auto index = static_cast<uint32_t>(m_document.m_elements.Size());
    const auto firstAttribute = static_cast<uint32_t>(m_document.m_attributes.Size());
    // kNoIndex stands for a missing parent, child or sibling, so no element may have it as its
    // index.
    if (index == kNoIndex)
        m_s.Fail("Document too large: too many elements");
    bool preserve = !m_open.empty() && m_open.back().preserve;
    // The whole tag is read before another element can start, so the attributes of one element lie
    // side by side from firstAttribute on.
    ParseAttributes(name, firstAttribute, preserve);

    Element element;
    element.m_document = &m_document;
    element.m_name = name;
    element.m_textBegin = element.m_textEnd = static_cast<uint32_t>(m_text.size());
    element.m_firstAttribute = firstAttribute;
    const size_t attributeCount = m_document.m_attributes.Size() - firstAttribute;
    // Defaults from the DTD count too. The field has 16 bits, in which 65536 would wrap to 0.
    if (attributeCount > 0xFFFF)
        m_s.Fail("Too many attributes in one element (more than 65535)");
    element.m_attributeCount = static_cast<uint16_t>(attributeCount);
    element.m_parent = m_open.empty() ? kNoIndex : m_open.back().index;
    element.m_firstChild = kNoIndex;
    element.m_nextSibling = kNoIndex;
    element.m_detached = false;
    m_document.m_elements.PushBack(element);
    if (!m_open.empty()) {
        // lastChild lets a child be linked without walking its siblings. If element 0 has the
        // children 1 and 4, element 0 gets m_firstChild 1 and element 1 gets m_nextSibling 4.
        OpenElement& parent = m_open.back();
        if (parent.lastChild == kNoIndex)
            m_document.m_elements[parent.index].m_firstChild = index;
        else
            m_document.m_elements[parent.lastChild].m_nextSibling = index;
        parent.lastChild = index;
    }
    // An empty element never enters m_open and keeps the empty text range set above.
    if (m_s.Skip("/>"))
        return;
    ++m_s.cursor;  // '>'
    m_open.push_back(OpenElement {index, kNoIndex, m_text.size(), preserve});
}

// [41] Attribute ::= Name Eq AttValue, with the defaults and types of the
// attribute-list declarations applied.
void ContentReader::ParseAttributes(uint32_t elementName, uint32_t firstAttribute, bool& preserve)
{
    const std::vector<AttributeDecl>* declared = DeclaredAttributes(elementName);
    auto& records = m_document.m_attributes;
    std::unordered_set<uint32_t> manyNames;
    const auto noteXmlSpace = [&](uint32_t name, std::string_view value) {
        if (name != m_xmlSpaceName)
            return;
        if (value == "preserve")
            preserve = true;
        else if (value == "default")
            preserve = false;
    };
    for (;;) {
        const bool spaced = m_s.SkipSpace();
        if (m_s.Peek('>') || m_s.Peek("/>"))
            break;
        if (m_s.AtEnd())
            m_s.Fail("Unexpected end of file in a start tag");
        // Tested after the end of the tag, which needs no space before it; b="1"c="2" is refused.
        if (!spaced)
            m_s.Fail("White space or the end of the start tag expected");
        const char* at = m_s.cursor;
        const std::string_view attributeName = m_s.ParseName("as an attribute name");
        const uint32_t name = m_document.InternName(attributeName);
        m_s.SkipSpace();
        m_s.Expect("=", "'=' expected after the attribute name");
        m_s.SkipSpace();
        const size_t valueBegin = m_values.size();
        ParseAttValue(m_s, m_dtd, m_budget, m_values);

        const size_t count = records.Size() - firstAttribute;
        bool duplicate = false;
        // Below 64 earlier attributes a scan of the records is enough. At the 65th the set is
        // filled with the 64 names recorded so far, and from then on insert both tests and adds a
        // name, so a tag with thousands of attributes does not take quadratic time.
        if (count < 64) {
            for (size_t i = firstAttribute; i < records.Size() && !duplicate; ++i)
                duplicate = records[i].name == name;
        } else {
            if (manyNames.empty())
                for (size_t i = firstAttribute; i < records.Size(); ++i)
                    manyNames.insert(records[i].name);
            duplicate = !manyNames.insert(name).second;
        }
        if (duplicate)
            m_s.FailAt(at, "Attribute '" + std::string(m_document.NameOf(name)) + "' given twice");
        if (declared) {
            for (const AttributeDecl& decl : *declared)
                if (!decl.cdata && decl.name == m_document.NameOf(name))
                    CollapseBlanks(m_values, valueBegin);
        }
        // Offsets into the arena are stored as 32-bit numbers. A record holds just the end of its
        // value, which begins where the value before it ended.
        if (m_values.size() > kMaxArena)
            m_s.Fail("Document too large");
        records.PushBack({name, static_cast<uint32_t>(m_values.size())});
        noteXmlSpace(name, std::string_view(m_values).substr(valueBegin));
    }
    if (!declared)
        return;
    // Taken before defaults are added: a default needs comparing only with attributes written in
    // the tag, since DtdReader keeps one declaration per name.
    const size_t given = records.Size();
    for (const AttributeDecl& decl : *declared) {
        if (!decl.hasDefault)
            continue;
        const uint32_t name = m_document.InternName(decl.name);
        bool present = false;
        for (size_t i = firstAttribute; i < given && !present; ++i)
            present = records[i].name == name;
        if (present)
            continue;
        m_values += decl.defaultValue;
        if (m_values.size() > kMaxArena)
            m_s.Fail("Document too large");
        records.PushBack({name, static_cast<uint32_t>(m_values.size())});
        noteXmlSpace(name, decl.defaultValue);
    }
}

// [42] ETag ::= '</' Name S? '>'
void ContentReader::ParseEndTag(size_t floor)
{
    const char* at = m_s.cursor;
    m_s.cursor += 2;
    const std::string_view name = m_s.ParseName("after '</'");
    m_s.SkipSpace();
    // An entity's text may not close an element that was opened outside it.
    if (m_open.size() <= floor)
        m_s.FailAt(at, "End tag </" + std::string(name) + "> has no start tag in the same entity");
    const std::string_view expected = m_document.At(m_open.back().index).Name();
    if (name != expected)
        m_s.FailAt(at, "Mismatched end tag: expected </" + std::string(expected) + ">, found </" + std::string(name) + ">");
    m_s.Expect(">", "'>' expected at the end of an end tag");
    FinishElement();
}

void ContentReader::FinishElement()
{
    const OpenElement open = m_open.back();
    m_open.pop_back();
    if (m_text.size() > kMaxArena)
        m_s.Fail("Document too large");
    Element& element = m_document.m_elements[open.index];
    // Text of inner elements lies between the mark and the arena's end, so it belongs to this
    // element too. With "x" in an outer element followed by an inner one holding "y", the arena is
    // "x y": the inner mark is 1 and its range 2 to 3, the outer mark is 0 and its range 0 to 3.
    if (m_text.size() == open.textMark) {
        element.m_textBegin = element.m_textEnd = static_cast<uint32_t>(open.textMark);
    } else {
        // The first run after the mark was joined to earlier text by a blank.
        element.m_textBegin = static_cast<uint32_t>(open.textMark + (open.textMark > 0 ? 1 : 0));
        element.m_textEnd = static_cast<uint32_t>(m_text.size());
    }
}

// [14] CharData ::= [^<&]* - ([^<&]* ']]>' [^<&]*)
void ContentReader::ParseCharData()
{
    BeginRun();
    for (;;) {
        const char* p = m_s.cursor;
        const char* const end = m_s.end;
        const char* run = p;
        while (p < end && (kAsciiClass[static_cast<unsigned char>(*p)] & kTextFlag))
            ++p;
        m_text.append(run, static_cast<size_t>(p - run));
        m_s.cursor = p;
        if (p == end || *p == '<' || *p == '&')
            return;
        // A ']' is taken singly and the test repeated, so the forbidden sequence at the end of
        // "]]]>" is still found.
        if (*p == ']') {
            if (m_s.Peek("]]>"))
                m_s.Fail("']]>' not allowed in character data");
            m_text += ']';
            ++m_s.cursor;
            continue;
        }
        // CR, other control characters and bytes from 0x80 on arrive here; the bytes NextChar
        // passes over are copied as they stand.
        m_s.NextChar();
        m_text.append(p, static_cast<size_t>(m_s.cursor - p));
    }
}

// [18] CDSect ::= CDStart CData CDEnd ; [20] CData ::= (Char* - (Char* ']]>' Char*))
void ContentReader::ParseCDSect()
{
    m_s.cursor += 9;
    const char* start = m_s.cursor;
    const char* close = nullptr;
    // The bound leaves room for all three closing characters. After a ']' that does not close the
    // section the search moves on by one, so "]]]>" closes at its second ']'.
    for (const char* p = start; p + 2 < m_s.end;) {
        const void* bracket = std::memchr(p, ']', static_cast<size_t>(m_s.end - p));
        if (!bracket)
            break;
        p = static_cast<const char*>(bracket);
        if (p + 2 < m_s.end && p[1] == ']' && p[2] == '>') {
            close = p;
            break;
        }
        ++p;
    }
    if (!close) {
        CheckChars(m_s, m_s.end);
        m_s.Fail("Unexpected end of file in a CDATA section");
    }
    CheckChars(m_s, close);
    // A CDATA section is a contribution of its own, taken unchanged.
    if (close > start) {
        // The run was flushed at the '<', so the section adds its own joining blank, the one
        // FinishElement skips. An empty section adds neither blank nor text.
        if (!m_text.empty())
            m_text += ' ';
        m_text.append(start, static_cast<size_t>(close - start));
    }
    m_s.cursor = close + 3;
}

// [67] Reference ::= EntityRef | CharRef ; a reference stays inside its run.
void ContentReader::ParseReference(size_t)
{
    const char* at = m_s.cursor++;
    if (m_s.Skip("#")) {
        const char32_t c = m_s.ParseCharRefBody();
        // The character joins the run before it is normalised, so a blank written as a character
        // reference is trimmed or collapsed like a typed one, unless white space is preserved.
        BeginRun();
        AppendUtf8(m_text, c);
        return;
    }
    const std::string_view name = m_s.ParseName("in an entity reference");
    m_s.Expect(";", "Entity reference not terminated by ';'");
    // Tried before the DTD. The character goes directly into the text, so a '<' made this way is
    // not read as markup.
    if (const char predefined = PredefinedEntity(name)) {
        BeginRun();
        m_text += predefined;
        return;
    }
    EntityDecl* entity = LookUpGeneralEntity(m_s, m_dtd, name, at);
    // External parsed entities are not loaded: like an undeclared entity that
    // a reader without validation passes over, the reference gives no text.
    if (!entity || entity->external)
        return;
    EnterEntity(m_s, m_dtd, m_budget, *entity);
    const size_t openAtEntry = m_open.size();
    ParseContent(openAtEntry);
    // ParseEndTag keeps the entity from closing outer elements, and this test finds those it
    // leaves open, so elements balance within each entity.
    if (m_open.size() != openAtEntry)
        m_s.Fail("Element <" + std::string(m_document.At(m_open.back().index).Name()) + "> not closed in the entity '"
            + entity->name + "'");
    LeaveEntity(m_s);
}

void ContentReader::BeginRun()
{
    if (m_inRun)
        return;
    m_inRun = true;
    m_runHasBlank = !m_text.empty();
    if (m_runHasBlank)
        m_text += ' ';
    // The run starts behind the joining blank, which NormalizeRun therefore leaves alone.
    m_runStart = m_text.size();
}

void ContentReader::FlushRun()
{
    if (!m_inRun)
        return;
    m_inRun = false;
    const bool preserve = !m_open.empty() && m_open.back().preserve;
    if (!preserve)
        NormalizeRun(m_text, m_runStart);
    // A run that came to nothing takes its blank back. FinishElement recognises an element without
    // text by an arena size equal to its mark, which a stray blank would upset.
    if (m_text.size() == m_runStart)
        m_text.resize(m_runStart - (m_runHasBlank ? 1 : 0));
}

const std::vector<AttributeDecl>* ContentReader::DeclaredAttributes(uint32_t elementName)
{
    if (m_dtd.attributes.empty())
        return nullptr;
    const auto cached = m_declaredByName.find(elementName);
    if (cached != m_declaredByName.end())
        return cached->second;
    const auto found = m_dtd.attributes.find(std::string(m_document.NameOf(elementName)));
    const std::vector<AttributeDecl>* declared = found == m_dtd.attributes.end() ? nullptr : &found->second;
    // A null result is cached as well, so a name without declarations is looked up once. The
    // pointers hold because unordered_map does not move its elements when it grows.
    m_declaredByName.emplace(elementName, declared);
    return declared;
}

}  // namespace zsr::xml
