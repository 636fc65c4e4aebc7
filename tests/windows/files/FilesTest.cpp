// The file facilities on the real Win32 API (under Wine in CI): the folder
// search's wildcards and attributes, the share mode that keeps writers out,
// the held archive folder and moves into it, reparse tags, name limits, and
// the partial file of a fetch.
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/held_folder.h"
#include "platform/held_sub_folder.h"
#include "platform/name_limit.h"
#include "platform/partial_file.h"
#include "platform/win32/link_reparse.h"
#include "service/upload/ListUploadFiles.h"
#include "service/upload/UniqueArchiveName.h"
#include "service/upload/UploadForm.h"
#include "tests/support/HoldError.h"
#include "tests/support/TempDir.h"

namespace zsr {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::HoldError;
using test::WriteFileBytes;

// The order a folder search returns depends on the file system, so the names are sorted before
// comparing. The order is by byte value, which puts B.TXT ahead of a.txt.
std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// A limit of 0 means no limit: the five matches of *.txt all come back without one.
std::vector<std::string> List(const std::string& folder, const std::string& mask, size_t limit = 0)
{
    std::vector<std::string> names;
    ListUploadFiles(names, folder, mask, limit);
    return Sorted(names);
}

// The check is an EXPECT because gtest's ASSERT macros work only in functions that return void; a
// failed open is reported and the null pointer is still returned.
std::unique_ptr<platform::HeldFolder> Held(const TempDir& dir)
{
    auto folder = platform::HeldFolder::Open(dir.Folder());
    EXPECT_TRUE(folder) << dir.Folder();
    return folder;
}

// SetFileAttributes replaces the whole set, so the present attributes are read first and the new
// one is added to them.
void AddAttributes(const std::string& path, DWORD attributes)
{
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), GetFileAttributesA(path.c_str()) | attributes));
}

TEST(WindowsFolderSearch, UsesTheSystemsWildcardsAndAttributes)
{
    TempDir dir;
    for (const char* name : {"a.txt", "B.TXT", "hidden.txt", "readonly.txt", "system.txt", "note.log", "ab.txt"})
        WriteFileBytes(dir.File(name), name);
    AddAttributes(dir.File("hidden.txt"), FILE_ATTRIBUTE_HIDDEN);
    AddAttributes(dir.File("readonly.txt"), FILE_ATTRIBUTE_READONLY);
    AddAttributes(dir.File("system.txt"), FILE_ATTRIBUTE_SYSTEM);
    // The folder's own name and the file inside UsedFiles both match *.txt, so either would show
    // up below if folders were listed or entered.
    fs::create_directory(dir.File("folder.txt"));
    fs::create_directory(dir.File("UsedFiles"));
    WriteFileBytes(dir.File("UsedFiles\\20240131a.txt"), "archived");

    // Windows wildcards ignore letter case; hidden entries and folders are
    // passed over, read-only and system files taken; no recursion.
    EXPECT_EQ(List(dir.Folder(), "*.txt"),
        (std::vector<std::string> {"B.TXT", "a.txt", "ab.txt", "readonly.txt", "system.txt"}));
    EXPECT_EQ(List(dir.Folder(), "?.txt"), (std::vector<std::string> {"B.TXT", "a.txt"}));
    EXPECT_EQ(List(dir.Folder(), "*.log"), std::vector<std::string> {"note.log"});
    // Five files match, so the count of 3 comes from the limit.
    EXPECT_EQ(List(dir.Folder(), "*.txt", 3).size(), 3u);
    // A bare backslash as the folder gives no names, and a missing folder gives an empty list, not
    // an error.
    EXPECT_TRUE(List("\\", "*").empty());
    EXPECT_TRUE(List(dir.Folder() + "missing\\", "*").empty());

    // Windows does not delete a read-only file, so the attributes are cleared before the temporary
    // folder has to go.
    SetFileAttributesA(dir.File("readonly.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesA(dir.File("system.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsStableRead, AFileOpenForWritingIsNotAttachedAndAnAttachedFileCannotBeWritten)
{
    TempDir dir;
    const std::string path = dir.File("report.txt");
    WriteFileBytes(path, "content");
    ManualClock clock;
    {
        // The writer is still open when the form tries to take the file. A share mode that denies
        // writing also conflicts with a write handle that exists already, so AddFilePart throws.
        std::ofstream writer(path, std::ios::binary | std::ios::app);
        ASSERT_TRUE(writer.is_open());
        UploadForm form(clock);
        EXPECT_THROW(form.AddFilePart("AIRFile", path, ""), std::exception);
    }
    {
        // The other direction: the form holds the file first, and it is the later writer that
        // fails to open. The hold lasts as long as the form, which ends with this block.
        UploadForm form(clock);
        form.AddFilePart("AIRFile", path, "");
        std::ofstream writer(path, std::ios::binary | std::ios::app);
        EXPECT_FALSE(writer.is_open()) << "writers are denied while the form holds the file";
        std::ifstream reader(path, std::ios::binary);
        EXPECT_TRUE(reader.is_open()) << "readers are not";
    }
    std::ofstream writer(path, std::ios::binary | std::ios::app);
    EXPECT_TRUE(writer.is_open()) << "freeing the form closes the file";
}

TEST(WindowsHeldSubFolder, IsCreatedHeldAndMovedIntoWithoutReplacing)
{
    TempDir dir;
    {
        // The constructor creates the missing UsedFiles folder and keeps it open until the end of
        // the block.
        platform::HeldSubFolder held(dir.Folder(), "UsedFiles");
        EXPECT_TRUE(platform::FolderExists(dir.Folder() + "UsedFiles\\"));
        const std::string archive = dir.Folder() + "UsedFiles\\";
        WriteFileBytes(dir.File("report.txt"), "one");
        WriteFileBytes(archive + "20240131report.txt", "earlier");
        EXPECT_TRUE(held.Contains("20240131report.txt"));
        EXPECT_FALSE(held.Contains("20240131report(2).txt"));
        // The plain name is taken by the earlier file, so a number goes in before the extension:
        // 20240131report.txt becomes 20240131report(2).txt.
        const std::string name = UniqueArchiveName(archive, "20240131report.txt");
        EXPECT_EQ(name, "20240131report(2).txt");
        // The refused move must leave report.txt where it was, because the move two steps on takes
        // the same file to its free name.
        EXPECT_THROW(held.MoveIn("report.txt", "20240131report.txt"), std::exception) << "never replaces";
        EXPECT_EQ(test::ReadFileBytes(archive + "20240131report.txt"), "earlier");
        held.MoveIn("report.txt", name);
        EXPECT_FALSE(platform::FileExists(dir.File("report.txt")));
        EXPECT_EQ(test::ReadFileBytes(archive + name), "one");
        EXPECT_THROW(held.MoveIn("gone.txt", "x.txt"), std::exception);

        // Held without delete sharing: it cannot be renamed away meanwhile.
        EXPECT_FALSE(MoveFileA((dir.Folder() + "UsedFiles").c_str(), dir.File("Renamed").c_str()));
    }
    // The same rename that failed above now succeeds, which shows that the hold was what stopped
    // it. It also frees the name UsedFiles for the plain file written next.
    EXPECT_TRUE(MoveFileA((dir.Folder() + "UsedFiles").c_str(), dir.File("Renamed").c_str()));
    WriteFileBytes(dir.File("UsedFiles"), "a file");
    EXPECT_EQ(HoldError(dir.Folder()), "UsedFiles is not a folder");
}

TEST(WindowsHeldSubFolder, ALinkOrJunctionIsRefused)
{
    TempDir dir;
    TempDir elsewhere;
    // Making a symbolic link can need a privilege the account lacks, so a failure here skips the
    // test and does not fail it.
    if (!CreateSymbolicLinkA((dir.Folder() + "UsedFiles").c_str(), elsewhere.Path().string().c_str(),
            SYMBOLIC_LINK_FLAG_DIRECTORY))
        GTEST_SKIP() << "this system makes no directory links (the tag check is tested below)";
    if (!platform::LinkExists(dir.Folder() + "UsedFiles"))
        GTEST_SKIP() << "this system's links carry no reparse tag its file functions show (Wine); the tag check is tested below";
    EXPECT_EQ(HoldError(dir.Folder()), "UsedFiles is a link, not a folder");
}

// Wine makes no junctions: the check that tells links from other reparse
// points is tested as the unit it is.
TEST(WindowsReparseTags, OnlySymbolicLinksAndJunctionsAreLinks)
{
    const DWORD reparse = FILE_ATTRIBUTE_REPARSE_POINT;
    // An entry is a link only if it has the reparse attribute and one of the two link tags.
    // Without the attribute the tag field means nothing, as the last row checks; with it, other
    // tags still mark ordinary files.
    const struct {
        const char* label;
        DWORD attributes;
        DWORD tag;
        bool link;
    } rows[] = {
        {"symbolic link", reparse, IO_REPARSE_TAG_SYMLINK, true},
        {"directory symbolic link", reparse | FILE_ATTRIBUTE_DIRECTORY, IO_REPARSE_TAG_SYMLINK, true},
        {"junction", reparse | FILE_ATTRIBUTE_DIRECTORY, IO_REPARSE_TAG_MOUNT_POINT, true},
        {"deduplicated file", reparse, 0x80000013u, false},
        {"cloud placeholder", reparse, 0x9000001Au, false},
        {"archive stub (HSM)", reparse, 0xC0000004u, false},
        {"plain file", FILE_ATTRIBUTE_ARCHIVE, 0, false},
        {"tag field without the reparse attribute", FILE_ATTRIBUTE_ARCHIVE, IO_REPARSE_TAG_SYMLINK, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(platform::IsLinkReparse(row.attributes, row.tag), row.link);
    }
}

TEST(WindowsNameLimit, CountsUtf16UnitsAndTheAnsiPathLimit)
{
    // A single name may have up to 255 units, so 255 fits and 256 does not.
    EXPECT_TRUE(platform::NameFits(std::string(255, 'n')));
    EXPECT_FALSE(platform::NameFits(std::string(256, 'n')));
    EXPECT_TRUE(platform::PathFits("C:\\" + std::string(256, 'n')));
    EXPECT_FALSE(platform::PathFits("C:\\" + std::string(257, 'n')));
    // The result is an index: the last character of a three-letter name starts at 2.
    EXPECT_EQ(platform::LastCharacterStart("abc"), 2u);
    TempDir dir;
    const std::string folder = dir.Folder() + "UsedFiles\\";
    // The wanted name has 8 + 251 + 4 = 263 characters, too long by itself and more so behind the
    // folder. The shortening has to come out of the middle, since the date in front and the
    // extension must both survive.
    const std::string name = UniqueArchiveName(folder, "20240131" + std::string(251, 'n') + ".txt");
    EXPECT_TRUE(name.starts_with("20240131nnn") && name.ends_with(".txt")) << name;
    // Strictly less than MAX_PATH, because the closing null needs the last place.
    EXPECT_LT(folder.size() + name.size(), static_cast<size_t>(MAX_PATH)) << "shortened to the whole path's limit";
}

TEST(WindowsPartialFile, IsHiddenWhileWrittenAndGetsItsNameWhenWhole)
{
    TempDir dir;
    const auto folder = Held(dir);
    const std::string temporary = dir.File(".zsr-partial-1");
    const std::string final = dir.File("f.txt");
    {
        platform::PartialFile file(*folder, ".zsr-partial-1", "f.txt");
        file.Write("new", 3);
        EXPECT_TRUE(GetFileAttributesA(temporary.c_str()) & FILE_ATTRIBUTE_HIDDEN);
        // The mask * matches the partial file's name too; it is the hidden attribute that keeps it
        // out of the list.
        EXPECT_TRUE(List(dir.Folder(), "*").empty()) << "the upload scan never sees it";
        file.Flush();
        // Commit gives the file its final name and reports true. The checks after the block show
        // that the hidden attribute and the temporary name are gone as well.
        EXPECT_TRUE(file.Commit());
    }
    EXPECT_EQ(test::ReadFileBytes(final), "new");
    EXPECT_FALSE(GetFileAttributesA(final.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_FALSE(platform::EntryExists(temporary));

    {
        // No Commit this time: leaving the block drops the partial file, and nothing appears under
        // the final name. The temporary name can be used again because the commit above moved the
        // first file away from it.
        platform::PartialFile file(*folder, ".zsr-partial-1", "never.txt");
        file.Write("half", 4);
    }
    EXPECT_FALSE(platform::EntryExists(temporary));
    EXPECT_FALSE(platform::EntryExists(dir.File("never.txt")));
}

// A file that someone put under the name while the fetch was written stays;
// the fetched copy goes.
TEST(WindowsPartialFile, NeverReplacesAFileThatAppearedUnderTheName)
{
    TempDir dir;
    const auto folder = Held(dir);
    {
        platform::PartialFile file(*folder, ".zsr-partial-5", "f.txt");
        file.Write("fetched", 7);
        file.Flush();
        // Written after the partial file was opened and before Commit, so it is Commit itself that
        // meets the taken name.
        WriteFileBytes(dir.File("f.txt"), "theirs");
        // A name taken in the meantime is reported as false and not thrown; the temporary file is
        // then removed at the end of the block.
        EXPECT_FALSE(file.Commit());
    }
    EXPECT_EQ(test::ReadFileBytes(dir.File("f.txt")), "theirs");
    EXPECT_FALSE(platform::EntryExists(dir.File(".zsr-partial-5")));
}

// Small pieces are gathered into large writes: whatever the pieces, a rewind
// in between and the commit leave exactly the bytes written last.
TEST(WindowsPartialFile, GatheredPiecesRewoundAndCommittedLeaveTheExactBytes)
{
    TempDir dir;
    std::string expected;
    {
        platform::PartialFile file(*Held(dir), ".zsr-partial-4", "f.bin");
        // Sends each piece to the file and to the expected string alike, so the two can be
        // compared at any point.
        auto write = [&](size_t size, char fill) {
            const std::string piece(size, fill);
            file.Write(piece.data(), piece.size());
            expected += piece;
        };
        // The sizes fall from 32768 to 32699, so that the pieces do not line up with a round
        // buffer size. The changing letter would show a piece that is lost, doubled or out of
        // order.
        for (int i = 0; i < 70; ++i)
            write(32768 - i, static_cast<char>('a' + i % 26));
        // A single piece of 3 MiB, larger than all 70 before it together, followed by a tiny one:
        // a large write must not overtake the small pieces still gathered.
        write(3u << 20, 'L');
        write(5, 'e');
        // No Flush has been called yet, so the position counts every byte handed over: 2,291,345
        // from the loop, 3,145,728 and 5 make 5,437,078.
        EXPECT_EQ(file.Position(), expected.size());
        // Cuts back into the very first piece, so 1000 letters a remain. What follows must start
        // right there, and the finished file has 1000 + 2,097,152 + 7 = 2,098,159 bytes.
        file.TruncateTo(1000);
        expected.resize(1000);
        write(2u << 20, 'r');
        write(7, 's');
        file.Flush();
        EXPECT_TRUE(file.Commit());
    }
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of 2 MB each.
    EXPECT_TRUE(test::ReadFileBytes(dir.File("f.bin")) == expected);
}

// Found out before anything is written (and before the fetch request).
TEST(WindowsPartialFile, ANameTheFileSystemRefusesFailsWithTheCreateMessage)
{
    TempDir dir;
    fs::create_directory(dir.File("folder.txt"));
    const auto folder = Held(dir);
    // Three ways to be refused: a character Windows forbids in names, a name that a folder holds
    // already, and a name one past the limit of 255.
    for (const std::string& name : {std::string("a?b.txt"), std::string("folder.txt"), std::string(256, 'n')}) {
        SCOPED_TRACE(name);
        try {
            // The constructor is what has to throw; nothing has been written and Commit is not
            // reached. The message gives the final name the caller asked for, not the temporary
            // one.
            platform::PartialFile file(*folder, ".zsr-partial-2", name);
            FAIL() << "no error";
        } catch (const std::exception& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with("Cannot create file \"" + dir.File(name) + "\". "))
                << error.what();
        }
        // A refused name leaves no temporary file behind, which also lets the next round use the
        // same temporary name.
        EXPECT_FALSE(platform::EntryExists(dir.File(".zsr-partial-2")));
    }
}

TEST(WindowsPartialFile, ATakenTemporaryNameIsNeitherWrittenNorReplaced)
{
    TempDir dir;
    WriteFileBytes(dir.File(".zsr-partial-3"), "planted");
    // A taken temporary name has an exception type of its own, so a caller can tell it from the
    // other create errors.
    EXPECT_THROW(platform::PartialFile(*Held(dir), ".zsr-partial-3", "f.txt"), platform::PartialFile::NameTaken);
    // The failed attempt must neither empty the file that was there nor delete it on the way out.
    EXPECT_EQ(test::ReadFileBytes(dir.File(".zsr-partial-3")), "planted");
}

}  // namespace
}  // namespace zsr
