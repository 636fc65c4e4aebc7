// The document type declaration: entities and attribute lists that apply,
// other declarations checked, the external subset fetched relative to the
// document from its origin only, and entity expansion bounded.
#include <gtest/gtest.h>

#include "tests/unit/service/filelist/XmlTestSupport.h"

namespace zsr::xml {
namespace {

using test::FaultOf;
using test::FirstChildText;

// Character 38 is '&', so the first literal is stored as '&#60;x&#62;' when its declaration is
// read. Using &a; then turns these two references into '<' and '>' as character data, which is why
// the text is '<x>' and no element x is opened.
TEST(XmlDtd, EntityValuesExpandCharacterReferencesAndKeepGeneralOnesForLater)
{
    // XML 1.0, appendix D: the character reference is expanded when declared,
    // the entity reference when used.
    EXPECT_EQ(FirstChildText("<!DOCTYPE l [<!ENTITY a '&#38;#60;x&#38;#62;'>]><l><f>&a;</f></l>"), "<x>");
    // The stored value of a is still 'A&b;'. The reference to b is followed only when &a; is used
    // inside f, which gives 'A' and then 'B'.
    EXPECT_EQ(FirstChildText("<!DOCTYPE l [<!ENTITY b 'B'><!ENTITY a 'A&b;'>]><l><f>&a;</f></l>"), "AB");
}

TEST(XmlDtd, ParameterEntitiesBetweenDeclarationsApply)
{
    // The literal of decls holds a whole declaration, with double quotes inside because single
    // quotes delimit it. The reference stands between declarations, where the internal subset
    // permits it, and e is declared only through its expansion. The same kind of reference inside
    // a declaration is a fault, as the first row of kDtdFaults shows.
    EXPECT_EQ(FirstChildText("<!DOCTYPE l [<!ENTITY % decls '<!ENTITY e \"from pe\">'>%decls;]><l><f>&e;</f></l>"), "from pe");
}

TEST(XmlDtd, TheFirstDeclarationBinds)
{
    // A repeated declaration is no fault: the second one is passed over and the value stays 'one'.
    EXPECT_EQ(FirstChildText("<!DOCTYPE l [<!ENTITY e 'one'><!ENTITY e 'two'>]><l><f>&e;</f></l>"), "one");
}

TEST(XmlDtd, WellFormedDeclarationsThatDoNotApplyArePassedOver)
{
    // Names may be used ahead of their declaration or without one: the attribute list names the
    // notation gif before its NOTATION line, and the content models name a, b and c, which no
    // ELEMENT line declares. The unparsed entity pic may be declared because nothing refers to it;
    // a reference to such an entity is a fault in the table below.
    EXPECT_EQ(FaultOf("<!DOCTYPE l [\n"
                      "<!ELEMENT l (f|g)*><!ELEMENT f (#PCDATA|b)*><!ELEMENT g ((a,b)?,c+)><!ELEMENT e EMPTY>\n"
                      "<!ATTLIST f id ID #REQUIRED t (a|b) 'a' n NOTATION (gif) #IMPLIED x CDATA #FIXED 'y'>\n"
                      "<!NOTATION gif PUBLIC 'image/gif'><!ENTITY pic SYSTEM 'p.gif' NDATA gif>\n"
                      "<!-- c --><?pi?>\n]><l/>"),
        "");
}

// One row of the fault table. The rule only labels a failure, while the message is compared whole,
// so a change in wording or in the counting of columns breaks the row.
struct DtdFaultCase {
    const char* rule;
    std::string document;
    std::string message;
};

class DtdFaultTest : public testing::TestWithParam<DtdFaultCase> {};

TEST_P(DtdFaultTest, FailsWithTheMessage)
{
    // Google Test tells the generated tests apart by an index, so the trace adds the rule in
    // words.
    SCOPED_TRACE(GetParam().rule);
    EXPECT_EQ(FaultOf(GetParam().document), GetParam().message);
}

// Columns count from 1: in the first row the opening takes 13 characters, the entity declaration
// 21 and the attribute list up to the '%' another 14, so the fault is at column 49. A fault in
// entity text is placed within the stored value of that entity: '&#60;' is already '<' in lt2,
// hence column 1, and the missing end tag after the three characters of '<a>' is reported at
// column 4.
const DtdFaultCase kDtdFaults[] = {
    {"parameter entity inside a declaration of the internal subset",
        "<!DOCTYPE l [<!ENTITY % t 'CDATA'><!ATTLIST l a %t; #IMPLIED>]><l/>",
        "Parameter entity reference not allowed inside a declaration of the internal subset (line 1, column 49)"},
    {"conditional section in the internal subset", "<!DOCTYPE l [<![INCLUDE[]]>]><l/>",
        "Conditional sections are allowed only in the external subset (line 1, column 14)"},
    {"recursive entity", "<!DOCTYPE l [<!ENTITY a '&b;'><!ENTITY b '&a;'>]><l>&a;</l>",
        "Recursive reference to the entity 'a' (line 1, column 1 of entity 'b')"},
    {"reference to an unparsed entity",
        "<!DOCTYPE l [<!NOTATION n SYSTEM 'n'><!ENTITY u SYSTEM 'u' NDATA n>]><l>&u;</l>",
        "Reference to the unparsed entity 'u' (line 1, column 73)"},
    {"external entity in an attribute value", "<!DOCTYPE l [<!ENTITY x SYSTEM 'x.xml'>]><l a='&x;'/>",
        "Reference to the external entity 'x' in an attribute value (line 1, column 48)"},
    {"'<' from an entity in an attribute value", "<!DOCTYPE l [<!ENTITY lt2 '&#60;'>]><l a='&lt2;'/>",
        "'<' not allowed in an attribute value (line 1, column 1 of entity 'lt2')"},
    {"entity text that leaves an element open", "<!DOCTYPE l [<!ENTITY e '<a>'>]><l>&e;</l>",
        "Element <a> not closed in the entity 'e' (line 1, column 4 of entity 'e')"},
    {"entity text that closes an element it did not open", "<!DOCTYPE l [<!ENTITY e '</l>'>]><l>&e;",
        "End tag </l> has no start tag in the same entity (line 1, column 1 of entity 'e')"},
    {"unknown attribute type", "<!DOCTYPE l [<!ATTLIST l a STRING #IMPLIED>]><l/>",
        "Unknown attribute type 'STRING' (line 1, column 28)"},
    {"mixed separators in a content model", "<!DOCTYPE l [<!ELEMENT l (a,b|c)>]><l/>",
        "'|' and ',' mixed in one content model group (line 1, column 30)"},
    {"mixed content with names needs ')*'", "<!DOCTYPE l [<!ELEMENT l (#PCDATA|a)>]><l/>",
        "')*' expected at the end of a mixed content model with element names (line 1, column 37)"},
    {"a parameter entity cannot be unparsed", "<!DOCTYPE l [<!ENTITY % p SYSTEM 'p' NDATA n>]><l/>",
        "A parameter entity cannot be unparsed (NDATA) (line 1, column 38)"},
    {"document type declaration after the root", "<l/><!DOCTYPE l>",
        "Extra content at the end of the document (line 1, column 5)"},
    {"internal subset not closed", "<!DOCTYPE l [<!ENTITY a 'x'>",
        "Unexpected end of file in the document type declaration (line 1, column 29)"},
};

// Tests are named by row index from 0, so a row inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Declarations, DtdFaultTest, testing::ValuesIn(kDtdFaults));

TEST(XmlDtd, ExternalParsedEntitiesAreNotLoadedAndGiveNoText)
{
    // The entity's address is on the list's own origin, so the origin rule is not what keeps it
    // out. The reference contributes nothing and is no fault, and the text around it joins up as
    // 'ab'.
    EXPECT_EQ(FirstChildText("<!DOCTYPE l [<!ENTITY x SYSTEM 'http://127.0.0.1/x.xml'>]><l><f>a&x;b</f></l>"), "ab");
}

TEST(XmlDtd, AnEntityExplosionFailsWithAClearMessage)
{
    // Ten references per level make lol9 stand for 10 to the power of 9 copies of 'lol',
    // 3,000,000,000 characters from a document of a few hundred bytes. The read has to stop while
    // expanding, long before that text exists.
    std::string laughs = "<?xml version='1.0'?>\n<!DOCTYPE lolz [\n<!ENTITY lol0 'lol'>\n";
    for (int level = 1; level <= 9; ++level)
        laughs += "<!ENTITY lol" + std::to_string(level) + " '" + [&] {
            // The lambda is called on the spot and yields the ten references to the level below,
            // such as ten times '&lol0;' for level 1.
            std::string ten;
            for (int i = 0; i < 10; ++i)
                ten += "&lol" + std::to_string(level - 1) + ";";
            return ten;
        }() + "'>\n";
    laughs += "]>\n<lolz><file>&lol9;</file></lolz>\n";
    const std::string fault = FaultOf(laughs);
    // Finding the text at position 0 means that the message starts with it; the limit that follows
    // is left open, so it can change without breaking the test.
    EXPECT_EQ(fault.rfind("Entity expansion limit exceeded: the entities of this document expand to more than ", 0), 0u) << fault;

    // The same in an attribute value.
    const size_t at = laughs.find("<lolz>");
    // The cut falls just before the root's start tag and keeps the declarations. The DOCTYPE line
    // does not match the search, as its 'lolz' has no '<' directly before it.
    const std::string inAttribute = laughs.substr(0, at) + "<lolz a='&lol9;'/>";
    EXPECT_EQ(FaultOf(inAttribute).rfind("Entity expansion limit exceeded", 0), 0u);
}

TEST(XmlDtd, DeeplyNestedEntitiesFail)
{
    // The chain e60, e59 and so on down to e0 has no cycle and expands to the single character
    // 'x', so neither the recursion check nor the size limit applies. Only the depth rule can stop
    // it, since 60 references in a row exceed 40.
    std::string dtd = "<!DOCTYPE l [<!ENTITY e0 'x'>";
    for (int i = 1; i <= 60; ++i)
        dtd += "<!ENTITY e" + std::to_string(i) + " '&e" + std::to_string(i - 1) + ";'>";
    const std::string fault = FaultOf(dtd + "]><l>&e60;</l>");
    EXPECT_EQ(fault.rfind("Entity references nested more than 40 deep", 0), 0u) << fault;
}

TEST(XmlDtd, TheExternalSubsetIsFetchedRelativeToTheDocumentAndMayUseParameterEntities)
{
    // The system identifier is resolved against the document and 'more.ent' against the subset
    // that names it, hence the dtd directory in both keys. The file more.ent has to be read before
    // the conditional section, because it declares %on; as INCLUDE. The IGNORE section contains a
    // nested one, so its first ']]>' closes only the inner section.
    const std::map<std::string, std::string> resources = {
        {"http://127.0.0.1/dtd/list.dtd",
            "<?xml version='1.0' encoding='ISO-8859-1'?>\r\n"
            "<!ENTITY % sizeType 'NMTOKEN'>\r\n"
            "<!ENTITY % more SYSTEM 'more.ent'>\r\n%more;\r\n"
            "<![%on;[<!ATTLIST f size %sizeType; '  7  '>]]>\r\n"
            "<![IGNORE[<!ATTLIST f size CDATA 'ignored'> <![ nested ]]> ]]>\r\n"
            "<!ENTITY caf\xE9 'caf\xE9'>"},
        {"http://127.0.0.1/dtd/more.ent", "<!ENTITY % on 'INCLUDE'>"},
    };
    // The subset writes the entity name in ISO-8859-1 as byte E9, the document in UTF-8 as C3 A9.
    // The reference finds its entity because each is decoded by its own encoding before the names
    // are compared.
    const auto document = ReadDocument("<!DOCTYPE l SYSTEM 'dtd/list.dtd'><l><f>&caf\xC3\xA9;</f></l>",
        test::OptionsServing(&resources));
    const Element* f = document->Root()->FirstChild();
    EXPECT_EQ(f->Text(), "caf\xC3\xA9");
    // The element carries no size itself, so this is the declared default '  7  '. Its type
    // NMTOKEN, supplied by %sizeType;, makes the reader strip the outer blanks; as CDATA they
    // would stay.
    EXPECT_EQ(f->Attribute("size"), "7");
}

TEST(XmlDtd, AFaultInTheExternalSubsetNamesItsAddress)
{
    const std::map<std::string, std::string> resources = {{"http://127.0.0.1/d.dtd", "<!ENTITY a 'x'>\n<!BOGUS>"}};
    EXPECT_EQ(FaultOf("<!DOCTYPE l SYSTEM '/d.dtd'><l/>", &resources),
        "Markup declaration expected in the document type declaration (line 2, column 1 of http://127.0.0.1/d.dtd)");
}

TEST(XmlDtd, AnExternalSubsetThatCannotBeFetchedFailsTheRead)
{
    // The public identifier is no substitute for the system one: the address is resolved from
    // 'missing.dtd', and the message shows it without the scheme.
    EXPECT_EQ(FaultOf("<!DOCTYPE l PUBLIC '-//x//EN' 'missing.dtd'><l/>"), "File '127.0.0.1/missing.dtd' could not be found");
}

// The list is http://127.0.0.1/list.php: only that scheme, host and port are
// asked, also for what a parameter entity of the internal subset names.
TEST(XmlDtd, OnlyTheListsOriginIsFetched)
{
    // The two keys name one resource but are different strings to the map, so both spellings are
    // served.
    const std::map<std::string, std::string> resources = {
        {"http://127.0.0.1/d.dtd", "<!ENTITY a 'x'>"}, {"HTTP://127.0.0.1:80/d.dtd", "<!ENTITY a 'x'>"}};
    // Port 80 is the default of http, so writing it out stays on the origin, while another port,
    // scheme or host name leaves it, even the name localhost. An identifier that starts with two
    // slashes takes the scheme of the list, so its refused address differs from what was written.
    // Text before '@' is user information, and the host is what follows it.
    const struct {
        const char* systemId;
        const char* address;  // as refused; nullptr: fetched
    } rows[] = {
        {"/d.dtd", nullptr},
        {"http://127.0.0.1/d.dtd", nullptr},
        {"HTTP://127.0.0.1:80/d.dtd", nullptr},
        {"file:///etc/passwd", "file:///etc/passwd"},
        {"ftp://127.0.0.1/x.dtd", "ftp://127.0.0.1/x.dtd"},
        {"c:/x.dtd", "c:/x.dtd"},
        {"https://127.0.0.1/x.dtd", "https://127.0.0.1/x.dtd"},
        {"http://127.0.0.1:8080/x.dtd", "http://127.0.0.1:8080/x.dtd"},
        {"http://localhost/x.dtd", "http://localhost/x.dtd"},
        {"http://169.254.169.254/latest/meta-data/", "http://169.254.169.254/latest/meta-data/"},
        {"//evil.example/x.dtd", "http://evil.example/x.dtd"},
        {"http://127.0.0.1@evil.example/x.dtd", "http://127.0.0.1@evil.example/x.dtd"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.systemId);
        const std::string refusal = row.address == nullptr ? ""
            : std::string("External resource '") + row.address + "' refused: it is not on the list's origin http://127.0.0.1";
        EXPECT_EQ(FaultOf(std::string("<!DOCTYPE l SYSTEM '") + row.systemId + "'><l/>", &resources), refusal);
        // The same address must give the same result when it is reached through a parameter
        // entity.
        EXPECT_EQ(FaultOf(std::string("<!DOCTYPE l [<!ENTITY % p SYSTEM '") + row.systemId + "'>%p;]><l/>", &resources), refusal);
    }
}

TEST(XmlDtd, UndeclaredEntitiesAreFaultsOnlyWhenEveryDeclarationWasSeen)
{
    // With an external subset (not standalone), an undeclared entity is a
    // matter of validity and is passed over.
    const std::map<std::string, std::string> resources = {{"http://127.0.0.1/d.dtd", ""}};
    EXPECT_EQ(FaultOf("<!DOCTYPE l SYSTEM 'd.dtd'><l>&nbsp;</l>", &resources), "");
    // With standalone='yes' the document states that no outside declaration matters, so the
    // missing entity is a fault again despite the external subset.
    EXPECT_EQ(FaultOf("<?xml version='1.0' standalone='yes'?><!DOCTYPE l SYSTEM 'd.dtd'><l>&nbsp;</l>", &resources),
        "Undeclared entity: 'nbsp' (line 1, column 69)");
    // A parameter entity reference alone has the same effect as an external subset: the
    // declarations seen may not be complete, so the undeclared entity is passed over. In the next
    // case nothing but a general entity is declared, and the fault returns.
    EXPECT_EQ(FaultOf("<!DOCTYPE l [<!ENTITY % p ''>%p;]><l>&nbsp;</l>"), "");
    EXPECT_EQ(FaultOf("<!DOCTYPE l [<!ENTITY a 'x'>]><l>&nbsp;</l>"), "Undeclared entity: 'nbsp' (line 1, column 34)");
}

}  // namespace
}  // namespace zsr::xml
