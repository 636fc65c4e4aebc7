// /set from names and values to the keys of Options.ini: each name's keys,
// every refusal (all of them listed, nothing written, no password repeated),
// a prepared file taken whole with names on top, passwords from standard
// input, and every line that no name asks for left as it stood. The same
// table runs on Linux and under Wine.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/settings/ProtectedText.h"
#include "common/text/Base64.h"
#include "config/SetCommand.h"
#include "tests/support/PasswordsOpened.h"
#include "tests/support/TempDir.h"

namespace zsr::config {
namespace {

using test::PasswordsProtected;
using test::ReadFileBytes;
using test::TempDir;
using test::WithPasswordsOpened;
using test::WriteFileBytes;

// A file with a bit of everything an administrator's hand leaves in one.
constexpr char kBefore[] = "; written by hand\r\n"
                           "[ZSR]\r\nPage=1\r\n\r\n"
                           "[Upload]\r\nRoot=C:\\In\\\r\nPhp=http://old/u.php\r\nFormat=*.txt\r\nidHeadquarters=7\r\n"
                           "EnableProxy=0\r\nProxyServer=old\r\nProxyPort=8080\r\nUnknown = kept ; as it is\r\n\r\n"
                           "[Download]\r\nRoot=C:\\Out\\\r\nPhp=http://old/d.php\r\n";

// The same file with only the given texts changed; "" stands for its end.
std::string Changed(std::initializer_list<std::pair<std::string_view, std::string_view>> edits)
{
    // Edits run one after another on the same copy, so a later search sees what earlier edits put
    // in. Rows that use an empty text put it last, which makes its addition land at the very end
    // of the result.
    std::string bytes = kBefore;
    for (const auto& [before, after] : edits) {
        const size_t at = before.empty() ? bytes.size() : bytes.find(before);
        // A text that kBefore does not hold leaves at as npos, and replace then throws
        // std::out_of_range. A mistyped row therefore stops the run while the table is built
        // instead of quietly expecting an unchanged file.
        bytes.replace(at, before.size(), after);
    }
    return bytes;
}

// The usual case of one edit. Everything outside oldText, line ends included, stays in the
// expected bytes, so each row also proves that the other lines were left alone.
std::string Before(std::string_view oldText, std::string_view newText) { return Changed({{oldText, newText}}); }

// The last line of [Upload] before the blank line that separates it from [Download]. A key the
// section lacks is expected directly behind it: UPLOAD=0 gives "Unknown = kept ; as it is", then
// "disable=1", then the blank line.
constexpr std::string_view kLastUploadLine = "Unknown = kept ; as it is\r\n";
// Repeats the kept line in front of the new ones because Before replaces the text it finds.
// Passing the new lines alone would drop the Unknown line from the expected file.
std::string AfterLastUploadLine(std::string_view lines) { return std::string(kLastUploadLine) + std::string(lines); }

// A protected value that opens on no machine.
std::string ProtectedElsewhere() { return "ZSRP1:" + EncodeBase64(std::string(160, '\x5a')); }

// One run of /set and what must come of it. Rows fill the fields by position, so a row with a
// prepared file but no standard input still has to write "" for input before the file's content.
struct SetRow {
    const char* rule;
    std::vector<std::string> arguments;  // "{prepared}" stands for the prepared file's path
    // 0 when the file was written, 1 when the command was refused. The code for a failed write has
    // its own test below, since the rows here have a folder that can be written.
    int exitCode;
    // The file afterwards, passwords opened; nothing when it must be unchanged.
    std::optional<std::string> after;
    // The complete output, compared as a whole. A refusal that is missing, extra or out of order
    // fails the row, and a successful run must print nothing. The mark {prepared} may stand here
    // as well as in the arguments.
    std::string output;
    // Lines for the passwords given as "-". The row with a NUL builds its string with an explicit
    // length of 8, because a plain literal would end at the NUL.
    std::string input = {};                         // standard input
    // Without a value no prepared file is made at all, which differs from an empty string, for
    // which an empty file would be written.
    std::optional<std::string> prepared = {};       // CONFIGFILE's content
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SetRow. Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const SetRow& row, std::ostream* out) { *out << row.rule; }

// Builds the table once for the whole suite, before any test has a folder. That is why paths
// appear as {prepared} and are filled in later by the test body.
std::vector<SetRow> Rows()
{
    // Closes the output of each refusal row, once, after the last refused name. Two bad names give
    // two lines and a single tail.
    const std::string refusedTail = "Nothing was written.\n";
    // The reason for a refused proxy value. The rows combine it with the name in front, so two bad
    // proxies in one call give this text twice, in the order of the arguments.
    const std::string kNotHostPort = "not host:port with a port from 1 to 65535 (an IPv6 host in brackets, [::1]:3128)\n";
    // New keys go behind the last line of their section, and a section the file lacks is added at
    // its end. KEEPARCHIVEDDAYS lands in [Upload], while LOGMAXSIZEMB and LOGKEEP open [Logs]. As
    // [Download] is the last section here, text appended with "" becomes part of it. Values are
    // not all treated alike: LOGKEEP=007 is written as 7, but SITEID=0421 stays 0421. A switch
    // must be exactly 0 or 1, so 01 is refused, and counts end at 2147483647, one less than the
    // refused 2147483648.
    return {
        // --- Each name and the keys it writes; every other line stays.
        {"UPLOADURL", {"UPLOADURL=https://s/u.php"}, 0, Before("Php=http://old/u.php", "Php=https://s/u.php"), ""},
        {"DOWNLOADURL, letter case and backslashes free", {"downloadurl=HTTP:\\\\s\\d.php"}, 0,
            Before("Php=http://old/d.php", "Php=HTTP:\\\\s\\d.php"), ""},
        {"UPLOADDIR with blanks and a trailing separator", {"UPLOADDIR=D:\\Data In\\"}, 0,
            Before("Root=C:\\In\\", "Root=D:\\Data In\\"), ""},
        {"DOWNLOADDIR", {"DOWNLOADDIR=/srv/out/"}, 0, Before("Root=C:\\Out\\", "Root=/srv/out/"), ""},
        {"FILEMASK", {"FILEMASK=*.csv"}, 0, Before("Format=*.txt", "Format=*.csv"), ""},
        {"SITEID keeps its leading zero", {"SITEID=0421"}, 0, Before("idHeadquarters=7", "idHeadquarters=0421"), ""},
        {"UPLOAD=0 switches the direction off", {"UPLOAD=0"}, 0,
            Before(kLastUploadLine, AfterLastUploadLine("disable=1\r\n")), ""},
        {"DOWNLOAD=1 switches it on", {"DOWNLOAD=1"}, 0,
            Before("Php=http://old/d.php\r\n", "Php=http://old/d.php\r\ndisable=0\r\n"), ""},
        {"UPLOADPROXY host and port", {"UPLOADPROXY=proxy.lan:3128"}, 0,
            Before("ProxyServer=old\r\nProxyPort=8080", "ProxyServer=proxy.lan\r\nProxyPort=3128"), ""},
        {"UPLOADPROXY with an IPv6 host", {"UPLOADPROXY=[::1]:3128"}, 0,
            Before("ProxyServer=old\r\nProxyPort=8080", "ProxyServer=::1\r\nProxyPort=3128"), ""},
        {"UPLOADPROXY empty clears server and port", {"UPLOADPROXY="}, 0,
            Before("ProxyServer=old\r\nProxyPort=8080", "ProxyServer=\r\nProxyPort=0"), ""},
        {"UPLOADPROXYAUTH", {"UPLOADPROXYAUTH=1"}, 0, Before("EnableProxy=0", "EnableProxy=1"), ""},
        {"UPLOADPROXYUSER and UPLOADPROXYPASSWORD, the password protected",
            {"UPLOADPROXYUSER=agent", "UPLOADPROXYPASSWORD=p@ss word"}, 0,
            Before(kLastUploadLine, AfterLastUploadLine("ProxyUsername=agent\r\nProxyPassword=<p@ss word>\r\n")),
            ""},
        {"the four DOWNLOAD proxy names",
            {"DOWNLOADPROXY=10.0.0.1:80", "DOWNLOADPROXYAUTH=0", "DOWNLOADPROXYUSER=u", "DOWNLOADPROXYPASSWORD=pw"}, 0,
            Before("Php=http://old/d.php\r\n",
                "Php=http://old/d.php\r\nProxyServer=10.0.0.1\r\nProxyPort=80\r\nEnableProxy=0\r\nProxyUsername=u\r\n"
                "ProxyPassword=<pw>\r\n"),
            ""},
        {"TEXTFILEFOLDER, CHECKSIZE, DOWNLOADPROXYFORALL",
            {"TEXTFILEFOLDER=C:\\metrics", "CHECKSIZE=2", "DOWNLOADPROXYFORALL=1"}, 0,
            Before("Php=http://old/d.php\r\n", "Php=http://old/d.php\r\nCheckSize=2\r\nProxyForAll=1\r\n")
                + "[Monitor]\r\nTextfileFolder=C:\\metrics\r\n",
            ""},
        {"LOGMAXSIZEMB, LOGKEEP, KEEPARCHIVEDDAYS", {"LOGMAXSIZEMB=10", "LOGKEEP=007", "KEEPARCHIVEDDAYS=2147483647"}, 0,
            Changed({{kLastUploadLine, AfterLastUploadLine("KeepArchivedDays=2147483647\r\n")},
                {"", "[Logs]\r\nMaxSizeMB=10\r\nKeep=7\r\n"}}),
            ""},
        {"an empty value is a value", {"FILEMASK="}, 0, Before("Format=*.txt", "Format="), ""},
        {"a value with = in it", {"UPLOADURL=http://s/u.php?a=b"}, 0, Before("Php=http://old/u.php", "Php=http://s/u.php?a=b"), ""},

        // --- Passwords from standard input, one line each, in the order of the names.
        {"passwords given as - read lines in order",
            {"DOWNLOADPROXYPASSWORD=-", "SITEID=9", "UPLOADPROXYPASSWORD=-"}, 0,
            Changed({{"idHeadquarters=7", "idHeadquarters=9"},
                {kLastUploadLine, AfterLastUploadLine("ProxyPassword=<second>\r\n")}, {"", "ProxyPassword=<first line>\r\n"}}),
            "", "first line\r\nsecond\nthird\n"},

        // --- Refusals: each one named with why, nothing written, exit code 1.
        {"a name not known", {"UPLOADURL=http://s/u.php", "SERVER=x"}, 1, std::nullopt,
            "SERVER: not a setting name\n" + refusedTail},
        {"not NAME=VALUE", {"UPLOADURL"}, 1, std::nullopt, "UPLOADURL: not NAME=VALUE\n" + refusedTail},
        {"a name given twice", {"SITEID=1", "siteid=2"}, 1, std::nullopt, "siteid: given more than once\n" + refusedTail},
        {"a line break would add a line", {"SITEID=1\r\n[Upload]"}, 1, std::nullopt,
            "SITEID: the value holds a line break or a NUL\n" + refusedTail},
        {"a lone line feed too", {"FILEMASK=*.txt\ndisable=1"}, 1, std::nullopt,
            "FILEMASK: the value holds a line break or a NUL\n" + refusedTail},
        {"a password never repeated, a NUL from standard input", {"UPLOADPROXYPASSWORD=-", "DOWNLOADPROXYPASSWORD=se\ncret"},
            1, std::nullopt,
            "UPLOADPROXYPASSWORD: the value holds a line break or a NUL\n"
            "DOWNLOADPROXYPASSWORD: the value holds a line break or a NUL\n"
                + refusedTail,
            std::string("hid\0den\n", 8)},
        {"a password - with no line left", {"UPLOADPROXYPASSWORD=-", "DOWNLOADPROXYPASSWORD=-"}, 1, std::nullopt,
            "DOWNLOADPROXYPASSWORD: no line left on standard input for it\n" + refusedTail, "only one\n"},
        {"addresses that do not begin with http:// or https://", {"UPLOADURL=ftp://s/u.php", "DOWNLOADURL="}, 1,
            std::nullopt,
            "UPLOADURL: not an address that begins with http:// or https://\n"
            "DOWNLOADURL: not an address that begins with http:// or https://\n"
                + refusedTail},
        {"an address with one slash", {"UPLOADURL=http:/s/u.php"}, 1, std::nullopt,
            "UPLOADURL: not an address that begins with http:// or https://\n" + refusedTail},
        {"switches other than 0 or 1",
            {"UPLOAD=2", "DOWNLOAD=yes", "UPLOADPROXYAUTH=", "DOWNLOADPROXYAUTH=01", "DOWNLOADPROXYFORALL=true"}, 1,
            std::nullopt,
            "UPLOAD: not 0 or 1\nDOWNLOAD: not 0 or 1\nUPLOADPROXYAUTH: not 0 or 1\nDOWNLOADPROXYAUTH: not 0 or 1\n"
            "DOWNLOADPROXYFORALL: not 0 or 1\n"
                + refusedTail},
        {"CHECKSIZE other than 0, 1 or 2", {"CHECKSIZE=3"}, 1, std::nullopt, "CHECKSIZE: not 0, 1 or 2\n" + refusedTail},
        {"counts that are not whole numbers from 0", {"LOGKEEP=-1", "LOGMAXSIZEMB=1.5", "KEEPARCHIVEDDAYS=2147483648"}, 1,
            std::nullopt,
            "LOGKEEP: not a whole number from 0 to 2147483647\nLOGMAXSIZEMB: not a whole number from 0 to 2147483647\n"
            "KEEPARCHIVEDDAYS: not a whole number from 0 to 2147483647\n"
                + refusedTail},
        {"proxy refused: no port and port 0", {"UPLOADPROXY=proxy", "DOWNLOADPROXY=proxy:0"}, 1, std::nullopt,
            "UPLOADPROXY: " + kNotHostPort + "DOWNLOADPROXY: " + kNotHostPort + refusedTail},
        {"proxy refused: port 65536 and no host", {"UPLOADPROXY=proxy:65536", "DOWNLOADPROXY=:3128"}, 1, std::nullopt,
            "UPLOADPROXY: " + kNotHostPort + "DOWNLOADPROXY: " + kNotHostPort + refusedTail},
        {"proxy refused: an IPv6 host without brackets, a bracket without its colon", {"UPLOADPROXY=::1:3128", "DOWNLOADPROXY=[::1]3128"}, 1, std::nullopt,
            "UPLOADPROXY: " + kNotHostPort + "DOWNLOADPROXY: " + kNotHostPort + refusedTail},
        {"proxy refused: a port that is no number, empty brackets", {"UPLOADPROXY=proxy:http", "DOWNLOADPROXY=[]:80"}, 1, std::nullopt,
            "UPLOADPROXY: " + kNotHostPort + "DOWNLOADPROXY: " + kNotHostPort + refusedTail},
        {"the last port and the first", {"UPLOADPROXY=p:65535", "DOWNLOADPROXY=[fe80::1]:1"}, 0,
            Changed({{"ProxyServer=old\r\nProxyPort=8080", "ProxyServer=p\r\nProxyPort=65535"},
                {"", "ProxyServer=fe80::1\r\nProxyPort=1\r\n"}}),
            ""},

        // --- A prepared file taken whole, then the names on top.
        {"CONFIGFILE followed by names", {"CONFIGFILE={prepared}", "SITEID=0421", "UPLOADPROXYPASSWORD=new"}, 0,
            "[Upload]\r\nPhp=http://prepared/u.php\r\nProxyPassword=<new>\r\nidHeadquarters=0421\r\n[Custom]\r\nOwn=key\r\n"
            "[Download]\r\nProxyPassword=<plain in the file>\r\n",
            "", "",
            "[Upload]\r\nPhp=http://prepared/u.php\r\nProxyPassword=plain too\r\n[Custom]\r\nOwn=key\r\n"
            "[Download]\r\nProxyPassword=plain in the file\r\n"},
        {"names before CONFIGFILE still go on top", {"SITEID=5", "CONFIGFILE={prepared}"}, 0,
            "[Upload]\r\nidHeadquarters=5\r\n", "", "", "[Upload]\r\nidHeadquarters=1\r\n"},
        {"CONFIGFILE with a password protected elsewhere", {"CONFIGFILE={prepared}"}, 1, std::nullopt,
            "CONFIGFILE: the proxy password of [Download] was protected on another machine and cannot be read here\n"
                + refusedTail,
            "", "[Download]\r\nProxyPassword=" + ProtectedElsewhere() + "\r\n"},
        {"CONFIGFILE not a full path", {"CONFIGFILE=Options.ini"}, 1, std::nullopt,
            "CONFIGFILE: not a full path\n" + refusedTail},
        {"CONFIGFILE larger than the reader takes", {"CONFIGFILE={prepared}"}, 1, std::nullopt,
            "CONFIGFILE: {prepared} is larger than 1048576 bytes\n" + refusedTail, "",
            "[Upload]\r\n;" + std::string(1024 * 1024, 'x') + "\r\n"},
        {"CONFIGFILE that is not there", {"CONFIGFILE={prepared}.missing"}, 1, std::nullopt,
            "CONFIGFILE: there is no file {prepared}.missing\n" + refusedTail},
    };
}

// Holds no state of its own. Each row makes its folder and files in the test body, so no row can
// see what another one wrote and the order of the rows does not matter.
class SetNames : public ::testing::TestWithParam<SetRow> {};

// Puts the path of this run's prepared file in place of the mark. It serves both arguments and
// expected output, so "{prepared}.missing" becomes the same path in the call and in the message.
std::string Expanded(std::string text, const std::string& prepared)
{
    const std::string mark = "{prepared}";
    // The search goes on behind the inserted path, not at its start, so the loop ends even if the
    // path itself held the mark.
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + prepared.size()))
        text.replace(at, mark.size(), prepared);
    return text;
}

// Calls the command in this process with a known Options.ini, then judges exit code, output, file
// content and leftover files separately. These are EXPECT checks, so one failing row reports
// everything that differs.
TEST_P(SetNames, WriteTheirKeysOrRefuse)
{
    const SetRow& row = GetParam();
    TempDir folder;
    const std::string settings = folder.File("Options.ini");
    const std::string prepared = folder.File("Prepared.ini");
    // Refused rows begin with the same content too. Only then does comparing with kBefore
    // afterwards show that nothing was written.
    WriteFileBytes(settings, kBefore);
    if (row.prepared)
        WriteFileBytes(prepared, *row.prepared);
    // A copy is needed because the row is const and shared, while the path belongs to this run
    // only.
    std::vector<std::string> arguments;
    for (const std::string& argument : row.arguments)
        arguments.push_back(Expanded(argument, prepared));

    std::istringstream input(row.input);
    std::string output;
    // The command may hand its output over in one piece or in several. Appending makes both look
    // the same to the comparison below.
    const int exitCode = RunSetCommand(arguments, {settings, input, [&output](const std::string& text) { output += text; }});

    EXPECT_EQ(exitCode, row.exitCode);
    EXPECT_EQ(output, Expanded(row.output, prepared));
    // Read once, so that the two checks below look at the same bytes.
    const std::string after = ReadFileBytes(settings);
    // Protected text cannot be written down in the table, so the passwords are opened first:
    // ProxyPassword=<pw> in a row stands for a value that opens to pw. A row without an expected
    // text falls back to kBefore, which holds no password.
    EXPECT_EQ(WithPasswordsOpened(after), row.after.value_or(kBefore));
    // Looks at the raw bytes, since the opened text shows the passwords readable. This also covers
    // the plain ones a prepared file brings in: they have to be protected in Options.ini although
    // no name mentioned them.
    EXPECT_TRUE(PasswordsProtected(after));
    // Options.ini alone makes one file, and Prepared.ini a second when the row has one. A higher
    // count means that the write left something behind, a lower one that a file disappeared.
    EXPECT_TRUE(test::RegularFileNames(folder.Folder()).size() == (row.prepared ? 2u : 1u)) << "no temporary file left";
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique.
// "UPLOAD=0 switches the direction off" becomes UPLOAD_0_switches_the_direction_off, so two rules
// that differ only in punctuation would collide.
INSTANTIATE_TEST_SUITE_P(Table, SetNames, ::testing::ValuesIn(Rows()), [](const auto& info) {
    std::string name;
    // The cast matters because isalnum is undefined for a negative char other than EOF, which a
    // non-ASCII letter in a rule could be where char is signed.
    for (const char c : std::string(info.param.rule))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

TEST(SetCommand, MakesTheFileWhenThereIsNone)
{
    TempDir folder;
    std::istringstream input;
    std::string output;
    EXPECT_EQ(RunSetCommand({"UPLOADURL=http://s/u.php", "SITEID=0421"},
                  {folder.File("Options.ini"), input, [&output](const std::string& text) { output += text; }}),
        kSetWritten);
    // The section header appears once although both names belong to [Upload], the keys stand in
    // the order of the arguments, and no blank line or other default is added.
    EXPECT_EQ(ReadFileBytes(folder.File("Options.ini")), "[Upload]\r\nPhp=http://s/u.php\r\nidHeadquarters=0421\r\n");
    EXPECT_EQ(output, "");
}

TEST(SetCommand, WithoutNamesShowsHowItIsCalled)
{
    TempDir folder;
    std::istringstream input;
    std::string output;
    EXPECT_EQ(RunSetCommand({}, {folder.File("Options.ini"), input, [&output](const std::string& text) { output += text; }}),
        kSetRefused);
    EXPECT_EQ(output, "Usage: ZOFASentrelConfig /set NAME=VALUE ...\n");
    // A call without names must not leave even an empty Options.ini, which a later start could
    // take for real settings.
    EXPECT_TRUE(test::RegularFileNames(folder.Folder()).empty());
}

TEST(SetCommand, ASettingsFileThatCannotBeWrittenEndsWithTwo)
{
    TempDir folder;
    // Borrows the last character of the folder's path as separator, which gives the right one on
    // Linux and under Wine but relies on Folder() ending with it. The folder in between is never
    // made, so the file cannot be created.
    const std::string settings = folder.File("missing-folder") + std::string(1, folder.Folder().back()) + "Options.ini";
    std::istringstream input;
    std::string output;
    // SITEID=1 passes every check, so the result can come only from the write. It has its own
    // code, which lets a caller tell it from a refused value.
    EXPECT_EQ(RunSetCommand({"SITEID=1"}, {settings, input, [&output](const std::string& text) { output += text; }}),
        kSetNotWritten);
    EXPECT_EQ(output, "Unable to write to " + settings + "\n");
}

// What an installer checks before it changes anything: the names and the
// values, not a prepared file, which only the write reads.
TEST(SetCommand, NamesAndValuesAloneAreCheckedWithoutReadingAFile)
{
    // The CONFIGFILE path is full but leads to no file, and still only the address is listed. The
    // same kind of path is refused by RunSetCommand, which does read the file.
    EXPECT_EQ(RefusedNamesAndValues({"UPLOADURL=ftp://s/u.php", "CONFIGFILE=" + TempDir().File("missing.ini"), "SITEID=1"}),
        std::vector<std::string> {"UPLOADURL: not an address that begins with http:// or https://"});
    // The form of the path is judged even here. Entries follow the order of the arguments and
    // carry neither a line end nor the closing "Nothing was written."
    EXPECT_EQ(RefusedNamesAndValues({"CONFIGFILE=Options.ini", "SERVER=x"}),
        (std::vector<std::string> {"CONFIGFILE: not a full path", "SERVER: not a setting name"}));
    // An empty list means that the names and values are acceptable, not that a write would
    // succeed.
    EXPECT_TRUE(RefusedNamesAndValues({"UPLOADURL=https://s/u.php", "UPLOADPROXY=[::1]:3128"}).empty());
}

// The whole argument has to match: "/settings" begins with "/set" and is still another argument,
// and the slash is required.
TEST(SetCommand, IsAskedForByItsFirstArgumentInAnyCase)
{
    EXPECT_TRUE(IsSetCommand("/set"));
    EXPECT_TRUE(IsSetCommand("/SET"));
    EXPECT_FALSE(IsSetCommand("/settings"));
    EXPECT_FALSE(IsSetCommand("set"));
}

}  // namespace
}  // namespace zsr::config
