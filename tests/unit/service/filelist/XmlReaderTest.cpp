// Well-formedness: each fault of the grammar stops the read at its first
// occurrence with a message that names it and where it stands.
#include <gtest/gtest.h>

#include "tests/unit/service/filelist/XmlTestSupport.h"

namespace zsr::xml {
namespace {

using test::FaultOf;

// One row of the grammar table; the rule is only printed with a failure, to name the row in words.
struct FaultCase {
    const char* rule;
    std::string document;
    std::string message;  // exactly, position included
};

class WellFormednessFaultTest : public testing::TestWithParam<FaultCase> {};

TEST_P(WellFormednessFaultTest, FailsAtTheFirstFaultWithItsMessage)
{
    SCOPED_TRACE(GetParam().rule);
    EXPECT_EQ(FaultOf(GetParam().document), GetParam().message);
}

// The bracketed numbers are productions of the XML 1.0 grammar. A position is either the start of
// the offending construct or the place where something else was expected: a reference to a
// forbidden character points at its '&' in column 4, a bad digit at the digit itself in column 8.
// An unexpected end of file is one past the last character, so 17 characters give column 18.
// U+FFFE is well-formed UTF-8 and fails only because XML excludes the character.
const FaultCase kFaults[] = {
    // [1] document
    {"no root element", "<?xml version='1.0'?>\n<!-- only a comment -->\n",
        "Unexpected end of file: no root element (line 3, column 1)"},
    {"text before the root", "hello<l/>", "Root element expected (line 1, column 1)"},
    {"text after the root", "<l/>\nx", "Extra content at the end of the document (line 2, column 1)"},
    {"a second root", "<l/><m/>", "Extra content at the end of the document (line 1, column 5)"},
    // [23] XMLDecl
    {"version 1.1", "<?xml version=\"1.1\"?><l/>", "Unsupported XML version: '1.1' (only 1.0 is read) (line 1, column 15)"},
    {"no version", "<?xml encoding='UTF-8'?><l/>", "Version expected in the XML declaration (line 1, column 7)"},
    {"declaration not at the start", " <?xml version='1.0'?><l/>",
        "XML declaration allowed only at the start of the document (line 1, column 2)"},
    {"declaration after the root", "<l/><?xml version='1.0'?>",
        "XML declaration allowed only at the start of the document (line 1, column 5)"},
    {"encoding name with a digit first", "<?xml version='1.0' encoding='8859-1'?><l/>",
        "Character not allowed in the encoding name (line 1, column 31)"},
    {"encoding name with a blank", "<?xml version='1.0' encoding='UTF 8'?><l/>",
        "Character not allowed in the encoding name (line 1, column 34)"},
    {"standalone not yes or no", "<?xml version='1.0' standalone='maybe'?><l/>",
        "Standalone value must be 'yes' or 'no' (line 1, column 32)"},
    {"declaration not closed", "<?xml version='1.0' <l/>", "Unexpected text in the XML declaration (line 1, column 21)"},
    // [39]-[44] elements
    {"mismatched end tag", "<l>\n  <file>a</fil>\n</l>",
        "Mismatched end tag: expected </file>, found </fil> (line 2, column 10)"},
    {"root not closed", "<l><file>a</file>", "Unexpected end of file: element <l> is not closed (line 1, column 18)"},
    {"name starting with a digit", "<1l/>", "Name expected after '<' (line 1, column 2)"},
    {"attribute without value", "<l a/>", "'=' expected after the attribute name (line 1, column 5)"},
    {"attribute value unquoted", "<l a=1/>", "Quoted attribute value expected (line 1, column 6)"},
    {"attributes not separated", "<l a='1'b='2'/>", "White space or the end of the start tag expected (line 1, column 9)"},
    {"attribute given twice", "<l a='1' a='2'/>", "Attribute 'a' given twice (line 1, column 10)"},
    {"'<' in an attribute value", "<l a='x<y'/>", "'<' not allowed in an attribute value (line 1, column 8)"},
    {"end of file in an attribute value", "<l a='x", "Unexpected end of file in an attribute value (line 1, column 8)"},
    // [14] CharData, [18] CDSect, [15] Comment, [16] PI
    {"']]>' in character data", "<l>a]]>b</l>", "']]>' not allowed in character data (line 1, column 5)"},
    {"CDATA section not closed", "<l><![CDATA[abc</l>", "Unexpected end of file in a CDATA section (line 1, column 20)"},
    {"'--' inside a comment", "<l><!-- a -- b --></l>", "'--' not allowed inside a comment (line 1, column 11)"},
    {"comment ending in '--->'", "<l><!-- a ---></l>", "'--' not allowed inside a comment (line 1, column 11)"},
    {"processing instruction without target", "<l><? x?></l>", "Name expected as the target of a processing instruction (line 1, column 6)"},
    {"processing instruction not closed", "<l><?pi x</l>", "Unexpected end of file in a processing instruction (line 1, column 14)"},
    {"markup declaration in content", "<l><!ELEMENT x ANY></l>", "Markup declaration not allowed in content (line 1, column 4)"},
    // [66]-[68] references
    {"undeclared entity", "<l>&nbsp;</l>", "Undeclared entity: 'nbsp' (line 1, column 4)"},
    {"reference without ';'", "<l>a&amp b</l>", "Entity reference not terminated by ';' (line 1, column 9)"},
    {"lone '&'", "<l>a & b</l>", "Name expected in an entity reference (line 1, column 7)"},
    {"character reference to a control character", "<l>&#1;</l>",
        "Character reference to a character not allowed in XML (line 1, column 4)"},
    {"character reference to a surrogate", "<l>&#xD800;</l>",
        "Character reference to a character not allowed in XML (line 1, column 4)"},
    {"character reference with a bad digit", "<l>&#12a;</l>",
        "Invalid character reference: digit or ';' expected (line 1, column 8)"},
    // [2] Char
    {"control character in content", std::string("<l>a\x01</l>"), "Character not allowed in XML: U+0001 (line 1, column 5)"},
    {"NUL in content", std::string("<l>a\0b</l>", 9), "Character not allowed in XML: U+0000 (line 1, column 5)"},
    {"U+FFFE in content", "<l>\xEF\xBF\xBE</l>", "Character not allowed in XML: U+FFFE (line 1, column 4)"},
};

// A new row in kFaults becomes a test of its own without further registration.
INSTANTIATE_TEST_SUITE_P(Grammar, WellFormednessFaultTest, testing::ValuesIn(kFaults));

TEST(XmlReader, ReadsTheTreeOfAWellFormedDocument)
{
    // The comments, the processing instruction and the indentation are there to show that none of
    // them turns up among the elements walked below.
    const auto document = ReadDocument(
        "<?xml version='1.0' encoding='UTF-8' standalone='yes'?>\n"
        "<!-- list -->\n<?app data?>\n"
        "<l a='1'>\n  <file size='3' kind=\"x\">a.txt</file>\n  <dir><file>b</file></dir>\n</l>\n<!-- end -->\n",
        test::OptionsServing(nullptr));
    const Element* root = document->Root();
    // The fatal check ends the test here, because the lines after it follow the pointer.
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name(), "l");
    EXPECT_EQ(root->Attribute("a"), "1");
    EXPECT_EQ(root->Parent(), nullptr);
    // The text of an element includes that of its descendants, with runs of white space reduced to
    // one blank and the ends trimmed. The line break and indentation between the two children are
    // what separates 'a.txt' from 'b'.
    EXPECT_EQ(root->Text(), "a.txt b");
    const Element* file = root->FirstChild();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Name(), "file");
    EXPECT_EQ(file->Attribute("kind"), "x");
    // A missing attribute gives an empty optional, which the caller can tell from an attribute
    // whose value is empty.
    EXPECT_FALSE(file->Attribute("missing").has_value());
    EXPECT_EQ(file->Parent(), root);
    const Element* dir = file->NextSibling();
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(dir->Name(), "dir");
    EXPECT_EQ(dir->FirstChild()->Text(), "b");
    // The line break after the dir element is character data and does not count as a sibling.
    EXPECT_EQ(dir->NextSibling(), nullptr);
}

TEST(XmlReader, AcceptsWhatTheGrammarAllows)
{
    // Several rows come close to a fault in kFaults and must stay accepted. A lone '-' in a
    // comment is fine where '--' is not, and ']]' in text is fine without the '>'. A target may
    // start with 'xml' as long as it is not exactly that name. The middle dot C2 B7 may continue a
    // name though it cannot start one, and 10FFFF is the highest code point a reference can give.
    const char* documents[] = {
        "<l/>",
        "<l></l >",
        "<l\n\ta = \"1\"\n/>",
        "\xEF\xBB\xBF<l/>",
        "<?xml version=\"1.0\"?><l/>",
        "<?xml version='1.0' encoding='x-=.Z_9'?><l/>",
        "<?xml-stylesheet href='a'?><l/>",
        "<l><![CDATA[<not markup> & ]] ]>]]></l>",
        "<l>a > b ]] c</l>",
        "<l><!----><!-- - --></l>",
        "<\xC3\xA9l\xC2\xB7 \xE2\x82\xAC='1'/>",
        "<l>&#x10FFFF;&#65;&#x41;</l>",
        "<l a='&quot;&apos;\"'/>",
        "<!DOCTYPE l><l/>",
        "<l xmlns:x='u' x:a='1' xml:lang='ro'/>",
    };
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        EXPECT_EQ(test::FaultOf(document), "");
    }
}

// A list far larger than the steps in which its read text is handed back:
// the tree holds every entry whole, and a fault past the released text still
// names its line and column, also on a line that spans several steps.
TEST(XmlReader, ALargeListReadsWholeAndPlacesLateFaults)
{
    // The root is left open on purpose: the end tag is added for the good read, and a faulty entry
    // is added to the same text further down.
    std::string list = "<?xml version='1.0'?>\n<files>\n";
    for (int i = 0; i < 400'000; ++i)
        list += "  <file size=\"" + std::to_string(i) + "\">caf\xC3\xA9-" + std::to_string(i) + ".txt</file>\n";
    const auto document = ReadDocument(list + "</files>\n", test::OptionsServing(nullptr));
    size_t count = 0;
    const Element* last = nullptr;
    // The counter advances together with the sibling step, so it equals the number of entries
    // visited, and last is left on the final one.
    for (const Element* file = document->Root()->FirstChild(); file; file = file->NextSibling(), ++count)
        last = file;
    // A wrong count stops the test before last is used, which would be null for an empty tree.
    // Numbering starts at 0, so the final entry is 399999.
    ASSERT_EQ(count, 400'000u);
    EXPECT_EQ(last->Text(), "caf\xC3\xA9-399999.txt");
    EXPECT_EQ(last->Attribute("size"), "399999");

    // 400,000 entry lines after the two first ones.
    EXPECT_EQ(test::FaultOf(list + "  <file>x</fil>\n</files>\n"),
        "Mismatched end tag: expected </file>, found </fil> (line 400003, column 10)");
    // One line of 20 million characters, "é" counting as one.
    const std::string longLine = "<files>" + std::string(10'000'000, ' ') + "\xC3\xA9" + std::string(10'000'000, ' ');
    // The root tag takes 7 characters, the blanks and the 'é' 20,000,001 and '<a>' 3, together
    // 20,000,011, so the wrong end tag starts one further on. Counting the two bytes of 'é'
    // separately would give 20000013.
    EXPECT_EQ(test::FaultOf(longLine + "<a></b></files>"), "Mismatched end tag: expected </a>, found </b> (line 1, column 20000012)");
}

}  // namespace
}  // namespace zsr::xml
