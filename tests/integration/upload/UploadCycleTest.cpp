// The upload road end to end: real files, the service module's upload tick, and
// the project's upload script under php -S. Asserts on what the script
// received (its journal and received/), the folders and the upload log.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <atomic>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>
#include <sodium.h>

#include "platform/event_loop.h"
#include "service/host/ZSRService.h"
#include "common/logs/LogFileReader.h"
#include "service/upload/ListUploadFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/DemoJournal.h"
#include "tests/integration/service/HandlerServer.h"
#include "tests/support/posix/PhpServer.h"
#include "tests/support/posix/Unprivileged.h"

namespace zsr {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using test::JournalOf;
using test::ReadFileBytes;
using test::WriteFileBytes;

// The digest goes out as 64 lowercase hex digits, high half of the byte first: 0xAF gives "af".
// The tests compare it as text with the journal's "sha256", so case and length matter.
std::string Sha256Hex(const std::string& bytes)
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char b : digest) {
        text += hex[b >> 4];
        text += hex[b & 15];
    }
    return text;
}

using Entries = std::vector<std::pair<std::string, std::string>>;

// One service over a temporary program folder, with up/ below it as the upload root and the PHP
// test server as the script's host. The ticks are called by the tests themselves and time stands
// still until a test moves the clock, so a pause of ten minutes costs no waiting.
class UploadCycle : public testing::Test {
protected:
    // The date gives the "20240131" prefix of the archive names, and the 30 seconds let a test
    // stand just before and just on a whole minute after an attempt.
    UploadCycle() : clock({2024, 1, 31, 12, 0, 30, 0})
    {
        // The closing slash is needed: the tests append file names straight to uploadFolder.
        uploadFolder = program.Folder() + "up/";
        fs::create_directories(uploadFolder);
        // Download is switched off so that the upload direction works alone. The idHeadquarters of
        // 0 comes back at the end of the script's answers, as in "for 0".
        WriteFileBytes(program.File("Options.ini"),
            "[Upload]\r\nRoot=" + uploadFolder + "\r\nPhp=" + server.Url("upload.php")
                + "\r\nFormat=*.txt\r\nidHeadquarters=0\r\n[Download]\r\ndisable=1\r\n");
        // The fixture passes Php, Root and Format through Options.ini alone, so the file has to be
        // written before the service is made and started.
        service = std::make_unique<TZSRService>(loop, program.Folder(), clock);
        service->ServiceStart();
        // Set after the start, so activity holds just the changes that the ticks cause.
        service->UploadActivity.SetObserver([this] { activity.push_back(service->UploadActivity.Value()); });
    }

    // Reads the log back from disk on each call and leaves the time out, so the expected entries
    // need not follow the clock.
    Entries LogEntries() const
    {
        Entries entries;
        for (const LogEntry& entry : ReadLogFile(service->LogUpload.FileName()))
            entries.emplace_back(entry.Title, entry.Description);
        return entries;
    }

    // Gives the path only. Before the first file is archived the folder does not exist, and a test
    // that wants it earlier creates it.
    std::string Archive() const { return uploadFolder + "UsedFiles/"; }

    // The order in which the tick will meet the files: the folder search's.
    std::vector<std::string> SearchOrder() const
    {
        // The folder search promises no alphabetical order, so tests that depend on who comes
        // first ask here. Archived files no longer appear, which makes the result a list of what
        // still waits as well.
        std::vector<std::string> names;
        ListUploadFiles(names, uploadFolder, "*.txt", 0);
        return names;
    }

    // The answer expected from upload.php. The size is read from the file in the upload folder, so
    // this must be called before the tick that moves the file away; afterwards file_size throws.
    std::string Received(const std::string& name) const
    {
        return "Received " + name + " (" + std::to_string(fs::file_size(uploadFolder + name)) + " bytes) for 0";
    }

    // The constructor's body already uses server and program, and service is given loop and clock.
    // Declared in this order they exist before the service and outlive it, since members are
    // destroyed in reverse.
    test::PhpServer server;
    test::TempDir program;
    std::string uploadFolder;
    platform::EventLoop loop;
    ManualClock clock;
    std::unique_ptr<TZSRService> service;
    std::vector<int> activity;
};

// The same name is posted three times on one day, so the second and third archive names clash with
// the first and must take (2) and (3) before the extension.
TEST_F(UploadCycle, PostsTheFileArchivesItUnderADatedUniqueNameAndLogsEachStep)
{
    // 22 bytes, with a NUL, a CR LF and a byte above 127. The s suffix keeps what follows the NUL;
    // a plain literal would end the string after 14 bytes. Handling the file as text anywhere on
    // the way would change the hash.
    const std::string bytes = "hello report\r\n\0binary\xff"s;
    // A tick over an empty folder must leave no trace: no archive folder, no log entry and no
    // change of the activity.
    service->TimerUploadTimer();
    EXPECT_FALSE(fs::exists(Archive())) << "the archive folder waits for the first file";
    EXPECT_TRUE(LogEntries().empty());
    EXPECT_EQ(service->UploadActivity.Value(), ActivityIndication::Initial);

    Entries expected;
    for (int round = 0; round < 3; ++round) {
        WriteFileBytes(uploadFolder + "report.txt", bytes);
        expected.emplace_back("Incearca", "report.txt");
        expected.emplace_back("Succes", "report.txt");
        expected.emplace_back("PHP Output", Received("report.txt"));
        service->TimerUploadTimer();
        // One second per round keeps the date the same, so the three archive names share their
        // prefix.
        clock.AdvanceMilliseconds(1000);
    }

    EXPECT_EQ(LogEntries(), expected);
    // Upload.log: "[" time "]" title ">" description CR LF per entry.
    std::string logLines;
    for (const auto& [title, description] : expected)
        logLines += "]" + title + ">" + description + "\r\n";
    std::string logFile = ReadFileBytes(program.File("Upload.log"));
    // Each round erases from "[" up to but not including "]", so "[time]Incearca>report.txt"
    // becomes "]Incearca>report.txt", and the next search goes on from there. This works because
    // no title or description in this test holds a "[".
    for (size_t open = logFile.find('['); open != std::string::npos; open = logFile.find('[', open))
        logFile.erase(open, logFile.find(']', open) - open);  // drop the time texts
    EXPECT_EQ(logFile, logLines);
    EXPECT_FALSE(fs::exists(uploadFolder + "report.txt"));
    for (const char* name : {"20240131report.txt", "20240131report(2).txt", "20240131report(3).txt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadFileBytes(Archive() + name), bytes);
    }
    EXPECT_EQ(ReadFileBytes(server.DataFolder() + "received/report.txt"), bytes);

    const auto posts = JournalOf(server.DataFolder(), "POST");
    ASSERT_EQ(posts.size(), 3u);
    for (const auto& post : posts) {
        EXPECT_EQ(post.Get("filename"), uploadFolder + "report.txt");
        EXPECT_EQ(post.Get("sha256"), Sha256Hex(bytes));
        EXPECT_EQ(post.Get("size"), std::to_string(bytes.size()));
        EXPECT_EQ(post.Get("content_type"), "");
        EXPECT_EQ(post.Get("idHeadquarters"), "0");
        // AIRFile is a key in the journal line, not a value, so the raw text is searched for it,
        // quotes and colon included.
        EXPECT_NE(post.line.find("\"AIRFile\":"), std::string::npos);
    }
    // Each tick that finds a file raises the activity to 1 and lowers it to 0 again. The empty
    // first tick adds nothing.
    EXPECT_EQ(activity, (std::vector<int> {1, 0, 1, 0, 1, 0}));
    EXPECT_FALSE(service->UploadSuspended);
}

TEST_F(UploadCycle, TakesThreeFilesPerTickAndNeverTheArchive)
{
    // Five matching files need two ticks, three and then two. The .log file does not fit the *.txt
    // format and must stay where it is.
    for (const char* name : {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"})
        WriteFileBytes(uploadFolder + name, name);
    WriteFileBytes(uploadFolder + "skip.log", "not matching");

    service->TimerUploadTimer();
    EXPECT_EQ(JournalOf(server.DataFolder(), "POST").size(), 3u);
    EXPECT_EQ(SearchOrder().size(), 2u);

    service->TimerUploadTimer();
    EXPECT_EQ(JournalOf(server.DataFolder(), "POST").size(), 5u);
    EXPECT_TRUE(SearchOrder().empty());

    // The archived files match *.txt too, so a search that went down into UsedFiles would post
    // them again here and raise the count above 5.
    service->TimerUploadTimer();  // UsedFiles holds five *.txt files now
    EXPECT_EQ(JournalOf(server.DataFolder(), "POST").size(), 5u);
    EXPECT_TRUE(fs::exists(uploadFolder + "skip.log"));
    // Exactly the five posted files lie in the archive, with no leftovers beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(Archive()), fs::directory_iterator()), 5);
}

TEST_F(UploadCycle, AFailedPostKeepsTheFileAndPausesMoreThanTenWholeMinutes)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        WriteFileBytes(uploadFolder + name, std::string("content of ") + name);
    // Taken before the tick, which moves the first file away and so changes what a search returns.
    const std::vector<std::string> order = SearchOrder();
    ASSERT_EQ(order.size(), 3u);
    // One status per post: the first is answered with 200, the second with 500. The two posts
    // after the pause succeed again, as the counts further down show.
    test::WriteControl(server.DataFolder(), "upload-status", "200\n500\n");

    service->TimerUploadTimer();  // at 12:00:30

    const Entries entries = LogEntries();
    // Three entries for the file that went out, then three for the one that failed: the attempt,
    // the status error and the suspension. A third file tried in the same tick would add more.
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[0], (std::pair<std::string, std::string> {"Incearca", order[0]}));
    EXPECT_EQ(entries[1], (std::pair<std::string, std::string> {"Succes", order[0]}));
    EXPECT_EQ(entries[2].first, "PHP Output");
    EXPECT_EQ(entries[3], (std::pair<std::string, std::string> {"Incearca", order[1]}));
    // The status line as php -S sent it: "HTTP/1.x 500 Internal Server Error".
    EXPECT_EQ(entries[4].first, "Error");
    EXPECT_TRUE(entries[4].second.starts_with("Eroare la uploadare : [500] HTTP/1.")) << entries[4].second;
    EXPECT_TRUE(entries[4].second.ends_with(" 500 Internal Server Error")) << entries[4].second;
    // A failing status brings no answer text, and the failure is not an escaped error.
    EXPECT_EQ(entries[5], (std::pair<std::string, std::string> {"Error", "Suspend on exception ... [  ] "}));

    EXPECT_TRUE(service->UploadSuspended);
    EXPECT_TRUE(fs::exists(Archive() + "20240131" + order[0]));
    EXPECT_TRUE(fs::exists(uploadFolder + order[1]));
    EXPECT_TRUE(fs::exists(uploadFolder + order[2]));
    EXPECT_EQ(JournalOf(server.DataFolder(), "POST").size(), 2u) << "the third file is not tried";
    // One rise and fall covers the whole tick, although two files were tried in it.
    EXPECT_EQ(activity, (std::vector<int> {1, 0}));

    // The failed attempt began at 12:00:30: 12:11:29.999 is 10 whole minutes
    // later, 12:11:30 is 11.
    clock.Set({2024, 1, 31, 12, 11, 29, 999});
    // Still paused: the tick neither logs nor posts.
    service->TimerUploadTimer();
    EXPECT_EQ(LogEntries().size(), 6u);
    EXPECT_EQ(JournalOf(server.DataFolder(), "POST").size(), 2u);

    clock.Set({2024, 1, 31, 12, 11, 30, 0});
    // The pause is over and the tick takes both remaining files, beginning with the one that
    // failed. Posts go from 2 to 4, and log entries from 6 to 12, three for each file.
    service->TimerUploadTimer();
    EXPECT_FALSE(service->UploadSuspended);
    EXPECT_EQ(JournalOf(server.DataFolder(), "POST").size(), 4u);
    EXPECT_TRUE(SearchOrder().empty());
    const Entries after = LogEntries();
    ASSERT_EQ(after.size(), 12u);
    EXPECT_EQ(after[6], (std::pair<std::string, std::string> {"Incearca", order[1]}));
    EXPECT_EQ(after[7], (std::pair<std::string, std::string> {"Succes", order[1]}));
}

// Its content was not sent: no "Succes", not archived, and passed over for
// the pause time, so the files behind it take the tick's three places.
TEST_F(UploadCycle, AFileThatCannotBeAttachedIsNotASuccessAndWaitsOutThePauseTime)
{
    WriteFileBytes(uploadFolder + "busy.txt", "half written");
    // An open write descriptor keeps Linux from granting a read lease on the file, so the form
    // refuses to attach it. Append mode leaves the 12 bytes already written in place.
    std::ofstream writer(uploadFolder + "busy.txt", std::ios::binary | std::ios::app);
    ASSERT_TRUE(writer.is_open());
    // The post still goes out with its idHeadquarters field but without a file, which is why the
    // script has an answer to log.
    const Entries notAttached {{"Incearca", "busy.txt"}, {"Error", "Eroare la atasarea fisierului !"},
        {"PHP Output", "Received no file for 0"}};

    service->TimerUploadTimer();  // 12:00:30

    EXPECT_EQ(LogEntries(), notAttached);
    auto posts = JournalOf(server.DataFolder(), "POST");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].Get("idHeadquarters"), "0");
    EXPECT_EQ(posts[0].line.find("AIRFile"), std::string::npos);
    EXPECT_TRUE(fs::exists(uploadFolder + "busy.txt"));
    // The trouble belongs to this one file, so the service as a whole is not paused, unlike after
    // a failed post.
    EXPECT_FALSE(service->UploadSuspended);

    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        WriteFileBytes(uploadFolder + name, name);
    // Ten minutes after the attempt busy.txt is still passed over. Were it to take one of the
    // tick's three places, one of the new files would be left behind and the count would stop at 4
    // with busy.txt posted again.
    clock.Set({2024, 1, 31, 12, 10, 30, 0});
    service->TimerUploadTimer();
    EXPECT_EQ(JournalOf(server.DataFolder(), "POST").size(), 4u) << "three other files in one tick";
    EXPECT_EQ(SearchOrder(), std::vector<std::string> {"busy.txt"});

    // Ten whole minutes later it still waits; after more than ten it comes
    // round, and still held, goes out once more without its content.
    clock.Set({2024, 1, 31, 12, 11, 29, 999});
    service->TimerUploadTimer();
    EXPECT_EQ(JournalOf(server.DataFolder(), "POST").size(), 4u);
    clock.Set({2024, 1, 31, 12, 11, 30, 0});
    service->TimerUploadTimer();
    posts = JournalOf(server.DataFolder(), "POST");
    ASSERT_EQ(posts.size(), 5u);
    EXPECT_EQ(posts[4].line.find("AIRFile"), std::string::npos);
    const Entries entries = LogEntries();
    // The last three entries repeat the first attempt exactly: the second try is logged like the
    // first and still brings no "Succes".
    EXPECT_EQ(Entries(entries.end() - 3, entries.end()), notAttached);

    // With the writer closed the lease can be granted. The second attempt was at 12:11:30, so
    // 12:22:31 is 11 whole minutes later and the file comes round again.
    writer.close();
    clock.Set({2024, 1, 31, 12, 22, 31, 0});
    service->TimerUploadTimer();
    EXPECT_EQ(JournalOf(server.DataFolder(), "POST").size(), 6u);
    EXPECT_EQ(ReadFileBytes(Archive() + "20240131busy.txt"), "half written");
    EXPECT_EQ(LogEntries().back(),
        (std::pair<std::string, std::string> {"PHP Output", "Received busy.txt (12 bytes) for 0"}));
}

// A post that never reaches a server is treated like a failing status: one error, then the
// suspension, with the file kept. The code is -1 in place of an HTTP status, and the wording after
// it is left open.
TEST_F(UploadCycle, AnEmptyScriptAddressFailsThePost)
{
    // Changed on the running service, after the start has taken the address from Options.ini.
    service->UploadPhp.clear();
    WriteFileBytes(uploadFolder + "a.txt", "a");
    service->TimerUploadTimer();
    const Entries entries = LogEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].first, "Error");
    EXPECT_TRUE(entries[1].second.starts_with("Eroare la uploadare : [-1] ")) << entries[1].second;
    EXPECT_EQ(entries[2], (std::pair<std::string, std::string> {"Error", "Suspend on exception ... [  ] "}));
    EXPECT_TRUE(fs::exists(uploadFolder + "a.txt"));
    EXPECT_TRUE(service->UploadSuspended);
}


// Names Linux allows and Windows does not: the form stays one file part with
// the name percent-encoded, and the archive name fits the 255-byte limit.
struct NameCase {
    // Names the test case. It is only a pointer, so the text has to outlive the case: a literal or
    // static storage.
    const char* label;
    std::string name;
};

// Adds the parameter to the UploadCycle fixture, so each name runs against its own service,
// folders and PHP server.
class UnusualNames : public UploadCycle, public testing::WithParamInterface<NameCase> {};

// The expected form of a file name in the multipart header: the quote, CR and LF are replaced and
// other bytes stay as they are, so "two\r\nlines.txt" becomes "two%0D%0Alines.txt".
std::string Encoded(const std::string& name)
{
    std::string encoded;
    for (const char c : name)
        encoded += c == '"' ? std::string("%22") : c == '\r' ? std::string("%0D") : c == '\n' ? std::string("%0A") : std::string(1, c);
    return encoded;
}

// How many times `needle` occurs in `text`.
size_t Occurrences(const std::string& text, const std::string& needle)
{
    size_t count = 0;
    // The search moves on by one character after a match, so overlapping matches count too.
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++count;
    return count;
}

TEST_P(UnusualNames, GoOutAsOneFilePartAndAreArchivedUnderANameThatFits)
{
    const std::string& name = GetParam().name;
    // The content itself has a line that starts like a multipart boundary; hash and size show that
    // it arrives byte for byte.
    const std::string bytes = "content\r\n--not a boundary\r\n";
    WriteFileBytes(uploadFolder + name, bytes);

    service->TimerUploadTimer();

    const auto posts = JournalOf(server.DataFolder(), "POST");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].Get("filename"), Encoded(uploadFolder + name));
    EXPECT_EQ(posts[0].Get("sha256"), Sha256Hex(bytes));
    EXPECT_EQ(posts[0].Get("size"), std::to_string(bytes.size()));
    // The form must hold this one field and nothing else. The BoundaryLine name carries a whole
    // part header of its own, and sent unencoded it could add a field named "evil".
    EXPECT_NE(posts[0].line.find("\"fields\":{\"idHeadquarters\":\"0\"}"), std::string::npos) << posts[0].line;
    EXPECT_EQ(Occurrences(posts[0].line, "\"filename\":"), 1u) << posts[0].line;
    // The log keeps the name as it is on disk, even with CR LF inside, and the reader must give it
    // back whole. The script's answer carries the encoded name instead.
    EXPECT_EQ(LogEntries(), (Entries {{"Incearca", name}, {"Succes", name},
                                {"PHP Output", "Received " + Encoded(name) + " (" + std::to_string(bytes.size()) + " bytes) for 0"}}));

    std::vector<std::string> archived;
    for (const auto& entry : fs::directory_iterator(Archive()))
        archived.push_back(entry.path().filename().string());
    ASSERT_EQ(archived.size(), 1u);
    EXPECT_LE(archived[0].size(), 255u);
    EXPECT_TRUE(archived[0].starts_with("20240131")) << archived[0];
    EXPECT_EQ(ReadFileBytes(Archive() + archived[0]), bytes);
    EXPECT_FALSE(fs::exists(uploadFolder + name));
    const std::string dated = "20240131" + name;
    // The date adds 8 bytes. A name of 247 bytes makes 255 and is kept whole; one of 248 makes 256
    // and has to be shortened.
    if (dated.size() <= 255) {
        EXPECT_EQ(archived[0], dated);
    } else {
        // Shortened before the extension, by whole characters.
        EXPECT_TRUE(archived[0].ends_with(".txt")) << archived[0];
        // Without the 4 bytes of ".txt", the archived name must be the beginning of the dated
        // name: bytes are dropped at its end and none are replaced.
        EXPECT_EQ(archived[0].substr(0, archived[0].size() - 4), dated.substr(0, archived[0].size() - 4));
        // This is the first byte that was dropped. In UTF-8 a byte of the form 10xxxxxx continues
        // a character, so finding one here means its first half was kept. For MultiByte255 the
        // 255-byte limit leaves 251 bytes before ".txt", 8 for the date and 243 for the name. That
        // is odd, and the characters are two bytes each, so the name must stop at 242 or earlier.
        const unsigned char cut = static_cast<unsigned char>(dated[archived[0].size() - 4]);
        EXPECT_NE(cut & 0xC0, 0x80) << "a multi-byte character was cut in two";
    }
}

// Names with characters that have a meaning in a multipart header, one of two-byte characters, and
// a run of lengths around the point where the dated name stops fitting.
std::vector<NameCase> UnusualNameCases()
{
    std::vector<NameCase> cases {
        {"Quote", "q\"uote.txt"},
        {"CrLf", "two\r\nlines.txt"},
        {"LoneLf", "lone\nlf.txt"},
        {"BoundaryLine", "x\r\n----------013124120030000\r\nContent-Disposition: form-data; name=\"evil\"\r\n\r\nevil.txt"},
        // 125 two-byte characters, then "x.txt": 255 bytes, cut inside a character at 247.
        {"MultiByte255", [] {
             std::string name;
             for (int i = 0; i < 125; ++i)
                 name += "\xc4\x83";
             return name + "x.txt";
         }()},
    };
    // Static because NameCase keeps only the pointer and the cases are used after this function
    // has returned. There is one buffer for each length from 247 to 255.
    static char labels[9][16];
    // 247 is the longest name that still fits with the date in front, and 255 the longest that the
    // usual Linux file systems accept at all. The four taken off the count leave room for ".txt".
    for (int length = 247; length <= 255; ++length) {
        std::snprintf(labels[length - 247], sizeof labels[0], "Long%d", length);
        cases.push_back({labels[length - 247], std::string(static_cast<size_t>(length) - 4, 'n') + ".txt"});
    }
    return cases;
}

// The label serves as the test's name because GoogleTest takes only letters, digits and
// underscores there, which the file names do not keep to.
INSTANTIATE_TEST_SUITE_P(Names, UnusualNames, testing::ValuesIn(UnusualNameCases()),
    [](const auto& info) { return std::string(info.param.label); });

// The archive is checked before the post. A file sent first and then impossible to put away would
// still lie in the upload folder, so here it must not go out: there is no "Incearca" entry, just
// the error and the pause.
TEST_F(UploadCycle, AUsedFilesThatIsALinkStopsThePostsAndPauses)
{
    test::TempDir elsewhere;
    fs::create_directory_symlink(elsewhere.Path(), uploadFolder + "UsedFiles");
    WriteFileBytes(uploadFolder + "a.txt", "a");

    service->TimerUploadTimer();

    EXPECT_TRUE(JournalOf(server.DataFolder(), "POST").empty());
    EXPECT_EQ(LogEntries(), (Entries {{"Error", "Eroare la arhivarea fisierului : UsedFiles is a link, not a folder"}}));
    EXPECT_TRUE(service->UploadSuspended);
    EXPECT_TRUE(fs::exists(uploadFolder + "a.txt"));
    // Nothing was written through the link either.
    EXPECT_TRUE(fs::is_empty(elsewhere.Path()));
}

TEST_F(UploadCycle, AUsedFilesThatCannotBeWrittenStopsThePostsAndPauses)
{
    // Root may write in a folder whatever its permission bits say, so as root the archive would
    // not refuse anything.
    RUN_AS_ORDINARY_USER();
    fs::create_directory(Archive());
    // Readable and enterable but not writable: UsedFiles is found and is a folder, yet no file can
    // be placed in it.
    fs::permissions(Archive(), fs::perms::owner_read | fs::perms::owner_exec);
    WriteFileBytes(uploadFolder + "a.txt", "a");

    service->TimerUploadTimer();  // 12:00:30

    EXPECT_TRUE(JournalOf(server.DataFolder(), "POST").empty());
    EXPECT_EQ(LogEntries(), (Entries {{"Error", "Eroare la arhivarea fisierului : Permission denied"}}));
    EXPECT_TRUE(service->UploadSuspended);
    EXPECT_TRUE(fs::exists(uploadFolder + "a.txt"));

    fs::permissions(Archive(), fs::perms::owner_all);
    // Eleven whole minutes after the failed tick the pause is over. The file was never sent, so it
    // is posted now, for the first time.
    clock.Set({2024, 1, 31, 12, 11, 30, 0});
    service->TimerUploadTimer();
    EXPECT_EQ(JournalOf(server.DataFolder(), "POST").size(), 1u);
    EXPECT_EQ(ReadFileBytes(Archive() + "20240131a.txt"), "a");
}

// The archive becomes unwritable while the post is under way: the file went
// out, so later ticks only try the move again, and never post it twice.
TEST_F(UploadCycle, AFileWhoseMoveFailedAfterThePostIsOnlyMovedLater)
{
    RUN_AS_ORDINARY_USER();
    std::atomic<int> postCount {0};
    const std::string archive = Archive();
    // This server stands in for the PHP script because the test must act in the middle of the
    // post: after the service has found the archive usable, before it moves the file. The
    // permissions change before the answer is sent, so the move that follows the answer is bound
    // to meet them.
    test::HandlerServer script([&](const test::HandlerRequest&, test::HandlerReply& reply) {
        if (++postCount == 1)
            fs::permissions(archive, fs::perms::owner_read | fs::perms::owner_exec);
        reply.Answer(200, "OK", "stored");
    });
    service->UploadPhp = script.Url("/upload.php");
    WriteFileBytes(uploadFolder + "a.txt", "a");

    service->TimerUploadTimer();  // 12:00:30
    EXPECT_EQ(postCount, 1);
    // The post counts as a success and is logged as one; the error concerns the move alone.
    EXPECT_EQ(LogEntries(), (Entries {{"Incearca", "a.txt"}, {"Succes", "a.txt"}, {"PHP Output", "stored"},
                                {"Error", "Eroare la arhivarea fisierului : Permission denied"}}));
    EXPECT_TRUE(service->UploadSuspended);
    EXPECT_TRUE(fs::exists(uploadFolder + "a.txt"));

    clock.Set({2024, 1, 31, 12, 11, 30, 0});
    service->TimerUploadTimer();  // still unwritable: the move only, and its error
    EXPECT_EQ(postCount, 1);
    EXPECT_EQ(LogEntries().size(), 5u);
    EXPECT_EQ(LogEntries().back(), (std::pair<std::string, std::string> {"Error", "Eroare la arhivarea fisierului : Permission denied"}));

    fs::permissions(archive, fs::perms::owner_all);
    // The second failure was at 12:11:30, so this is past its pause as well.
    clock.Set({2024, 1, 31, 12, 22, 31, 0});
    service->TimerUploadTimer();
    EXPECT_EQ(postCount, 1);
    EXPECT_EQ(ReadFileBytes(archive + "20240131a.txt"), "a");
    EXPECT_FALSE(fs::exists(uploadFolder + "a.txt"));
    // A late move that works is not logged: the count stays at the four entries of the first tick
    // and the one of the second.
    EXPECT_EQ(LogEntries().size(), 5u);

    // What is remembered is that this file was sent, not its name for good. Once the file is
    // archived, another under the same name must go out, and at once, since the service is no
    // longer paused.
    WriteFileBytes(uploadFolder + "a.txt", "a new file of the same name");
    service->TimerUploadTimer();
    EXPECT_EQ(postCount, 2) << "a new file is posted";
}

// A link swapped in and out under a name while ticks run: whenever the open
// meets the link it refuses it, so the link's target never goes out.
TEST_F(UploadCycle, ALinkSwappedInBetweenTheScanAndTheOpenIsRefused)
{
    test::TempDir elsewhere;
    const std::string secret = "root only secret\n";
    WriteFileBytes(elsewhere.File("secret"), secret);
    std::atomic<bool> stop {false};
    // Each version is prepared as .staged, which *.txt does not match, and then renamed over
    // race.txt. A rename replaces the name in one step, so the search and the open can meet a link
    // on one side and a plain file on the other. The error codes are dropped because the service
    // moves race.txt away meanwhile, and an exception leaving the thread would end the program.
    std::thread swapper([&] {
        for (unsigned i = 0; !stop; ++i) {
            const std::string staged = uploadFolder + ".staged";
            std::error_code ignored;
            if (i % 2 == 0)
                fs::create_symlink(elsewhere.File("secret"), staged, ignored);
            else
                WriteFileBytes(staged, "plain");
            fs::rename(staged, uploadFolder + "race.txt", ignored);
        }
    });
    // Waits for the first version, so the ticks do not start on an empty folder.
    while (!fs::exists(uploadFolder + "race.txt"))
        std::this_thread::yield();
    // Each tick more than ten minutes after the last, so no pause or pass-over holds it.
    // A short wait between ticks lets the swapper go round.
    for (int tick = 0; tick < 200; ++tick) {
        service->TimerUploadTimer();
        clock.AdvanceMilliseconds(11 * 60 * 1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The thread uses locals of this test by reference and has to be joined before they go. For
    // the same reason no ASSERT may stand between its start and the join: the early return would
    // destroy a running std::thread, which ends the program.
    stop = true;
    swapper.join();

    const auto posts = JournalOf(server.DataFolder(), "POST");
    // Without a post the loop below would pass while checking nothing.
    EXPECT_FALSE(posts.empty());
    for (const auto& post : posts)
        EXPECT_NE(post.Get("sha256"), Sha256Hex(secret));
    // The link's target must also be unchanged: neither moved to the archive nor written to.
    EXPECT_EQ(ReadFileBytes(elsewhere.File("secret")), secret);
}

}  // namespace
}  // namespace zsr

namespace zsr {
namespace {

// A script that keeps answering a post: the answer is cut at the client's
// bound, the post still counts, the file is archived once, and the log keeps
// the answer's first 4 KiB only.
TEST(UploadCycleEndlessAnswer, IsCutAndThePostStillSucceedsOnce)
{
    // Serves the scripts in the peer folder instead of the project's own, which is why this test
    // builds its service by hand and not from the UploadCycle fixture.
    test::PhpServer server(std::string(ZSR_SOURCE_DIR) + "/tests/integration/upload/peer");
    test::TempDir program;
    const std::string uploadFolder = program.Folder() + "up/";
    fs::create_directories(uploadFolder);
    WriteFileBytes(program.File("Options.ini"), "[Upload]\r\nRoot=" + uploadFolder + "\r\nPhp=" + server.Url("endless.php")
        + "\r\nFormat=*.txt\r\n[Download]\r\ndisable=1\r\n");
    WriteFileBytes(uploadFolder + "report.txt", "report");
    platform::EventLoop loop;
    ManualClock clock({2024, 1, 31, 12, 0, 30, 0});
    TZSRService service(loop, program.Folder(), clock);
    service.ServiceStart();

    // Returns only because the client stops reading at its bound; the script would go on
    // answering.
    service.TimerUploadTimer();

    EXPECT_FALSE(service.UploadSuspended);
    EXPECT_FALSE(fs::exists(uploadFolder + "report.txt"));
    std::vector<std::string> archived;
    for (const auto& entry : fs::directory_iterator(uploadFolder + "UsedFiles"))
        archived.push_back(entry.path().filename().string());
    EXPECT_EQ(archived, std::vector<std::string> {"20240131report.txt"});
    const std::vector<LogEntry> entries = ReadLogFile(service.LogUpload.FileName());
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].Title, "Incearca");
    EXPECT_EQ(entries[1].Title, "Succes");
    EXPECT_EQ(entries[2].Title, "PHP Output");
    // The log entry is the first 4096 bytes of the answer followed by this 35-byte note, 4131
    // bytes in all.
    const std::string note = "\r\n(answer cut for the log at 4 KiB)";
    ASSERT_EQ(entries[2].Description.size(), 4096 + note.size());
    EXPECT_EQ(entries[2].Description.substr(4096), note);
    // The script's text is 16 bytes long, so 256 repeats make exactly 4096 bytes.
    std::string answered;
    while (answered.size() < 4096)
        answered += "still answering ";
    EXPECT_EQ(entries[2].Description.substr(0, 4096), answered.substr(0, 4096));
}

}  // namespace
}  // namespace zsr
