// Entity references and attribute-value normalisation.
#include "service/filelist/xml/EntityReference.h"

#include <algorithm>

#include "service/filelist/xml/CharClass.h"
#include "service/filelist/xml/Utf8.h"

namespace zsr::xml {

// Resolves general entity references and builds normalised attribute values from them.
// ParseAttValue consumes the quotes and lets AppendAttValueText copy text, which calls itself for
// an internal entity between EnterEntity and LeaveEntity. The scanner's source stack and the
// entity's `open` flag carry the state: LookUpGeneralEntity refuses an entity still open, so a
// lookup must come before entering, and an enter must be paired with a leave.
char PredefinedEntity(std::string_view name)
{
    if (name == "amp")
        return '&';
    if (name == "lt")
        return '<';
    if (name == "gt")
        return '>';
    if (name == "apos")
        return '\'';
    if (name == "quot")
        return '"';
    return 0;
}

// A null result means the reference is to be passed over; faults go through FailAt, placed at
// `at`, the start of the reference.
EntityDecl* LookUpGeneralEntity(Scanner& s, Dtd& dtd, std::string_view name, const char* at)
{
    const auto found = dtd.general.find(std::string(name));
    // In a standalone document an entity declared externally is treated as if it were undeclared.
    if (found == dtd.general.end() || (found->second.declaredExternally && dtd.standalone)) {
        if (dtd.UndeclaredEntityIsFault())
            s.FailAt(at, "Undeclared entity: '" + std::string(name) + "'");
        return nullptr;
    }
    EntityDecl& entity = found->second;
    if (entity.unparsed)
        s.FailAt(at, "Reference to the unparsed entity '" + std::string(name) + "'");
    if (entity.open)
        s.FailAt(at, "Recursive reference to the entity '" + std::string(name) + "'");
    return &entity;
}

// Measures without expanding: "a&b;c" with b = "xyz" gives 1 + 3 + 1 = 5. The result is stored in
// the entity, so a declaration referenced many times is walked once.
size_t ExpandedSize(Dtd& dtd, EntityDecl& entity)
{
    if (entity.expandedSize != kSizeUnknown)
        return entity.expandedSize;
    if (entity.measuring)
        return 0;  // recursion; the reader reports it where it meets it
    entity.measuring = true;
    size_t total = 0;
    const std::string& text = entity.text;
    for (size_t i = 0; i < text.size(); ++i) {
        // A character reference, or an '&' without a closing ';', is counted as plain characters,
        // so "&#65;" adds 5 although it yields one character.
        const size_t close = text[i] == '&' && i + 1 < text.size() && text[i + 1] != '#' ? text.find(';', i) : std::string::npos;
        if (close == std::string::npos) {
            ++total;
            continue;
        }
        const std::string name = text.substr(i + 1, close - i - 1);
        const auto found = dtd.general.find(name);
        // Undeclared and external entities add nothing to the sum.
        if (PredefinedEntity(name))
            total += 1;
        else if (found != dtd.general.end() && !found->second.external)
            total += ExpandedSize(dtd, found->second);
        // The cap stops sums that double at each nesting level from wrapping round to a small size
        // that would pass the budget check.
        total = std::min(total, kSizeUnknown / 2);
        i = close;
    }
    entity.measuring = false;
    return entity.expandedSize = total;
}

void EnterEntity(Scanner& s, Dtd& dtd, EntityBudget& budget, EntityDecl& entity)
{
    if (s.Depth() > budget.maxDepth)
        s.Fail("Entity references nested more than " + std::to_string(budget.maxDepth) + " deep at '" + entity.name + "'");
    // The whole expansion is counted at the outermost reference, so an
    // exponential entity fails at once instead of after its first gigabyte.
    if (!s.Top().entity || s.Top().parameterEntity)
        budget.expandedChars += ExpandedSize(dtd, entity);
    if (budget.expandedChars > budget.maxExpandedChars)
        s.Fail("Entity expansion limit exceeded: the entities of this document expand to more than "
            + std::to_string(budget.maxExpandedChars) + " characters");
    // The source points into entity.text without copying it, so that string must not change while
    // the entity is open.
    Source source;
    source.begin = source.pos = entity.text.data();
    source.end = entity.text.data() + entity.text.size();
    source.entity = &entity;
    entity.open = true;
    s.Push(std::move(source));
}

void LeaveEntity(Scanner& s)
{
    // The flag has to be cleared before Pop, which takes away the source that leads to the entity.
    // A source without an entity is just popped.
    if (s.Top().entity)
        s.Top().entity->open = false;
    s.Pop();
}

namespace {

// The characters of an attribute value up to `quote` (0: to the end of an
// entity's replacement text, where quotes are plain characters).
void AppendAttValueText(Scanner& s, Dtd& dtd, EntityBudget& budget, std::string& out, char quote)
{
    for (;;) {
        const char* run = s.cursor;
        while (s.cursor < s.end && HasFlag(static_cast<unsigned char>(*s.cursor), kAttTextFlag))
            ++s.cursor;
        out.append(run, static_cast<size_t>(s.cursor - run));
        // With quote 0 the end of the source is the normal way out; with a real quote it means the
        // value was never closed.
        if (s.AtEnd()) {
            if (quote == 0)
                return;
            s.Fail("Unexpected end of file in an attribute value");
        }
        const char c = *s.cursor;
        if (c == quote)
            return;
        if (c == '<') {
            s.Fail("'<' not allowed in an attribute value");
        } else if (c == '&') {
            const char* at = s.cursor++;
            if (s.Skip("#")) {
                // A character reference keeps its character, white space included.
                AppendUtf8(out, s.ParseCharRefBody());
                continue;
            }
            const std::string_view name = s.ParseName("in an entity reference");
            s.Expect(";", "Entity reference not terminated by ';'");
            // Predefined names come before the lookup and their character goes straight to `out`,
            // so "&lt;" does not run into the '<' check above.
            if (const char predefined = PredefinedEntity(name)) {
                out += predefined;
                continue;
            }
            EntityDecl* entity = LookUpGeneralEntity(s, dtd, name, at);
            if (!entity)
                continue;
            if (entity->external)
                s.FailAt(at, "Reference to the external entity '" + std::string(name) + "' in an attribute value");
            EnterEntity(s, dtd, budget, *entity);
            // The nested call gets quote 0, so a quote inside the replacement text cannot end the
            // value. It returns at the end of that text, where LeaveEntity restores the outer
            // source just after the ';'.
            AppendAttValueText(s, dtd, budget, out, 0);
            LeaveEntity(s);
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            // One blank per white space character; stretches are not merged here, that is left to
            // CollapseBlanks.
            out += ' ';
            ++s.cursor;
        } else if (c == '"' || c == '\'') {
            out += c;
            ++s.cursor;
        } else {
            const char* at = s.cursor;
            s.NextChar();
            out.append(at, static_cast<size_t>(s.cursor - at));
        }
    }
}

}  // namespace

void ParseAttValue(Scanner& s, Dtd& dtd, EntityBudget& budget, std::string& out)
{
    if (!s.Peek('"') && !s.Peek('\''))
        s.Fail("Quoted attribute value expected");
    const char quote = *s.cursor++;
    AppendAttValueText(s, dtd, budget, out, quote);
    // AppendAttValueText stops on the closing quote without consuming it, so it is stepped over
    // here.
    ++s.cursor;
}

// Works in place: "  a  b " becomes "a b". A blank is held back until a later character needs it,
// which drops trailing ones, and `write` never overtakes `read`. Only ' ' counts, so a tab that
// came from "&#9;" stays.
void CollapseBlanks(std::string& value, size_t begin)
{
    size_t write = begin;
    bool pendingBlank = false;
    for (size_t read = begin; read < value.size(); ++read) {
        if (value[read] == ' ') {
            // While nothing has been written since `begin`, no blank is pending, which trims the
            // leading ones.
            pendingBlank = write > begin;
            continue;
        }
        if (pendingBlank)
            value[write++] = ' ';
        pendingBlank = false;
        value[write++] = value[read];
    }
    value.resize(write);
}

}  // namespace zsr::xml
