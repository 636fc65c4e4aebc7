// Our INI reader against the system's own profile functions
// (GetPrivateProfileStringA with a 2048-character buffer, GetPrivateProfileIntA)
// on the same files. Where the two differ on purpose (numbers only: "$" and
// "0X" prefixes, out-of-range values, trailing text, other bases), the row
// says why and our rule is asserted.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>

#include "common/settings/IniDocument.h"
#include "common/settings/ProfileNumber.h"
#include "tests/support/TempDir.h"

namespace zsr {
namespace {

using test::TempDir;
using test::WriteFileBytes;

// Returned by the system for a missing key; no file holds it.
constexpr const char* kMissing = "\x01missing";

// Every row gets a file of its own: the system caches profiles by name.
std::string FileFor(const TempDir& dir, const std::string& bytes)
{
    // The static counter runs on over all tests of the process, so the names are case0.ini,
    // case1.ini and so on, and no name comes twice even though each test has a folder of its own.
    static int counter = 0;
    const std::string path = dir.File("case" + std::to_string(counter++) + ".ini");
    WriteFileBytes(path, bytes);
    return path;
}

// Passing kMissing as the default keeps a key that is absent apart from one that is there with an
// empty value. The path has to be a full one: the system looks for a bare file name in the Windows
// folder.
std::string SystemString(const std::string& path, const char* section, const char* key)
{
    std::string buffer(2048, '\0');
    // The size given counts the closing null, so at most 2047 characters come back. The returned
    // length leaves the null out, and the resize cuts the buffer to the text: 3000 characters in
    // the file give a string of 2047.
    const DWORD length = GetPrivateProfileStringA(section, key, kMissing, buffer.data(), 2048, path.c_str());
    buffer.resize(length);
    return buffer;
}

// Parses the bytes directly, without going through the file. A missing key becomes the same mark
// that SystemString returns, so "missing" on both sides compares equal and "missing" against
// "empty" does not.
std::string OurString(const std::string& bytes, const char* section, const char* key)
{
    return IniDocument(bytes).Value(section, key).value_or(kMissing);
}

// A row holds no expected value, since the system's answer at run time is the expectation. The
// rule only labels a failure. The file is a std::string because some rows are put together from
// kLong.
struct StringRow {
    const char* rule;
    std::string file;
    const char* section;
    const char* key;
};

// Longer than the 2047 characters the system's buffer can return, so our reader has to cut as
// well. The row with substr(0, 2047) stands exactly on the limit, where nothing may be lost.
const std::string kLong(3000, 'x');

TEST(ProfileOracle, StringsReadAsTheSystemReadsThem)
{
    TempDir dir;
    // A \x escape takes in every hexadecimal digit that follows it. The 8-bit rows work because
    // "p", "t" and "[" are none; a letter from a to f or a digit there would change the byte.
    const StringRow rows[] = {
        {"plain", "[Upload]\r\nRoot=C:\\in\r\n", "Upload", "Root"},
        {"letter case of section and key", "[upload]\r\nROOT=x\r\n", "Upload", "Root"},
        {"blanks and tabs around name and value", "[Upload]\r\n \t Root \t=\t  a b  \t\r\n", "Upload", "Root"},
        {"blanks around the header", "  [Upload]  \r\nRoot=x\r\n", "Upload", "Root"},
        {"first equals sign", "[Upload]\r\nPhp=http://h/u.php?a=1&b==2\r\n", "Upload", "Php"},
        {"empty value", "[Upload]\r\nFormat=\r\n", "Upload", "Format"},
        {"double quotes", "[Upload]\r\nFormat=\"*.log\"\r\n", "Upload", "Format"},
        {"single quotes", "[Upload]\r\nFormat='*.log'\r\n", "Upload", "Format"},
        {"quotes inside blanks", "[Upload]\r\nFormat=  \" *.log \"  \r\n", "Upload", "Format"},
        {"quote at the start only", "[Upload]\r\nFormat=\"*.log\r\n", "Upload", "Format"},
        {"quote at the end only", "[Upload]\r\nFormat=*.log\"\r\n", "Upload", "Format"},
        {"different quotes", "[Upload]\r\nFormat=\"*.log'\r\n", "Upload", "Format"},
        {"a lone quote", "[Upload]\r\nFormat=\"\r\n", "Upload", "Format"},
        {"two quotes", "[Upload]\r\nFormat=\"\"\r\n", "Upload", "Format"},
        {"value over 2047 characters", "[Upload]\r\nRoot=" + kLong + "\r\n", "Upload", "Root"},
        {"value of 2047 characters", "[Upload]\r\nRoot=" + kLong.substr(0, 2047) + "\r\n", "Upload", "Root"},
        {"quoted value over 2047 characters", "[Upload]\r\nRoot=\"" + kLong + "\"\r\n", "Upload", "Root"},
        {"LF line ends", "[Upload]\nRoot=a\nPhp=b\n", "Upload", "Php"},
        {"lone CR line ends", "[Upload]\rRoot=a\rPhp=b\r", "Upload", "Php"},
        {"last line without line end", "[Upload]\r\nRoot=a", "Upload", "Root"},
        {"key of another section", "[Download]\r\nRoot=d\r\n[Upload]\r\nPhp=p\r\n", "Upload", "Root"},
        {"missing section", "[ZSR]\r\nPage=1\r\n", "Upload", "Root"},
        {"line without equals sign", "[Upload]\r\nRoot\r\n", "Upload", "Root"},
        {"comment line", "[Upload]\r\n;Root=x\r\n", "Upload", "Root"},
        {"first of two keys", "[Upload]\r\nRoot=a\r\nroot=b\r\n", "Upload", "Root"},
        {"key before any section", "Root=a\r\n[Upload]\r\n", "Upload", "Root"},
        {"UTF-8 mark", "\xEF\xBB\xBF[Upload]\r\nRoot=a\r\n", "Upload", "Root"},
        {"header without closing bracket", "[Upload\r\nRoot=a\r\n", "Upload", "Root"},
        {"text after the closing bracket", "[Upload] ; note\r\nRoot=a\r\n", "Upload", "Root"},
        {"8-bit bytes kept", "[Upload]\r\nRoot=C:\\D\xE9p\xF4t\\\r\n", "Upload", "Root"},
        {"blank line and comments between", "[Upload]\r\n\r\n; c\r\n\r\nRoot=a\r\n", "Upload", "Root"},
    };
    for (const StringRow& row : rows) {
        // All rows share one EXPECT, so only this trace tells which of them failed.
        SCOPED_TRACE(row.rule);
        const std::string path = FileFor(dir, row.file);
        // Both readers get the same bytes, ours from memory and the system's from the file, which
        // FileFor must have written before this.
        EXPECT_EQ(OurString(row.file, row.section, row.key), SystemString(path, row.section, row.key));
    }
}

TEST(ProfileOracle, IntegersReadAsTheSystemReadsThem)
{
    TempDir dir;
    // Texts on which both readers agree. The largest and the smallest signed 32-bit numbers are
    // here; the first number beyond the range, 2147483648, is among the known differences below.
    for (const char* text : {"0", "31", "+31", "-31", "007", "  7  ", "0x1F", "0x1f", "-0x10", "2147483647", "-2147483648",
             "0x7FFFFFFF", "abc", "", "\"5\"", "yes", "true", "2", "-1"}) {
        SCOPED_TRACE(text);
        const std::string file = std::string("[Upload]\r\nProxyPort=") + text + "\r\n";
        const std::string path = FileFor(dir, file);
        // The function returns an unsigned number. The cast brings the sign back: -31 arrives as
        // 4294967265 and is -31 again.
        const auto system = static_cast<int32_t>(GetPrivateProfileIntA("Upload", "ProxyPort", 0, path.c_str()));
        EXPECT_EQ(ProfileInteger(IniDocument(file).Value("Upload", "ProxyPort"), 0), system);
    }
}

struct IntegerDifferenceRow {
    const char* text;
    int32_t ours;
    const char* reason;
};

TEST(ProfileOracle, IntegerKnownDifferences)
{
    TempDir dir;
    // The wrapped values in the reasons are the numbers modulo 2^32: 99999999999 - 23 * 4294967296
    // = 1215752191, and 4294967295 read as a signed number is -1. Ours refuses them instead, in
    // decimal and in hexadecimal alike.
    const IntegerDifferenceRow rows[] = {
        {"$1F", 31, "\"$\" is a hexadecimal prefix of the settings file; Wine reads 0"},
        {"0X1f", 31, "the settings file takes \"0X\" as well as \"0x\"; Wine only the lower-case one"},
        {"$ff", 255, "\"$\" is a hexadecimal prefix of the settings file; Wine reads 0"},
        {"2147483648", 0, "outside the signed 32-bit range gives the default; Wine wraps"},
        {"99999999999", 0, "outside the signed 32-bit range gives the default; Wine wraps to 1215752191"},
        {"4294967295", 0, "outside the signed 32-bit range gives the default; Wine wraps to -1"},
        {"0xFFFFFFFF", 0, "outside the signed 32-bit range gives the default; Wine wraps to -1"},
        {"12abc", 0, "not a whole number gives the default; Wine reads the leading digits"},
        {"1 2", 0, "not a whole number gives the default; Wine reads the leading digits"},
        {"0b101", 0, "only decimal and hexadecimal; Wine also reads binary after 0b"},
        {"0o17", 0, "only decimal and hexadecimal; Wine also reads octal after 0o"},
    };
    for (const IntegerDifferenceRow& row : rows) {
        SCOPED_TRACE(std::string(row.text) + ": " + row.reason);
        const std::string file = std::string("[Upload]\r\nProxyPort=") + row.text + "\r\n";
        const std::string path = FileFor(dir, file);
        // Only our value is asserted. What the reason says of the system is text for the trace and
        // is not checked.
        EXPECT_EQ(ProfileInteger(IniDocument(file).Value("Upload", "ProxyPort"), 0), row.ours);
        const auto system = static_cast<int32_t>(GetPrivateProfileIntA("Upload", "ProxyPort", 0, path.c_str()));
        // A system that agrees with us does not fail the test; the printed line only shows that
        // the row no longer describes a difference there.
        if (system == row.ours)
            std::printf("no longer differs: %s\n", row.text);
    }
}

}  // namespace
}  // namespace zsr
