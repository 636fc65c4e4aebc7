// The start's entries for folders whose rights keep the service out, with the
// system's text, as an ordinary user (root enters everything).
#include "service/host/ZSRService.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/posix/Unprivileged.h"
#include "tests/unit/service/host/StartReports.h"

namespace zsr {
namespace {

using test::StartReports;
using test::TempDir;

TEST(FoldersNotEntered, FoldersWithoutTheRightsNameTheSystemsReason)
{
    RUN_AS_ORDINARY_USER();
    TempDir folder;
    // Written with the trailing slash because the entries name the folders in that form; the
    // archive path is built on it.
    const std::string up = folder.File("up") + "/";
    const std::string down = folder.File("down") + "/";
    const std::string archive = up + "UsedFiles/";
    std::filesystem::create_directories(folder.Path() / "up" / "UsedFiles");
    std::filesystem::create_directory(folder.Path() / "down");
    test::WriteFileBytes(folder.File("Options.ini"),
        "[Upload]\r\nRoot=" + up + "\r\nFormat=*.txt\r\nPhp=http://127.0.0.1:9/u.php\r\n"
        "[Download]\r\nRoot=" + down + "\r\nPhp=http://127.0.0.1:9/d.php\r\n");
    // For the upload folder this gives: The folder "<path>" of the upload cannot be entered:
    // Permission denied.
    const auto refused = [](const std::string& path, const std::string& role, const char* reason) {
        return "The folder \"" + path + "\" of the " + role + " cannot be entered: " + reason;
    };

    // The entries are compared in order, upload before download. A closed upload folder gives one
    // entry and none for the archive inside it. The download with 0500, read and search but no
    // write, gives none.
    const struct {
        const char* rule;
        mode_t upload;
        mode_t archive;
        mode_t download;
        std::vector<std::string> expected;
    } rows[] = {
        {"all open to their owner", 0700, 0700, 0700, {}},
        {"no rights at all on either folder", 0000, 0700, 0000,
            {refused(up, "upload", "Permission denied"), refused(down, "download", "Permission denied")}},
        {"search but no read", 0300, 0700, 0700, {refused(up, "upload", "Permission denied")}},
        {"read but no search", 0600, 0700, 0500, {refused(up, "upload", "Permission denied")}},
        {"the archive closed", 0700, 0000, 0700, {refused(archive, "upload archive", "Permission denied")}},
    };
    // The archive is reached through the upload folder, so its rights are set before that folder
    // is closed and put back after it is opened again; the other way round, chmod could not get to
    // it.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rule);
        ::chmod(archive.c_str(), row.archive);
        ::chmod(up.c_str(), row.upload);
        ::chmod(down.c_str(), row.download);
        EXPECT_EQ(StartReports(folder), row.expected);
        ::chmod(up.c_str(), 0700);
        ::chmod(archive.c_str(), 0700);
        ::chmod(down.c_str(), 0700);
    }

    // Done after the rows, which need the folder. Their rights are back at 0700 by now, so the
    // missing download folder is the only one reported.
    std::filesystem::remove(folder.Path() / "down");
    EXPECT_EQ(StartReports(folder), std::vector<std::string> {refused(down, "download", "No such file or directory")});
}

}  // namespace
}  // namespace zsr
