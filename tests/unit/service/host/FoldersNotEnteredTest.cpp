// The start's event-log entries for configured folders the service cannot
// enter: which folders are asked about, the text of each entry, and that a
// start writes them once, not each tick.
#include "service/host/ZSRService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/paths.h"
#include "tests/support/TempDir.h"
#include "tests/unit/service/host/StartReports.h"

namespace zsr {
namespace {

using test::TempDir;
using test::WriteFileBytes;

// Starts the service on an Options.ini written into a temporary folder and compares the event-log
// entries about folders it cannot enter. Ini and the small builders in the tests put the
// configuration together, StartReports runs one start with it, and WithoutReasons cuts off the
// system's wording before the comparison. The last test drives TZSRService itself, because it has
// to tell the entries of a start from those of the timer ticks.
const std::string kSep(1, platform::kPathSeparator);
const std::string kPhp = "http://127.0.0.1:9/script.php";

// The event-log texts of one start with `ini`.
std::vector<std::string> StartReports(const TempDir& folder, const std::string& ini)
{
    WriteFileBytes(folder.File("Options.ini"), ini);
    return test::StartReports(folder);
}

// Both arguments are the lines of a section without a final line break, which is added here. The
// text "disable=1" alone makes a section that is switched off.
std::string Ini(const std::string& upload, const std::string& download)
{
    return "[Upload]\r\n" + upload + "\r\n[Download]\r\n" + download + "\r\n";
}

// The entry's text up to the system's reason, which the rows do not fix.
std::vector<std::string> WithoutReasons(const std::vector<std::string>& reports)
{
    std::vector<std::string> heads;
    for (const std::string& report : reports) {
        // Searched from the end, because the path stands earlier in the text and could hold the
        // same two characters. The head keeps the colon: "... cannot be entered: reason" becomes
        // "... cannot be entered:". Without a match the expectation fails and the head becomes
        // empty, since npos + 1 is 0.
        const size_t colon = report.rfind(": ");
        EXPECT_NE(colon, std::string::npos) << report;
        EXPECT_GT(report.size(), colon + 2) << "no reason: " << report;
        heads.push_back(report.substr(0, colon + 1));
    }
    return heads;
}

TEST(FoldersNotEntered, EachFolderOfASwitchedOnDirectionThatCannotBeEnteredIsNamedOnce)
{
    TempDir folder;
    const std::string up = folder.File("up") + kSep;
    const std::string down = folder.File("down") + kSep;
    const std::string missing = folder.File("missing") + kSep;
    // A regular file will stand at this name, so the path exists but cannot be entered as a
    // folder.
    const std::string file = folder.File("file") + kSep;
    std::filesystem::create_directory(folder.Path() / "up");
    std::filesystem::create_directory(folder.Path() / "down");
    WriteFileBytes(folder.File("file"), "not a folder");
    // The extra text is appended straight after the address, so it has to begin with its own line
    // break, as "\r\ndisable=1" does.
    const auto upload = [&](const std::string& root, const std::string& more = "") {
        return "Root=" + root + "\r\nFormat=*.txt\r\nPhp=" + kPhp + more;
    };
    const auto download = [&](const std::string& root, const std::string& more = "") {
        return "Root=" + root + "\r\nPhp=" + kPhp + more;
    };
    const auto uploadText = [](const std::string& path) { return "The folder \"" + path + "\" of the upload cannot be entered:"; };
    const auto downloadText = [](const std::string& path) { return "The folder \"" + path + "\" of the download cannot be entered:"; };

    // The rows that expect nothing although a folder is missing show the condition for asking: the
    // direction must be switched on and have what it needs to work, a folder and a mask for the
    // upload, an address for the download. Their other direction is sound, so that no entry of its
    // own hides the result.
    const struct {
        const char* rule;
        std::string ini;
        std::vector<std::string> expected;
    } rows[] = {
        {"both folders there", Ini(upload(up), download(down)), {}},
        {"the upload folder missing", Ini(upload(missing), download(down)), {uploadText(missing)}},
        {"the download folder missing", Ini(upload(up), download(missing)), {downloadText(missing)}},
        {"both missing, in the order of the directions", Ini(upload(missing), download(file)),
            {uploadText(missing), downloadText(file)}},
        {"a file where the upload folder should be", Ini(upload(file), download(down)), {uploadText(file)}},
        {"upload switched off", Ini(upload(missing, "\r\ndisable=1"), download(down)), {}},
        {"download switched off", Ini(upload(up), download(missing, "\r\ndisable=1")), {}},
        {"no upload folder configured", Ini("Root=\r\nFormat=*.txt", download(down)), {}},
        {"no upload mask: nothing is posted", Ini("Root=" + missing + "\r\nFormat=", download(down)), {}},
        {"no download address: nothing is fetched", Ini(upload(up), "Root=" + missing + "\r\nPhp="), {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rule);
        // The same folder serves all rows; StartReports overwrites Options.ini before each start.
        EXPECT_EQ(WithoutReasons(StartReports(folder, row.ini)), row.expected);
    }
}

TEST(FoldersNotEntered, TheArchiveIsAskedAboutWhenItIsThere)
{
    TempDir folder;
    const std::string up = folder.File("up") + kSep;
    std::filesystem::create_directory(folder.Path() / "up");
    // With the download switched off, any entry can come only from the upload or its archive.
    const std::string ini = Ini("Root=" + up + "\r\nFormat=*.txt\r\nPhp=" + kPhp, "disable=1");
    EXPECT_EQ(StartReports(folder, ini), std::vector<std::string> {}) << "a missing archive is made by the first post";

    // Takes the name UsedFiles inside the upload folder, so the archive now exists but is no
    // folder. The upload folder itself can still be entered, which is why one entry is expected
    // and not two.
    WriteFileBytes(folder.File("up") + kSep + "UsedFiles", "a file in the archive's place");
    EXPECT_EQ(WithoutReasons(StartReports(folder, ini)),
        std::vector<std::string> {"The folder \"" + up + "UsedFiles" + kSep + "\" of the upload archive cannot be entered:"});
}

TEST(FoldersNotEntered, EveryStartWritesItsEntriesAndTheTicksNone)
{
    TempDir folder;
    // Both directions get the same missing folder. Two entries are still expected, one for each
    // direction, not one for the path.
    const std::string missing = folder.File("missing") + kSep;
    WriteFileBytes(folder.File("Options.ini"),
        Ini("Root=" + missing + "\r\nFormat=*.txt\r\nPhp=" + kPhp, "Root=" + missing + "\r\nPhp=" + kPhp));
    platform::EventLoop loop;
    TZSRService service(loop, folder.Folder());
    std::vector<std::string> reports;
    // Set before the start, as the entries are written during ServiceStart.
    service.SetEventLogReport([&](const std::string& text) { reports.push_back(text); });

    service.ServiceStart();
    EXPECT_EQ(reports.size(), 2u);
    // The timer handlers are called directly, without running the event loop, so three ticks of
    // both directions pass at once.
    for (int tick = 0; tick < 3; ++tick) {
        service.TimerUploadTimer();
        service.TimerDownloadTimer();
    }
    EXPECT_EQ(reports.size(), 2u) << "the ticks write nothing to the event log";
    service.ServiceStop();
    service.ServiceStart();
    // The list is not emptied between the starts, so 4 is the 2 of the first start and 2 new ones.
    EXPECT_EQ(reports.size(), 4u) << "the next start names them again";
}

}  // namespace
}  // namespace zsr
