// The file facilities on the real Win32 API (under Wine in CI): the folder
// search's wildcards and attributes, the share mode that keeps writers out,
// moves, and the partial file of a fetch.
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/partial_file.h"
#include "service/upload/ListUploadFiles.h"
#include "service/upload/UniqueArchiveName.h"
#include "service/upload/UploadForm.h"
#include "tests/support/TempDir.h"

namespace zsr {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteFileBytes;

std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> List(const std::string& folder, const std::string& mask, size_t limit = 0)
{
    std::vector<std::string> names;
    ListUploadFiles(names, folder, mask, limit);
    return Sorted(names);
}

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
    fs::create_directory(dir.File("folder.txt"));
    fs::create_directory(dir.File("UsedFiles"));
    WriteFileBytes(dir.File("UsedFiles\\20240131a.txt"), "archived");

    // Windows wildcards ignore letter case; hidden entries and folders are
    // passed over, read-only and system files taken; no recursion.
    EXPECT_EQ(List(dir.Folder(), "*.txt"),
        (std::vector<std::string> {"B.TXT", "a.txt", "ab.txt", "readonly.txt", "system.txt"}));
    EXPECT_EQ(List(dir.Folder(), "?.txt"), (std::vector<std::string> {"B.TXT", "a.txt"}));
    EXPECT_EQ(List(dir.Folder(), "*.log"), std::vector<std::string> {"note.log"});
    EXPECT_EQ(List(dir.Folder(), "*.txt", 3).size(), 3u);
    EXPECT_TRUE(List("\\", "*").empty());
    EXPECT_TRUE(List(dir.Folder() + "missing\\", "*").empty());

    SetFileAttributesA(dir.File("readonly.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesA(dir.File("system.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsSharedRead, AFileOpenForWritingIsNotAttachedAndAnAttachedFileCannotBeWritten)
{
    TempDir dir;
    const std::string path = dir.File("report.txt");
    WriteFileBytes(path, "content");
    ManualClock clock;
    {
        std::ofstream writer(path, std::ios::binary | std::ios::app);
        ASSERT_TRUE(writer.is_open());
        UploadForm form(clock);
        EXPECT_THROW(form.AddFilePart("AIRFile", path, ""), std::exception);
    }
    {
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

TEST(WindowsFileSystem, MovesCreatesAndNames)
{
    TempDir dir;
    const std::string archive = dir.Folder() + "UsedFiles\\deeper\\";
    EXPECT_TRUE(platform::CreateFolderWithParents(archive));
    EXPECT_TRUE(platform::FolderExists(archive));
    EXPECT_FALSE(platform::FileExists(archive));

    WriteFileBytes(dir.File("report.txt"), "one");
    WriteFileBytes(archive + "20240131report.txt", "earlier");
    const std::string name = UniqueArchiveName(archive, "20240131report.txt");
    EXPECT_EQ(name, "20240131report(2).txt");
    EXPECT_FALSE(platform::MoveFileTo(dir.File("report.txt"), archive + "20240131report.txt"))
        << "MoveFileA never replaces";
    EXPECT_TRUE(platform::MoveFileTo(dir.File("report.txt"), archive + name));
    EXPECT_FALSE(platform::FileExists(dir.File("report.txt")));
    EXPECT_EQ(test::ReadFileBytes(archive + name), "one");
    EXPECT_FALSE(platform::MoveFileTo(dir.File("gone.txt"), archive + "x.txt"));
    EXPECT_FALSE(platform::MoveFileTo(archive + name, dir.Folder() + "no\\such\\folder\\x.txt"));
}

TEST(WindowsPartialFile, IsHiddenWhileWrittenAndGetsItsNameWhenWhole)
{
    TempDir dir;
    const std::string temporary = dir.File(".zsr-partial-1");
    const std::string final = dir.File("f.txt");
    WriteFileBytes(final, "older and longer");
    {
        platform::PartialFile file(temporary, final);
        file.Write("new", 3);
        EXPECT_TRUE(GetFileAttributesA(temporary.c_str()) & FILE_ATTRIBUTE_HIDDEN);
        EXPECT_TRUE(List(dir.Folder(), "*").size() == 1u) << "the upload scan never sees it";
        file.Flush();
        file.Commit();
    }
    EXPECT_EQ(test::ReadFileBytes(final), "new");
    EXPECT_FALSE(GetFileAttributesA(final.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_FALSE(platform::EntryExists(temporary));

    {
        platform::PartialFile file(temporary, dir.File("never.txt"));
        file.Write("half", 4);
    }
    EXPECT_FALSE(platform::EntryExists(temporary));
    EXPECT_FALSE(platform::EntryExists(dir.File("never.txt")));
}

TEST(WindowsPartialFile, ANameTheFileSystemRefusesFailsWithTheCreateMessage)
{
    TempDir dir;
    const std::string final = dir.File("a?b.txt");
    platform::PartialFile file(dir.File(".zsr-partial-2"), final);
    file.Write("x", 1);
    try {
        file.Commit();
        FAIL() << "no error";
    } catch (const std::exception& error) {
        EXPECT_TRUE(std::string(error.what()).starts_with("Cannot create file \"" + final + "\". ")) << error.what();
    }
}

}  // namespace
}  // namespace zsr
