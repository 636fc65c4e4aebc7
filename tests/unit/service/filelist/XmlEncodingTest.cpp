// The encoding table: byte-order marks, ISO-8859-1 only when declared, UTF-8
// otherwise, and broken sequences as faults.
#include <gtest/gtest.h>

#include "tests/unit/service/filelist/XmlTestSupport.h"

namespace zsr::xml {
namespace {

using test::FaultOf;
using test::FirstChildText;

// UTF-16 code units of an ASCII text with an extra unit in the middle.
std::string Utf16(const std::string& ascii, bool bigEndian, const std::string& bom = "")
{
    // The mark is copied as given and is not checked against bigEndian, so the caller must pass
    // the matching one: FE FF for true, FF FE for false.
    std::string out = bom;
    for (const char c : ascii) {
        // A character becomes the low byte of its unit with a zero high byte: 'a' gives 00 61 or
        // 61 00. Byte E9 thus becomes U+00E9, which the ISO-8859-1 row of the table relies on.
        if (bigEndian) {
            out += '\0';
            out += c;
        } else {
            out += c;
            out += '\0';
        }
    }
    return out;
}

// The input is a std::string and not a C string because the UTF-16 rows contain zero bytes.
struct EncodingCase {
    const char* rule;
    std::string bytes;
    std::string text;  // UTF-8 text of the root's first child
};

class EncodingTest : public testing::TestWithParam<EncodingCase> {};

TEST_P(EncodingTest, ReadsTheTextInTheEncodingTheTableChooses)
{
    SCOPED_TRACE(GetParam().rule);
    EXPECT_EQ(FirstChildText(GetParam().bytes), GetParam().text);
}

// In ISO-8859-1 a byte is its code point, so E9 comes out as C3 A9 and FF as C3 BF. The surrogate
// row gives its length of 34 because the literal contains zero bytes: 2 for the mark, 28 for 14
// units of markup and 4 for the pair D83D DE00, which is U+1F600. In the last row xml:space on the
// root also holds for its child and keeps the line ends.
const EncodingCase kEncodings[] = {
    {"no declaration: UTF-8", "<l><f>\xC3\xA9</f></l>", "\xC3\xA9"},
    {"UTF-8 byte-order mark skipped", "\xEF\xBB\xBF<l><f>\xC3\xA9</f></l>", "\xC3\xA9"},
    {"ISO-8859-1 declared: each byte is its code", "<?xml version='1.0' encoding='ISO-8859-1'?><l><f>\xE9t\xE9\xFF</f></l>",
        "\xC3\xA9t\xC3\xA9\xC3\xBF"},
    {"ISO-8859-1 in any letter case", "<?xml version='1.0' encoding=\"iso-8859-1\"?><l><f>\xE9</f></l>", "\xC3\xA9"},
    {"ISO-8859-1 applies to attribute values", "<?xml version='1.0' encoding='Iso-8859-1'?><l><f a='\xE9'>x</f></l>", "x"},
    {"another encoding name has no effect", "<?xml version='1.0' encoding='windows-1252'?><l><f>\xC3\xA9</f></l>", "\xC3\xA9"},
    {"UTF-16 named without a mark is read as UTF-8", "<?xml version='1.0' encoding='UTF-16'?><l><f>a</f></l>", "a"},
    {"UTF-16 big-endian", Utf16("<l><f>ab</f></l>", true, "\xFE\xFF"), "ab"},
    {"UTF-16 little-endian", Utf16("<l><f>ab</f></l>", false, "\xFF\xFE"), "ab"},
    {"UTF-16 with a surrogate pair",
        std::string("\xFF\xFE<\0l\0>\0<\0f\0>\0\x3D\xD8\x00\xDE<\0/\0f\0>\0<\0/\0l\0>\0", 34), "\xF0\x9F\x98\x80"},
    {"UTF-16 with a declaration naming ISO-8859-1 stays UTF-16",
        Utf16("<?xml version='1.0' encoding='ISO-8859-1'?><l><f>\xE9</f></l>", false, "\xFF\xFE"), "\xC3\xA9"},
    {"CR LF and lone CR read as LF", "<l xml:space='preserve'><f>a\r\nb\rc\n</f></l>", "a\nb\nc\n"},
};

INSTANTIATE_TEST_SUITE_P(Table, EncodingTest, testing::ValuesIn(kEncodings));

TEST(XmlEncoding, ALoneByteAboveAsciiIsBadUtf8UnlessIso88591IsDeclared)
{
    // The letter after the escape must not be a hexadecimal digit, or the compiler would read it
    // as part of the escape. The byte is at column 13 after 12 characters; the declarations of 38
    // and 39 characters move it to 51 and 52. The name 'latin1' is not taken as an alias.
    const std::string body = "<l><file>caf\xE9s</file></l>";
    EXPECT_EQ(FaultOf(body), "Invalid UTF-8 byte sequence (line 1, column 13)");
    EXPECT_EQ(FaultOf("<?xml version='1.0' encoding='UTF-8'?>" + body), "Invalid UTF-8 byte sequence (line 1, column 51)");
    EXPECT_EQ(FaultOf("<?xml version='1.0' encoding='latin1'?>" + body), "Invalid UTF-8 byte sequence (line 1, column 52)");
    EXPECT_EQ(FaultOf("<?xml version='1.0' encoding='ISO-8859-1'?>" + body), "");
}

TEST(XmlEncoding, MalformedSequencesAreFaults)
{
    // UTF-8 faults are placed at the first byte of the bad sequence, so column 4 follows '<l>'.
    // UTF-16 faults give a byte offset from 0 instead: the mark and four units take bytes 0 to 9,
    // and the lone surrogate or the single leftover byte is at 10.
    const std::pair<std::string, std::string> cases[] = {
        {"<l>\xC0\xAF</l>", "Invalid UTF-8 byte sequence (line 1, column 4)"},          // overlong '/'
        {"<l>\xED\xA0\x80</l>", "Invalid UTF-8 byte sequence (line 1, column 4)"},      // surrogate
        {"<l>\xF4\x90\x80\x80</l>", "Invalid UTF-8 byte sequence (line 1, column 4)"},  // above U+10FFFF
        {"<l>\xE2\x82</l>", "Invalid UTF-8 byte sequence (line 1, column 4)"},          // cut off
        {"<l a='\x80'/>", "Invalid UTF-8 byte sequence (line 1, column 7)"},
        {"<l\xFF/>", "Invalid UTF-8 byte sequence (line 1, column 3)"},
        {std::string("\xFF\xFE<\0l\0/\0>\0\x00\xDC", 12), "Invalid UTF-16 sequence at byte 10"},  // lone low surrogate
        {std::string("\xFE\xFF\0<\0l\0/\0>\0", 11), "Invalid UTF-16 sequence at byte 10"},        // odd byte count
    };
    for (const auto& [bytes, message] : cases) {
        SCOPED_TRACE(message);
        EXPECT_EQ(FaultOf(bytes), message);
    }
}

}  // namespace
}  // namespace zsr::xml
