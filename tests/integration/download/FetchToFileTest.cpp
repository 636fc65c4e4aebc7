// FetchToFile against the download script: the file appears under its name only
// when whole.
#include <filesystem>
#include <memory>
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

// Members are built in declaration order and before the constructor body: the server exists when
// its outbox is created, and the temporary folder exists when it is opened. Destruction runs the
// other way, so the held folder goes before the directory under it. Each test gets a fresh set,
// and so a request journal of its own.
class FetchToFileTest : public testing::Test {
protected:
    FetchToFileTest() { fs::create_directories(server.DataFolder() + "outbox"); }
    std::string Url(const std::string& name) const
    {
        // The name goes into the query unescaped, so tests must pick names that need no escaping.
        return server.Url("download.php") + "?getFile=" + name + "&size=0";
    }
    bool Fetch(const std::string& url, const std::string& name) const { return FetchToFile(url, *folder, name); }
    test::PhpServer server;
    test::TempDir dir;
    const std::unique_ptr<platform::HeldFolder> folder = platform::HeldFolder::Open(dir.Folder());
};

TEST_F(FetchToFileTest, WritesTheWholeBodyUnderTheName)
{
    const std::string bytes(70000, '\x01');
    test::WriteFileBytes(server.DataFolder() + "outbox/f.bin", bytes);
    EXPECT_TRUE(Fetch(Url("f.bin"), "f.bin"));
    EXPECT_EQ(test::ReadFileBytes(dir.File("f.bin")), bytes);
    // The iterator also lists dot files, so a temporary file left beside the result would make
    // this 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

// A file that stands under the name when the fetch ends (put there while the
// body arrived) is someone else's: it stays, and the fetched copy goes.
TEST_F(FetchToFileTest, NeverReplacesAFileOfThatName)
{
    test::WriteFileBytes(server.DataFolder() + "outbox/f.txt", "new");
    // Longer than the served body on purpose: writing "new" over it without truncating would leave
    // "new and longer", which the byte comparison catches.
    test::WriteFileBytes(dir.File("f.txt"), "old and longer");
    EXPECT_FALSE(Fetch(Url("f.txt"), "f.txt"));
    EXPECT_EQ(test::ReadFileBytes(dir.File("f.txt")), "old and longer");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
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
        EXPECT_FALSE(Fetch(row.url, "x.txt"));
        // Checked in each row, so a leftover is reported under the label of the request that made
        // it.
        EXPECT_TRUE(fs::is_empty(dir.Path()));
    }
}

TEST_F(FetchToFileTest, ACutBodyLeavesNothingBehindNotEvenAnOlderFile)
{
    test::WriteFileBytes(server.DataFolder() + "outbox/f.txt", std::string(50000, 'n'));
    test::WriteFileBytes(dir.File("f.txt"), "older");
    test::WriteControl(server.DataFolder(), "getfile-cut", "100");
    EXPECT_FALSE(Fetch(Url("f.txt"), "f.txt"));
    // The older file survives the failed fetch untouched, and the count of 1 below is that file
    // alone.
    EXPECT_EQ(test::ReadFileBytes(dir.File("f.txt")), "older");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST_F(FetchToFileTest, AFolderThatCannotTakeTheFileThrowsTheCreateMessage)
{
    fs::create_directory(dir.File("gone"));
    // Opened while the folder still exists, then removed: the handle outlives the directory, and
    // creating a file through it fails with the "No such file or directory" expected below.
    const std::unique_ptr<platform::HeldFolder> gone = platform::HeldFolder::Open(dir.File("gone"));
    ASSERT_TRUE(gone);
    fs::remove(dir.File("gone"));
    try {
        FetchToFile(Url("f.txt"), *gone, "f.txt");
        FAIL() << "no error";
    } catch (const std::exception& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot create file \"" + dir.File("gone/f.txt") + "\". No such file or directory");
    }
    // An empty journal shows that the file is created before the request goes out, so an unusable
    // folder costs no download.
    EXPECT_TRUE(test::JournalOf(server.DataFolder(), "getFile").empty());
}

// A link planted where the fetch writes: under a temporary name it is passed
// by, under the final name (after the check) it stays and is never followed.
TEST_F(FetchToFileTest, PlantedLinksAreNeverWrittenThrough)
{
    test::TempDir elsewhere;
    test::WriteFileBytes(elsewhere.File("target"), "theirs");
    fs::create_symlink(elsewhere.File("target"), dir.File(".zsr-partial-planted"));
    EXPECT_THROW(platform::PartialFile(*folder, ".zsr-partial-planted", "f.txt"), platform::PartialFile::NameTaken);
    // A dangling link looks absent to a check that follows links, so the name has to be refused
    // without resolving it. Had the link been followed, "absent" would now exist in the other
    // folder.
    fs::create_symlink(elsewhere.File("absent"), dir.File(".zsr-partial-dangling"));
    EXPECT_THROW(platform::PartialFile(*folder, ".zsr-partial-dangling", "f.txt"), platform::PartialFile::NameTaken);
    EXPECT_FALSE(fs::exists(elsewhere.File("absent")));

    {
        platform::PartialFile file(*folder, ".zsr-partial-mine", "f.txt");
        file.Write("ours", 4);
        fs::create_symlink(elsewhere.File("target"), dir.File("f.txt"));
        EXPECT_FALSE(file.Commit());
    }
    // is_symlink looks at the link itself, where exists would answer for its target.
    EXPECT_TRUE(fs::is_symlink(dir.File("f.txt")));
    EXPECT_FALSE(fs::exists(dir.File(".zsr-partial-mine")));
    EXPECT_EQ(test::ReadFileBytes(elsewhere.File("target")), "theirs");

    // Before the request, a link under the final name stops the fetch.
    test::WriteFileBytes(server.DataFolder() + "outbox/f.txt", "served");
    // The link from the block above still stands here. Unlike a regular file of that name, which
    // makes the fetch return false, it throws.
    EXPECT_THROW(Fetch(Url("f.txt"), "f.txt"), std::exception);
    EXPECT_TRUE(test::JournalOf(server.DataFolder(), "getFile").empty());

    // The two planted links still carry the temporary prefix when the cleanup runs, and it must
    // not reach their target either.
    CleanFetchLeftovers(*folder);
    EXPECT_EQ(test::ReadFileBytes(elsewhere.File("target")), "theirs");
}

}  // namespace
}  // namespace zsr
