// Writing keys into an INI file: the key's line replaced where it stands, a
// new key at the end of its section, a new section at the end of the file;
// every other line byte for byte, line ends included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/settings/IniDocument.h"

namespace zsr {
namespace {

// Applies writes to an INI file held in memory and compares all of its bytes afterwards. Each row
// builds one IniDocument from its starting text, passes its writes to SetValue in order, and reads
// the result through Bytes. The last test makes no write at all, which shows that taking the file
// apart and joining it again loses nothing.
struct Write {
    const char* section;
    const char* key;
    const char* value;
};

struct WriteRow {
    const char* rule;
    std::string before;
    // All go to the same document, so a later write finds the section that an earlier one added.
    std::vector<Write> writes;
    std::string after;
};

TEST(IniWrite, KeepsEveryLineItDoesNotWrite)
{
    // A replaced line is written anew as name=value: "  ROOT = old  " becomes "ROOT=new", keeping
    // the spelling of the name but not the blanks. A new key goes after the last line of its
    // section that is not blank; a comment counts as such a line, one holding only blanks and tabs
    // does not. It copies the line end before it, and an empty file gets CR LF. Cutting a value at
    // its first line break matters because "a\r\ndisable=1" would otherwise add a second key to
    // the file.
    const WriteRow rows[] = {
        {"empty file gets section and key", "", {{"ZSR", "Page", "1"}}, "[ZSR]\r\nPage=1\r\n"},
        {"key replaced in place, name as the file spells it",
            "; settings\r\n[upload]\r\n  ROOT = old  \r\nPhp=p\r\n", {{"Upload", "Root", "new"}},
            "; settings\r\n[upload]\r\nROOT=new\r\nPhp=p\r\n"},
        {"LF and CRLF mix kept", "[A]\nx=1\r\n[Upload]\nRoot=old\r\nk=v\n", {{"Upload", "Root", "new"}},
            "[A]\nx=1\r\n[Upload]\nRoot=new\r\nk=v\n"},
        {"replaced line keeps its own line end", "[Upload]\r\nRoot=old\nPhp=p\r\n", {{"Upload", "Root", "new"}},
            "[Upload]\r\nRoot=new\nPhp=p\r\n"},
        {"lone CR lines kept", "[Upload]\rRoot=old\rX=y\r", {{"Upload", "Root", "n"}}, "[Upload]\rRoot=n\rX=y\r"},
        {"new key at the end of its section, before blank lines",
            "[Upload]\r\nRoot=r\r\n\r\n[Download]\r\nRoot=d\r\n", {{"Upload", "Php", "p"}},
            "[Upload]\r\nRoot=r\r\nPhp=p\r\n\r\n[Download]\r\nRoot=d\r\n"},
        {"new key takes the line end of the line before it", "[Upload]\nRoot=r\n[Download]\r\n", {{"Upload", "Php", "p"}},
            "[Upload]\nRoot=r\nPhp=p\n[Download]\r\n"},
        {"new key in an empty section goes after the header", "[Upload]\r\n\r\n[Download]\r\n", {{"Upload", "Php", "p"}},
            "[Upload]\r\nPhp=p\r\n\r\n[Download]\r\n"},
        {"missing section appended at the end", "[ZSR]\r\nPage=0\r\n; end\r\n", {{"Upload", "Root", "r"}, {"Upload", "Php", "p"}},
            "[ZSR]\r\nPage=0\r\n; end\r\n[Upload]\r\nRoot=r\r\nPhp=p\r\n"},
        {"a last line without line end gets one before new lines", "[ZSR]\r\nPage=0", {{"Upload", "Root", "r"}},
            "[ZSR]\r\nPage=0\r\n[Upload]\r\nRoot=r\r\n"},
        {"a replaced last line keeps having no line end", "[ZSR]\r\nPage=0", {{"ZSR", "Page", "1"}}, "[ZSR]\r\nPage=1"},
        {"LF file gets LF lines", "[ZSR]\nPage=0\n", {{"Upload", "Root", "r"}}, "[ZSR]\nPage=0\n[Upload]\nRoot=r\n"},
        {"first of two sections of one name is written", "[Upload]\r\nRoot=a\r\n[B]\r\n[Upload]\r\nRoot=b\r\n",
            {{"Upload", "Root", "c"}}, "[Upload]\r\nRoot=c\r\n[B]\r\n[Upload]\r\nRoot=b\r\n"},
        {"comments, unknown keys and sections untouched",
            ";c1\r\n[Other]\r\nKey = Value ; note\r\n\r\n[Upload]\r\n# hash\r\nUnknown=1\r\nRoot=o\r\n  \t\r\n",
            {{"Upload", "Root", "n"}, {"Upload", "Php", "p"}},
            ";c1\r\n[Other]\r\nKey = Value ; note\r\n\r\n[Upload]\r\n# hash\r\nUnknown=1\r\nRoot=n\r\nPhp=p\r\n  \t\r\n"},
        {"a commented-out key is not the key", "[Upload]\r\n;Root=old\r\n", {{"Upload", "Root", "n"}},
            "[Upload]\r\n;Root=old\r\nRoot=n\r\n"},
        {"a value ends at its first line break", "[Upload]\r\n", {{"Upload", "Root", "a\r\ndisable=1"}},
            "[Upload]\r\nRoot=a\r\n"},
        {"UTF-8 mark kept", "\xEF\xBB\xBF[Upload]\r\nRoot=o\r\n", {{"Upload", "Root", "n"}}, "\xEF\xBB\xBF[Upload]\r\nRoot=n\r\n"},
    };
    for (const WriteRow& row : rows) {
        SCOPED_TRACE(row.rule);
        IniDocument file(row.before);
        for (const Write& write : row.writes)
            file.SetValue(write.section, write.key, write.value);
        // Comparing the whole file also catches changes to lines that no write was meant to touch.
        EXPECT_EQ(file.Bytes(), row.after);
    }
}

TEST(IniWrite, UnchangedFileReadsBackByteForByte)
{
    // Mixes the cases that splitting into lines could lose: a UTF-8 mark, all three line ends, a
    // lone CR just before a CR LF, an empty line and a last line without an end. The blanks around
    // the equals sign stay too, as only a written line is rebuilt.
    const std::string bytes = "\xEF\xBB\xBF; x\r\n[A]\nk = v \r\r\n\n[B]\rz=1";
    EXPECT_EQ(IniDocument(bytes).Bytes(), bytes);
}

}  // namespace
}  // namespace zsr
