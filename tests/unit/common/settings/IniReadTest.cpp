// Reading Options.ini by the private-profile rules: names in any letter case,
// trimmed values, matching quotes, the 2047-character cut, numbers and flags.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/settings/IniDocument.h"
#include "common/settings/ProfileNumber.h"

namespace zsr {
namespace {

// Takes a setting through its two stages. IniDocument finds a key in the bytes of a file and gives
// its text, or nothing if the key is not there. ProfileInteger and ProfileBoolean then turn that
// optional text into a number or flag, using the caller's default when it is missing or not a
// number. An empty value differs from a missing key in the first stage, but both lead to the
// default in the second.
struct ValueRow {
    const char* rule;
    std::string file;
    const char* section;
    const char* key;
    std::optional<std::string> value;
};

// Well over the limit of 2047, so that the cut shows; its first 2047 characters also serve as the
// longest value that stays whole.
const std::string kLong(3000, 'x');

TEST(IniRead, ValuesFollowTheProfileRules)
{
    // Blanks are trimmed first and one matching pair of quotes is removed after that, so blanks
    // inside the quotes survive: the value between them stays " *.log ". A lone quote is both the
    // first and the last character but is no pair, and stays. A header without its closing bracket
    // opens no section, so the keys below it are not found under that name.
    const ValueRow rows[] = {
        {"plain value", "[Upload]\r\nRoot=C:\\in\r\n", "Upload", "Root", "C:\\in"},
        {"section and key in other letter case", "[upload]\r\nROOT=x\r\n", "Upload", "Root", "x"},
        {"blanks around name and value", "[Upload]\r\n \t Root \t=\t  a b  \t\r\n", "Upload", "Root", "a b"},
        {"blanks around the header", "  [Upload]  \r\nRoot=x\r\n", "Upload", "Root", "x"},
        {"value is what follows the first equals sign", "[Upload]\r\nPhp=http://h/u.php?a=1\r\n", "Upload", "Php", "http://h/u.php?a=1"},
        {"empty value is a value", "[Upload]\r\nFormat=\r\n", "Upload", "Format", ""},
        {"double quotes at both ends", "[Upload]\r\nFormat=\"*.log\"\r\n", "Upload", "Format", "*.log"},
        {"single quotes at both ends", "[Upload]\r\nFormat='*.log'\r\n", "Upload", "Format", "*.log"},
        {"quotes inside blanks", "[Upload]\r\nFormat=  \" *.log \"  \r\n", "Upload", "Format", " *.log "},
        {"quote at the start only", "[Upload]\r\nFormat=\"*.log\r\n", "Upload", "Format", "\"*.log"},
        {"quote at the end only", "[Upload]\r\nFormat=*.log\"\r\n", "Upload", "Format", "*.log\""},
        {"different quotes", "[Upload]\r\nFormat=\"*.log'\r\n", "Upload", "Format", "\"*.log'"},
        {"a lone quote", "[Upload]\r\nFormat=\"\r\n", "Upload", "Format", "\""},
        {"two quotes make an empty value", "[Upload]\r\nFormat=\"\"\r\n", "Upload", "Format", ""},
        {"long value cut to 2047", "[Upload]\r\nRoot=" + kLong + "\r\n", "Upload", "Root", kLong.substr(0, 2047)},
        {"2047 exactly", "[Upload]\r\nRoot=" + kLong.substr(0, 2047) + "\r\n", "Upload", "Root", kLong.substr(0, 2047)},
        {"LF line ends", "[Upload]\nRoot=a\nPhp=b\n", "Upload", "Php", "b"},
        {"lone CR line ends", "[Upload]\rRoot=a\rPhp=b\r", "Upload", "Php", "b"},
        {"last line without a line end", "[Upload]\r\nRoot=a", "Upload", "Root", "a"},
        {"key of another section", "[Download]\r\nRoot=d\r\n[Upload]\r\nPhp=p\r\n", "Upload", "Root", std::nullopt},
        {"missing section", "[ZSR]\r\nPage=1\r\n", "Upload", "Root", std::nullopt},
        {"line without equals sign is no key", "[Upload]\r\nRoot\r\n", "Upload", "Root", std::nullopt},
        {"comment line is no key", "[Upload]\r\n;Root=x\r\n", "Upload", "Root", std::nullopt},
        {"first of two keys", "[Upload]\r\nRoot=a\r\nroot=b\r\n", "Upload", "Root", "a"},
        {"keys before any section belong to none", "Root=a\r\n[Upload]\r\n", "Upload", "Root", std::nullopt},
        {"UTF-8 mark before the first header", "\xEF\xBB\xBF[Upload]\r\nRoot=a\r\n", "Upload", "Root", "a"},
        {"header without closing bracket opens no section", "[Upload\r\nRoot=a\r\n", "Upload", "Root", std::nullopt},
    };
    for (const ValueRow& row : rows) {
        SCOPED_TRACE(row.rule);
        // Compared as an optional, so a missing key and an empty value cannot pass for each other.
        EXPECT_EQ(IniDocument(row.file).Value(row.section, row.key), row.value);
    }
}

struct NumberRow {
    const char* text;
    std::optional<int32_t> number;  // nothing: not a number, the default applies
};

TEST(IniRead, IntegersAreDecimalOrHexWithOptionalSign)
{
    // The sign comes before the hex prefix, and the range is checked with the sign applied:
    // 0x80000000 is 2147483648 and too large, while -0x80000000 is exactly INT32_MIN. Numbers out
    // of range are refused and not wrapped, so 4294967295 does not become -1. The whole text has
    // to be a number; "12abc" is not read as 12.
    const NumberRow rows[] = {
        {"0", 0}, {"31", 31}, {"+31", 31}, {"-31", -31}, {"007", 7},
        {"0x1F", 31}, {"0X1f", 31}, {"$1F", 31}, {"$1f", 31}, {"-0x10", -16}, {"+$10", 16},
        {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}, {"0x7FFFFFFF", 2147483647}, {"-0x80000000", INT32_MIN},
        {"2147483648", std::nullopt}, {"-2147483649", std::nullopt}, {"0x80000000", std::nullopt},
        {"99999999999", std::nullopt}, {"4294967295", std::nullopt},
        {"", std::nullopt}, {"abc", std::nullopt}, {"12abc", std::nullopt}, {"1 2", std::nullopt}, {"0x", std::nullopt},
        {"$", std::nullopt}, {"-", std::nullopt}, {"0x1G", std::nullopt}, {"--1", std::nullopt}, {"1.5", std::nullopt},
        {"true", std::nullopt}, {"yes", std::nullopt}, {"0b101", std::nullopt},
    };
    for (const NumberRow& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ParseProfileInteger(row.text), row.number);
        // No row has 77 as its number, so getting 77 back proves that the default was used.
        EXPECT_EQ(ProfileInteger(std::string(row.text), 77), row.number.value_or(77));
    }
    EXPECT_EQ(ProfileInteger(std::nullopt, 77), 77);
}

TEST(IniRead, BooleansReadAsIntegers)
{
    // Any number other than zero is true, including -1. Words are not understood, so "yes" with a
    // default of false gives false. Reading each value with both defaults shows this: the two
    // columns differ just where the default applies.
    const struct {
        std::optional<std::string> value;
        bool whenDefaultFalse;
        bool whenDefaultTrue;
    } rows[] = {
        {"0", false, false}, {"1", true, true}, {"2", true, true}, {"-1", true, true}, {"0x0", false, false},
        {"yes", false, true}, {"true", false, true}, {"", false, true}, {std::nullopt, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value.value_or("<missing>"));
        EXPECT_EQ(ProfileBoolean(row.value, false), row.whenDefaultFalse);
        EXPECT_EQ(ProfileBoolean(row.value, true), row.whenDefaultTrue);
    }
}

}  // namespace
}  // namespace zsr
