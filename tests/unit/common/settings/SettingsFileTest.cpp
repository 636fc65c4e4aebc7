// ReadSettings and WriteSettings on real files: defaults, the keys' types,
// the order and form of an Apply, what an Apply leaves alone, failures.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "common/settings/Settings.h"
#include "platform/paths.h"
#include "tests/support/TempDir.h"
#include "tests/support/ThrownMessage.h"

namespace zsr {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// Each test plants the bytes of an Options.ini in its own TempDir, calls ReadSettings or
// WriteSettings on that path, and checks either the returned struct or the raw bytes left on disk.
// Tests of reading compare field by field, so they also pin how raw text turns into typed values.
// Tests of writing mostly start from ApplySample and compare bytes, since section order, key order
// and line ends are part of what is checked. Expected files too long for a literal come from the
// golden folder in the source tree, found through ZSR_SOURCE_DIR.
std::string Golden(const std::string& name) { return ReadFileBytes(std::string(ZSR_SOURCE_DIR) + "/tests/unit/common/settings/golden/" + name); }

// Fields not set here keep their defaults, and the write tests rely on that: Upload.Format is
// written as *.txt, both passwords as empty, and Download.EnableProxy as 0. A changed value must
// also be changed in apply-after.ini and in the literal of NoFileIsCreatedWithEveryWrittenKey.
Settings ApplySample()
{
    Settings settings;
    settings.Page = 1;
    settings.Upload.Root = "C:\\in\\";
    settings.Upload.Php = "http://127.0.0.1/upload.php";
    settings.Upload.idHeadquarters = "17";
    settings.Upload.EnableProxy = true;
    settings.Upload.ProxyServer = "proxy.lan";
    settings.Upload.ProxyPort = 3128;
    settings.Upload.ProxyUsername = "bob";
    settings.Download.Root = "C:\\out\\";
    settings.Download.Php = "http://127.0.0.1/download.php";
    // A negative port is neither clamped nor dropped: it is written as ProxyPort=-1 and read back
    // as -1.
    settings.Download.ProxyPort = -1;
    return settings;
}

TEST(ReadSettings, NoFileGivesTheDefaults)
{
    TempDir dir;
    const Settings settings = ReadSettings(dir.File("Options.ini"));
    EXPECT_EQ(settings.Page, 0);
    // A braced list needs one element type, so both addresses are cast to the shared
    // DirectionSettings pointer. The fields that only Upload has are checked after the loop.
    for (const DirectionSettings* direction : {static_cast<const DirectionSettings*>(&settings.Upload), static_cast<const DirectionSettings*>(&settings.Download)}) {
        EXPECT_EQ(direction->Root, "");
        EXPECT_EQ(direction->Php, "");
        EXPECT_FALSE(direction->disable);
        EXPECT_FALSE(direction->EnableProxy);
        EXPECT_EQ(direction->ProxyServer, "");
        EXPECT_EQ(direction->ProxyPort, 0);
        EXPECT_EQ(direction->ProxyUsername, "");
        EXPECT_EQ(direction->ProxyPassword, "");
    }
    EXPECT_EQ(settings.Upload.Format, "*.txt");
    EXPECT_EQ(settings.Upload.idHeadquarters, "0");
}

TEST(ReadSettings, AFolderInPlaceOfTheFileGivesTheDefaults)
{
    TempDir dir;
    std::filesystem::create_directory(dir.Path() / "Options.ini");
    std::string why;
    EXPECT_EQ(ReadSettings(dir.File("Options.ini"), &why).Upload.Format, "*.txt");
    EXPECT_EQ(why, "not a regular file");
}

// A settings file whose first line would set the page: read up to the bound,
// ignored past it.
TEST(ReadSettings, AFileLargerThanOneMebibyteGivesTheDefaults)
{
    TempDir dir;
    const std::string path = dir.File("Options.ini");
    const std::string head = "[ZSR]\r\nPage=1\r\n";
    // The bound is inclusive: 1048576 bytes are still read and give page 1, while one byte more
    // gives the default page 0 and a reason.
    const struct {
        size_t size;
        int page;
        const char* why;
    } rows[] = {
        {1024 * 1024, 1, ""},
        {1024 * 1024 + 1, 0, "larger than 1048576 bytes"},
        {64 * 1024 * 1024, 0, "larger than 1048576 bytes"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.size);
        // The head is 15 bytes long, so size - 15 semicolons bring the file to exactly row.size.
        // The filler sits on a line after Page=1, where it does not disturb the value.
        WriteFileBytes(path, head + std::string(row.size - head.size(), ';'));
        // Starting from a non-empty string proves that a successful read clears the reason; with
        // an empty one the first row would pass even if the call never touched it.
        std::string why = "stale";
        EXPECT_EQ(ReadSettings(path, &why).Page, row.page);
        EXPECT_EQ(why, row.why);
    }
}

TEST(ReadSettings, AMissingFileIsNoReasonToReport)
{
    TempDir dir;
    std::string why = "stale";
    ReadSettings(dir.File("Options.ini"), &why);
    EXPECT_EQ(why, "");
}

TEST(ReadSettings, EveryKeyWithItsType)
{
    TempDir dir;
    // Section and key names are in mixed case to show that matching ignores it. The blanks around
    // Php's value and the quotes around Format's are expected to be gone after reading, while the
    // blank inside ProxyPassword stays. Format and idHeadquarters under [Download] must not leak
    // into Upload, which keeps *.log and 42.
    WriteFileBytes(dir.File("Options.ini"),
        "[zsr]\r\npage=1\r\n"
        "[upload]\r\nROOT=C:\\in\r\nPhp= http://h/u.php \r\nFormat=\"*.log\"\r\nidHeadquarters=42\r\ndisable=2\r\n"
        "EnableProxy=yes\r\nProxyServer=p\r\nProxyPort=0x1F\r\nProxyUsername=u\r\nProxyPassword=plain pass\r\n"
        "[Download]\r\nRoot=D:\\out\r\nPhp=http://h/d.php\r\ndisable=yes\r\nEnableProxy=-1\r\nProxyPort=abc\r\n"
        "Format=ignored\r\nidHeadquarters=ignored\r\n");
    const Settings settings = ReadSettings(dir.File("Options.ini"));
    EXPECT_EQ(settings.Page, 1);
    EXPECT_EQ(settings.Upload.Root, "C:\\in");
    EXPECT_EQ(settings.Upload.Php, "http://h/u.php");
    EXPECT_EQ(settings.Upload.Format, "*.log");
    EXPECT_EQ(settings.Upload.idHeadquarters, "42");
    // Switches are read as numbers and any of the non-zero ones here counts as on: disable=2 and
    // EnableProxy=-1 give true. The word yes is no number, so it gives false.
    EXPECT_TRUE(settings.Upload.disable);
    EXPECT_FALSE(settings.Upload.EnableProxy);
    EXPECT_EQ(settings.Upload.ProxyServer, "p");
    // Hexadecimal is accepted: 0x1F is 1 * 16 + 15 = 31. Text without a number, such as abc for
    // the download port, gives 0.
    EXPECT_EQ(settings.Upload.ProxyPort, 31);
    EXPECT_EQ(settings.Upload.ProxyUsername, "u");
    EXPECT_EQ(settings.Upload.ProxyPassword, "plain pass");
    EXPECT_EQ(settings.Download.Root, "D:\\out");
    EXPECT_EQ(settings.Download.Php, "http://h/d.php");
    EXPECT_FALSE(settings.Download.disable);
    EXPECT_TRUE(settings.Download.EnableProxy);
    EXPECT_EQ(settings.Download.ProxyPort, 0);
}

// The keys the service reads beyond the window's: their defaults, and a size
// check other than 0, 1 or 2 taken as the default.
struct ServiceKeysCase {
    // Becomes part of the test's name once the generator below has replaced its blanks, so it must
    // stay unique after that replacement.
    const char* name;
    const char* file;
    int32_t keepArchivedDays;
    SizeCheck checkSize;
    bool proxyForAll;
    int32_t maxSizeMB;
    int32_t keep;
    const char* textfileFolder;
};

class ServiceKeys : public testing::TestWithParam<ServiceKeysCase> {};

TEST_P(ServiceKeys, ReadWithTheirDefaults)
{
    TempDir dir;
    WriteFileBytes(dir.File("Options.ini"), GetParam().file);
    const Settings settings = ReadSettings(dir.File("Options.ini"));
    EXPECT_EQ(settings.Upload.KeepArchivedDays, GetParam().keepArchivedDays);
    EXPECT_EQ(settings.Download.CheckSize, GetParam().checkSize);
    EXPECT_EQ(settings.Download.ProxyForAll, GetParam().proxyForAll);
    EXPECT_EQ(settings.Logs.MaxSizeMB, GetParam().maxSizeMB);
    EXPECT_EQ(settings.Logs.Keep, GetParam().keep);
    EXPECT_EQ(settings.Monitor.TextfileFolder, GetParam().textfileFolder);
}

// The first row holds none of the keys and so states the defaults that the later rows fall back
// to. CheckSize is tried on both sides of its range, 3 and -1, and both give Warn. The last row
// puts valid keys under the wrong section, where they must count as absent.
INSTANTIATE_TEST_SUITE_P(Settings, ServiceKeys,
    testing::Values(ServiceKeysCase {"none", "[Upload]\r\nRoot=C:\\in\r\n", 0, SizeCheck::Warn, false, 0, 5, ""},
        ServiceKeysCase {"every one",
            "[upload]\r\nKeepArchivedDays=30\r\n[download]\r\nCheckSize=2\r\nProxyForAll=1\r\n"
            "[LOGS]\r\nMaxSizeMB=10\r\nKeep=3\r\n[Monitor]\r\nTextfileFolder=/var/lib/node-exporter\r\n",
            30, SizeCheck::Refuse, true, 10, 3, "/var/lib/node-exporter"},
        ServiceKeysCase {"no check", "[Download]\r\nCheckSize=0\r\n", 0, SizeCheck::None, false, 0, 5, ""},
        ServiceKeysCase {"a size check out of range", "[Download]\r\nCheckSize=3\r\n", 0, SizeCheck::Warn, false, 0, 5, ""},
        ServiceKeysCase {"a size check below range", "[Download]\r\nCheckSize=-1\r\n", 0, SizeCheck::Warn, false, 0, 5, ""},
        ServiceKeysCase {"keys in the wrong section", "[Upload]\r\nCheckSize=2\r\nTextfileFolder=x\r\n[Download]\r\nKeepArchivedDays=3\r\n",
            0, SizeCheck::Warn, false, 0, 5, ""}),
    [](const testing::TestParamInfo<ServiceKeysCase>& info) {
        // GoogleTest wants parameter names of letters, digits and underscores, so "no check"
        // becomes no_check. The cast to unsigned char is needed because std::isalnum is undefined
        // for negative char values.
        std::string name;
        for (const char c : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(WriteSettings, ApplyKeepsTheFileAndWritesTheKeysInOrder)
{
    TempDir dir;
    WriteFileBytes(dir.File("Options.ini"), Golden("apply-before.ini"));
    WriteSettings(dir.File("Options.ini"), ApplySample(), true);
    EXPECT_EQ(ReadFileBytes(dir.File("Options.ini")), Golden("apply-after.ini"));
}

TEST(WriteSettings, NoFileIsCreatedWithEveryWrittenKey)
{
    TempDir dir;
    WriteSettings(dir.File("Options.ini"), ApplySample(), true);
    // Empty values still get their line, as in ProxyPassword=, and Format appears with its
    // default. [Download] gets neither Format nor idHeadquarters, and no disable line is written
    // in either section.
    EXPECT_EQ(ReadFileBytes(dir.File("Options.ini")),
        "[ZSR]\r\nPage=1\r\n"
        "[Upload]\r\nRoot=C:\\in\\\r\nPhp=http://127.0.0.1/upload.php\r\nFormat=*.txt\r\nidHeadquarters=17\r\nEnableProxy=1\r\n"
        "ProxyServer=proxy.lan\r\nProxyPort=3128\r\nProxyUsername=bob\r\nProxyPassword=\r\n"
        "[Download]\r\nRoot=C:\\out\\\r\nPhp=http://127.0.0.1/download.php\r\nEnableProxy=0\r\nProxyServer=\r\nProxyPort=-1\r\n"
        "ProxyUsername=\r\nProxyPassword=\r\n");
}

TEST(WriteSettings, HeadquartersIdOnlyWhenAsked)
{
    TempDir dir;
    const std::string path = dir.File("Options.ini");
    // The write column is WriteSettings' third argument, which decides whether idHeadquarters is
    // written. In after, nullopt means that the key must not appear at all; otherwise it is text
    // that the file must contain.
    const struct {
        const char* rule;
        std::string before;
        bool write;
        std::optional<std::string> after;
    } rows[] = {
        {"upload switched off leaves the key as it was", "[Upload]\r\ndisable=1\r\nidHeadquarters= 99 \r\n", false, " 99 "},
        {"upload switched off leaves a file without it without it", "[Upload]\r\ndisable=1\r\n", false, std::nullopt},
        {"upload switched on adds it with the value read", "[Upload]\r\nRoot=x\r\n", true, "idHeadquarters=0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rule);
        WriteFileBytes(path, row.before);
        const Settings settings = ReadSettings(path);
        WriteSettings(path, settings, row.write);
        const std::string bytes = ReadFileBytes(path);
        if (!row.after) {
            EXPECT_EQ(bytes.find("idHeadquarters"), std::string::npos);
        } else {
            // In the first row the blanks matter: the value is read trimmed, so a rewritten line
            // would say idHeadquarters=99 and the search for " 99 " would fail.
            EXPECT_NE(bytes.find(*row.after), std::string::npos) << bytes;
            EXPECT_EQ(ReadSettings(path).Upload.idHeadquarters, settings.Upload.idHeadquarters);
        }
        EXPECT_EQ(ReadSettings(path).Upload.disable, settings.Upload.disable);
    }
}

TEST(WriteSettings, NeverWritesTheDisableKeys)
{
    TempDir dir;
    const std::string path = dir.File("Options.ini");
    Settings settings;
    settings.Upload.disable = true;
    settings.Download.disable = true;
    WriteSettings(path, settings, true);
    EXPECT_EQ(ReadFileBytes(path).find("disable"), std::string::npos);

    // The odd spacing and the word yes make a rewrite visible. The search includes the section
    // header, so the keys added by the Apply may not land between it and the existing line.
    WriteFileBytes(path, "[Download]\r\ndisable = yes\r\n");
    WriteSettings(path, Settings(), true);
    EXPECT_NE(ReadFileBytes(path).find("[Download]\r\ndisable = yes\r\n"), std::string::npos);
}

TEST(WriteSettings, WhatIsWrittenReadsBack)
{
    TempDir dir;
    const std::string path = dir.File("Options.ini");
    Settings settings = ApplySample();
    settings.Upload.ProxyPassword = "p@ss word";
    // The line in the file becomes ProxyPassword=="quoted". It reads back whole only if the line
    // is split at its first equals sign and quotes are removed only when they enclose the entire
    // value.
    settings.Download.ProxyPassword = "=\"quoted\"";
    settings.Download.EnableProxy = true;
    WriteSettings(path, settings, true);
    const Settings back = ReadSettings(path);
    EXPECT_EQ(back.Page, settings.Page);
    EXPECT_EQ(back.Upload.Root, settings.Upload.Root);
    EXPECT_EQ(back.Upload.idHeadquarters, settings.Upload.idHeadquarters);
    EXPECT_EQ(back.Upload.ProxyPort, settings.Upload.ProxyPort);
    EXPECT_EQ(back.Upload.ProxyPassword, settings.Upload.ProxyPassword);
    EXPECT_EQ(back.Download.ProxyPassword, settings.Download.ProxyPassword);
    EXPECT_EQ(back.Download.ProxyPort, -1);
    EXPECT_TRUE(back.Download.EnableProxy);
}

TEST(WriteSettings, MissingFolderIsUnableToWrite)
{
    TempDir dir;
    // The folder is never created, and WriteSettings must not create it either: it throws, with
    // the full path in the message.
    const std::string path = dir.Folder() + "missing" + platform::kPathSeparator + "Options.ini";
    EXPECT_EQ(test::ThrownMessage([&] { WriteSettings(path, ApplySample(), true); }), "Unable to write to " + path);
}

TEST(WriteSettings, AnOversizedFileIsReplacedByTheWrittenKeys)
{
    TempDir dir;
    const std::string path = dir.File("Options.ini");
    // Two mebibytes of filler put the file past the read bound, so its [Keep] section is not
    // carried over as it would be from a smaller file.
    WriteFileBytes(path, "[Keep]\r\nMe=1\r\n" + std::string(2 * 1024 * 1024, ';'));
    WriteSettings(path, ApplySample(), true);
    const std::string bytes = ReadFileBytes(path);
    // rfind with position 0 can only match at the very start, so this checks what the file begins
    // with.
    EXPECT_EQ(bytes.rfind("[ZSR]\r\nPage=1\r\n", 0), 0u) << bytes.substr(0, 100);
    EXPECT_EQ(bytes.find("[Keep]"), std::string::npos);
    EXPECT_EQ(ReadSettings(path).Upload.ProxyServer, "proxy.lan");
}

TEST(WriteSettings, LeavesNoTemporaryAndRemovesOnesACrashLeft)
{
    TempDir dir;
    const std::string path = dir.File("Options.ini");
    // What a crash between writing and renaming leaves behind.
    WriteFileBytes(path + ".~zsr4242-0.tmp", "[ZSR]\r\nPage=1\r\n");
    // Options.ini itself does not exist yet. Page 1 stands only in the leftover, so reading 0
    // shows that it is not taken for the settings.
    EXPECT_EQ(ReadSettings(path).Page, 0);
    WriteSettings(path, Settings(), true);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        names.push_back(entry.path().filename().string());
    // One comparison covers both the planted leftover and the temporary of this write: neither may
    // remain beside Options.ini.
    EXPECT_EQ(names, std::vector<std::string> {"Options.ini"});
}

}  // namespace
}  // namespace zsr
