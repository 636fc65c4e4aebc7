// FetchToFile against the download script: the file appears under its name only
// when whole.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/partial_file.h"
#include "service/download/FetchToFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/DemoJournal.h"
#include "tests/support/posix/PhpServer.h"

namespace zsr {
namespace {

namespace fs = std::filesystem;

class FetchToFileTest : public testing::Test {
protected:
    FetchToFileTest() { fs::create_directories(server.DataFolder() + "outbox"); }
    std::string Url(const std::string& name) const
    {
        return server.Url("download.php") + "?getFile=" + name + "&size=0";
    }
    test::PhpServer server;
    test::TempDir dir;
};

TEST_F(FetchToFileTest, WritesTheWholeBodyUnderTheName)
{
    const std::string bytes(70000, '\x01');
    test::WriteFileBytes(server.DataFolder() + "outbox/f.bin", bytes);
    EXPECT_TRUE(FetchToFile(Url("f.bin"), dir.File("f.bin")));
    EXPECT_EQ(test::ReadFileBytes(dir.File("f.bin")), bytes);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST_F(FetchToFileTest, ReplacesAFileOfThatName)
{
    test::WriteFileBytes(server.DataFolder() + "outbox/f.txt", "new");
    test::WriteFileBytes(dir.File("f.txt"), "old and longer");
    EXPECT_TRUE(FetchToFile(Url("f.txt"), dir.File("f.txt")));
    EXPECT_EQ(test::ReadFileBytes(dir.File("f.txt")), "new");
}

TEST_F(FetchToFileTest, AFailedRequestLeavesNothingBehind)
{
    const struct {
        const char* label;
        std::string url;
    } rows[] = {
        {"NotFound", Url("missing.txt")},
        {"NoServer", "http://127.0.0.1:" + std::to_string(test::FreeLoopbackPort()) + "/download.php?getFile=x"},
        {"NoHost", "no address"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_FALSE(FetchToFile(row.url, dir.File("x.txt")));
        EXPECT_TRUE(fs::is_empty(dir.Path()));
    }
}

TEST_F(FetchToFileTest, ACutBodyLeavesNothingBehindNotEvenAnOlderFile)
{
    test::WriteFileBytes(server.DataFolder() + "outbox/f.txt", std::string(50000, 'n'));
    test::WriteFileBytes(dir.File("f.txt"), "older");
    test::WriteControl(server.DataFolder(), "getfile-cut", "100");
    EXPECT_FALSE(FetchToFile(Url("f.txt"), dir.File("f.txt")));
    EXPECT_EQ(test::ReadFileBytes(dir.File("f.txt")), "older");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST_F(FetchToFileTest, AFolderThatCannotTakeTheFileThrowsTheCreateMessage)
{
    const std::string path = dir.File("missing-folder") + "/f.txt";
    try {
        FetchToFile(Url("f.txt"), path);
        FAIL() << "no error";
    } catch (const std::exception& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot create file \"" + path + "\". No such file or directory");
    }
}


// A link planted where the fetch writes: under a temporary name it is passed
// by, under the final name (after the check) it is replaced, never followed.
TEST_F(FetchToFileTest, PlantedLinksAreNeverWrittenThrough)
{
    test::TempDir elsewhere;
    test::WriteFileBytes(elsewhere.File("target"), "theirs");
    const std::string temporary = dir.File(".zsr-partial-planted");
    fs::create_symlink(elsewhere.File("target"), temporary);
    EXPECT_THROW(platform::PartialFile(temporary, dir.File("f.txt")), platform::PartialFile::NameTaken);
    fs::create_symlink(elsewhere.File("absent"), dir.File(".zsr-partial-dangling"));
    EXPECT_THROW(platform::PartialFile(dir.File(".zsr-partial-dangling"), dir.File("f.txt")), platform::PartialFile::NameTaken);
    EXPECT_FALSE(fs::exists(elsewhere.File("absent")));

    {
        platform::PartialFile file(dir.File(".zsr-partial-mine"), dir.File("f.txt"));
        file.Write("ours", 4);
        fs::create_symlink(elsewhere.File("target"), dir.File("f.txt"));
        file.Commit();
    }
    EXPECT_FALSE(fs::is_symlink(dir.File("f.txt")));
    EXPECT_EQ(test::ReadFileBytes(dir.File("f.txt")), "ours");
    EXPECT_EQ(test::ReadFileBytes(elsewhere.File("target")), "theirs");

    // Before the request, a link under the final name stops the fetch.
    fs::remove(dir.File("f.txt"));
    fs::create_symlink(elsewhere.File("target"), dir.File("f.txt"));
    test::WriteFileBytes(server.DataFolder() + "outbox/f.txt", "served");
    EXPECT_THROW(FetchToFile(Url("f.txt"), dir.File("f.txt")), std::exception);
    EXPECT_TRUE(test::JournalOf(server.DataFolder(), "getFile").empty());

    CleanFetchLeftovers(dir.Folder());
    EXPECT_EQ(test::ReadFileBytes(elsewhere.File("target")), "theirs");
}

}  // namespace
}  // namespace zsr
