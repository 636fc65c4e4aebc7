// The download road end to end: the service module's download tick against the
// project's download script under php -S. Asserts on the script's journal, the
// download folder and the download and error logs.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/event_loop.h"
#include "service/host/ZSRService.h"
#include "common/logs/LogFileReader.h"
#include "tests/support/TempDir.h"
#include "tests/support/DemoJournal.h"
#include "tests/support/posix/PhpServer.h"

namespace zsr {
namespace {

namespace fs = std::filesystem;
using test::JournalOf;
using test::ReadFileBytes;
using test::WriteControl;
using test::WriteFileBytes;

using Entries = std::vector<std::pair<std::string, std::string>>;

// Drops each entry's time, so a test compares only title and description and need not work out
// when a record was written. The order of the log is kept.
Entries Of(const LogFile& log)
{
    Entries entries;
    for (const LogEntry& entry : ReadLogFile(log.FileName()))
        entries.emplace_back(entry.Title, entry.Description);
    return entries;
}

// Keeps the journal's order and its repeats, so comparing with a fixed list checks at once which
// names were requested, in what order and how often.
std::vector<std::string> Names(const std::vector<test::JournalRecord>& records)
{
    std::vector<std::string> names;
    for (const auto& record : records)
        names.push_back(record.Get("name"));
    return names;
}

// What the folder holds, hidden names included.
std::vector<std::string> FolderContent(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator promises no order; sorting lets the tests compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// The size of the one unfinished fetch in `folder`, or -1 while there is none.
intmax_t PartialFileSize(const std::string& folder)
{
    for (const auto& entry : fs::directory_iterator(folder)) {
        // The prefix has to match the one the service gives its unfinished files. The first match
        // ends the search, so the result is only meaningful while a single fetch is under way.
        if (entry.path().filename().string().starts_with(".zsr-partial-"))
            return static_cast<intmax_t>(entry.file_size());
    }
    // -1 and not 0, because a partial file that was just created may hold no bytes yet.
    return -1;
}

// Runs one service against its own script server, program folder and settable clock, all new for
// each test. Tests publish files or write control files for the script, drive the service by
// calling its timer method directly, then read the journal, the folder and the logs.
class DownloadCycle : public testing::Test {
protected:
    // The order matters: the folders and Options.ini have to be there before ServiceStart, which
    // reads the settings. Uploading is disabled, so the logs hold only what the download direction
    // does. The observer is attached after the start, so `activity` records just the changes the
    // ticks cause.
    DownloadCycle() : clock({2024, 1, 31, 9, 0, 0, 0})
    {
        // Ends with a slash, so tests append a file name to it directly.
        downloadFolder = program.Folder() + "down/";
        fs::create_directories(downloadFolder);
        fs::create_directories(Outbox());
        WriteFileBytes(program.File("Options.ini"),
            "[Upload]\r\ndisable=1\r\n[Download]\r\nRoot=" + downloadFolder + "\r\nPhp=" + server.Url("download.php")
                + "\r\n");
        service = std::make_unique<TZSRService>(loop, program.Folder(), clock);
        service->ServiceStart();
        service->DownloadActivity.SetObserver([this] { activity.push_back(service->DownloadActivity.Value()); });
    }

    std::string Outbox() const { return server.DataFolder() + "outbox/"; }
    void Publish(const std::string& name, const std::string& bytes) { WriteFileBytes(Outbox() + name, bytes); }
    // The clock moves after the timer call, not before it: the first Tick of a test runs at
    // 09:00:00, the second at 09:00:01. Tests that need an exact time call clock.Set and the timer
    // method themselves.
    void Tick()
    {
        service->TimerDownloadTimer();
        clock.AdvanceMilliseconds(1000);
    }
    // Reads the journal afresh on each call, so a count taken after a further tick includes that
    // tick's requests.
    std::vector<test::JournalRecord> Journal(const std::string& action) const
    {
        return JournalOf(server.DataFolder(), action);
    }

    test::PhpServer server;
    test::TempDir program;
    std::string downloadFolder;
    // The service is built from the loop and the clock and is declared after them, so it is
    // destroyed before them. Keep that order when adding members.
    platform::EventLoop loop;
    ManualClock clock;
    std::unique_ptr<TZSRService> service;
    std::vector<int> activity;
};

// Three files take five ticks: the first loads the list, the next three fetch and confirm one file
// each, and the fifth finds the list used up and loads it again.
TEST_F(DownloadCycle, FetchesOneMissingFilePerTickInListOrderAndConfirmsIt)
{
    Publish("a.txt", "first file\n");
    // Large enough to need many reads, and its size shows up again in the request as size=200000.
    Publish("b.bin", std::string(200000, '\x7f'));
    // A file of zero bytes must be requested, created and confirmed like the others.
    Publish("c.txt", "");

    Tick();  // holds no list yet: only loads it
    EXPECT_EQ(Journal("getFileList").size(), 1u);
    EXPECT_TRUE(Journal("getFile").empty());
    // Loading a list does not count as a transfer, so the indication has not moved.
    EXPECT_EQ(service->DownloadActivity.Value(), ActivityIndication::Initial);

    Tick();
    Tick();
    Tick();
    ASSERT_EQ(Names(Journal("getFile")), (std::vector<std::string> {"a.txt", "b.bin", "c.txt"}));
    EXPECT_EQ(Names(Journal("confirmFile")), (std::vector<std::string> {"a.txt", "b.bin", "c.txt"}));
    EXPECT_EQ(Journal("getFileList").size(), 1u) << "a tick with a fetch loads no list";
    EXPECT_EQ(Journal("getFile")[1].Get("query"), "getFile=b.bin&size=200000");
    EXPECT_EQ(ReadFileBytes(downloadFolder + "a.txt"), "first file\n");
    EXPECT_EQ(ReadFileBytes(downloadFolder + "b.bin"), std::string(200000, '\x7f'));
    EXPECT_TRUE(fs::exists(downloadFolder + "c.txt"));
    EXPECT_EQ(FolderContent(downloadFolder), (std::vector<std::string> {"a.txt", "b.bin", "c.txt"}));
    // One rise and one fall for each of the three fetches; the list request adds nothing.
    EXPECT_EQ(activity, (std::vector<int> {1, 0, 1, 0, 1, 0}));
    EXPECT_TRUE(service->TimerDownload.Enabled());

    // The script's answer to the confirmation comes after "Succes", as the file is confirmed only
    // once it is in place. The title "PHPOutput (getFile" has no closing bracket in the log and is
    // compared exactly so.
    EXPECT_EQ(Of(service->LogDown),
        (Entries {{"Incearca", "a.txt"}, {"Succes", "a.txt"}, {"PHPOutput (getFile", "Confirmed a.txt"},
            {"Incearca", "b.bin"}, {"Succes", "b.bin"}, {"PHPOutput (getFile", "Confirmed b.bin"},
            {"Incearca", "c.txt"}, {"Succes", "c.txt"}, {"PHPOutput (getFile", "Confirmed c.txt"}}));
    EXPECT_TRUE(Of(service->LogError).empty());

    Tick();  // every entry was removed: the list is loaded anew
    EXPECT_EQ(Journal("getFileList").size(), 2u);
    EXPECT_EQ(Journal("getFile").size(), 3u);
}

TEST_F(DownloadCycle, AFilePresentBeforeItWasListedIsConfirmedOnEveryPassAndNeverFetched)
{
    // The file has 4 bytes while the list says 99: a name that is present is not fetched again,
    // whatever size is listed.
    WriteFileBytes(downloadFolder + "present.txt", "mine");
    WriteControl(server.DataFolder(), "list-body",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<files>\n<file size=\"99\">present.txt</file>\n</files>\n");

    for (int i = 0; i < 4; ++i)
        Tick();

    // Load; then each pass confirms and loads again.
    EXPECT_EQ(Journal("getFileList").size(), 4u);
    EXPECT_EQ(Names(Journal("confirmFile")), (std::vector<std::string> {"present.txt", "present.txt", "present.txt"}));
    EXPECT_TRUE(Journal("getFile").empty());
    EXPECT_EQ(ReadFileBytes(downloadFolder + "present.txt"), "mine");
    // Round brackets choose the vector constructor that takes a count: three equal entries, one
    // for each of the three confirmations.
    EXPECT_EQ(Of(service->LogDown), (Entries(3, {"PHPOutput (confirmFile)", "Already confirmed present.txt"})));
    EXPECT_EQ(service->DownloadActivity.Value(), ActivityIndication::Initial) << "confirmations are no transfer";
}

// A bare "&" would start a new query parameter and a bare "#" would end the query, so the script
// would see a shortened name. Space, "#" and "&" become %20, %23 and %26, while "~", "_" and "-"
// stay as they are. Four ticks are one list and three fetches.
TEST_F(DownloadCycle, NamesAreSentPercentEncoded)
{
    Publish("a b.txt", "1");
    Publish("r&d.txt", "22");
    Publish("n#1~x_y-z.txt", "333");
    for (int i = 0; i < 4; ++i)
        Tick();

    std::vector<std::string> queries;
    for (const auto& record : Journal("getFile"))
        queries.push_back(record.Get("query"));
    EXPECT_EQ(queries, (std::vector<std::string> {"getFile=a%20b.txt&size=1", "getFile=n%231~x_y-z.txt&size=3",
                           "getFile=r%26d.txt&size=2"}));
    std::vector<std::string> confirmations;
    for (const auto& record : Journal("confirmFile"))
        confirmations.push_back(record.Get("query"));
    EXPECT_EQ(confirmations, (std::vector<std::string> {"confirmFile=a%20b.txt", "confirmFile=n%231~x_y-z.txt",
                                 "confirmFile=r%26d.txt"}));
    EXPECT_EQ(ReadFileBytes(downloadFolder + "r&d.txt"), "22");
}

// Names a list may bring that are no plain file name: they are never
// requested nor written, and the plain name after them is fetched as usual.
struct RefusedNamesCase {
    // Becomes the last part of the test's name, for which GoogleTest accepts only letters, digits
    // and underscores, and each row needs a different one.
    const char* name;
    std::vector<std::string> refused;
};

class DownloadCycleRefusedNames : public DownloadCycle, public testing::WithParamInterface<RefusedNamesCase> {};

TEST_P(DownloadCycleRefusedNames, AreNeverRequestedNorWritten)
{
    Publish("ok.txt", "fine");
    std::string list = "<?xml version=\"1.0\"?><files>";
    // The names go into the XML unescaped, so a row with "&" or "<" would break the list itself
    // instead of testing the name.
    for (const std::string& name : GetParam().refused)
        list += "<file size=\"1\">" + name + "</file>";
    WriteControl(server.DataFolder(), "list-body", list + "<file size=\"4\">ok.txt</file></files>");

    // The first tick loads the list, the second fetches and confirms ok.txt, the third loads the
    // same fixed list again and the fourth finds ok.txt present and confirms it. Hence one getFile
    // but two confirmations.
    for (int i = 0; i < 4; ++i)
        Tick();

    EXPECT_EQ(Names(Journal("getFile")), std::vector<std::string> {"ok.txt"});
    EXPECT_EQ(Names(Journal("confirmFile")), (std::vector<std::string> {"ok.txt", "ok.txt"}));
    EXPECT_EQ(FolderContent(downloadFolder), std::vector<std::string> {"ok.txt"});
    // The program folder is the parent of the download folder, where "..\x.txt" would land if its
    // backslash were taken as a separator.
    EXPECT_FALSE(fs::exists(program.Folder() + "x.txt"));
    EXPECT_FALSE(service->DownloadSuspended);
}

INSTANTIATE_TEST_SUITE_P(Rows, DownloadCycleRefusedNames,
    testing::Values(
        RefusedNamesCase {"PathsAndOurOwnPartialFiles",
            {"..\\x.txt", "C:\\x.txt", "sub/x.txt", "", "..", ".zsr-partial-0000000000000001"}},
        // The list reader refuses C0 controls (XML 1.0) and turns tabs and
        // line breaks into blanks, so DEL is the control character a list
        // can bring; the rest of the range is covered by IsPlainFileName's
        // own test.
        RefusedNamesCase {"ControlCharacters", {"delete\x7f.txt", "\x7f"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadCycle, AListAnsweredWithA404PagePausesUntilElevenWholeMinutesAfterTheRequest)
{
    WriteControl(server.DataFolder(), "list-status", "404");
    // This page is well-formed XML, so the pause does not come from a syntax error in the body.
    WriteControl(server.DataFolder(), "list-body", "<html><body><h1>404 Not Found</h1></body></html>");

    service->TimerDownloadTimer();  // at 09:00:00

    const std::string message = "Http data not available";
    EXPECT_EQ(Of(service->LogDown), (Entries {{"EROARE", " -> Suspend on exception (getFileList) : " + message}}));
    EXPECT_EQ(Of(service->LogError), (Entries {{"getFileList", message}}));
    EXPECT_TRUE(service->DownloadSuspended);
    EXPECT_FALSE(service->XMLDom.HasFileList());

    // 10 min 59.999 s after the request are ten whole minutes, and the pause lasts until more than
    // ten have passed. One millisecond later, at 09:11:00, it is eleven and the next request goes
    // out.
    clock.Set({2024, 1, 31, 9, 10, 59, 999});
    service->TimerDownloadTimer();
    EXPECT_EQ(Journal("getFileList").size(), 1u);

    // Without its control files the script answers normally again. Nothing was published, so the
    // new list has no entries, and still HasFileList is true: it tells whether a list was loaded,
    // not whether files are left in it.
    fs::remove(server.DataFolder() + "control/list-status");
    fs::remove(server.DataFolder() + "control/list-body");
    clock.Set({2024, 1, 31, 9, 11, 0, 0});
    service->TimerDownloadTimer();
    EXPECT_EQ(Journal("getFileList").size(), 2u);
    EXPECT_FALSE(service->DownloadSuspended);
    EXPECT_TRUE(service->XMLDom.HasFileList());
}

TEST_F(DownloadCycle, AListThatIsNotWellFormedIsLoggedWithTheReadersMessage)
{
    WriteControl(server.DataFolder(), "list-body", "<?xml version=\"1.0\"?><files><file size=\"1\">a</fil></files>");
    service->TimerDownloadTimer();

    // The wording belongs to the XML reader, so the test does not fix it. It takes the text behind
    // the prefix from the download log and requires the same text in the error log.
    const Entries down = Of(service->LogDown);
    const Entries errors = Of(service->LogError);
    ASSERT_EQ(down.size(), 1u);
    ASSERT_EQ(errors.size(), 1u);
    const std::string prefix = " -> Suspend on exception (getFileList) : ";
    EXPECT_EQ(down[0].first, "EROARE");
    // Has to stop the test on failure: substr below throws when the text is shorter than the
    // prefix.
    ASSERT_TRUE(down[0].second.starts_with(prefix));
    EXPECT_EQ(errors[0], (std::pair<std::string, std::string> {"getFileList", down[0].second.substr(prefix.size())}));
    // An empty message would pass the comparison above, since both logs would agree on nothing.
    EXPECT_FALSE(errors[0].second.empty());
    EXPECT_TRUE(service->DownloadSuspended);
}

TEST_F(DownloadCycle, ACutBodyLeavesNoFileAndIsFetchedAgainLater)
{
    const std::string bytes(100000, 'q');
    Publish("big.txt", bytes);
    // The control file is not removed in this test, yet the third tick receives the whole body: it
    // cuts one answer only.
    WriteControl(server.DataFolder(), "getfile-cut", "1000");

    Tick();  // list
    Tick();  // the cut fetch

    // A cut body is not treated as an exception: the attempt stands alone in the log, without
    // "Succes" or "EROARE", and the direction is not paused.
    EXPECT_EQ(Of(service->LogDown), (Entries {{"Incearca", "big.txt"}}));
    EXPECT_TRUE(Of(service->LogError).empty());
    EXPECT_FALSE(service->DownloadSuspended);
    EXPECT_TRUE(FolderContent(downloadFolder).empty()) << "neither the name nor a partial file";
    EXPECT_TRUE(Journal("confirmFile").empty());
    // The indication falls back after a failed fetch too.
    EXPECT_EQ(activity, (std::vector<int> {1, 0}));
    EXPECT_TRUE(service->TimerDownload.Enabled());

    Tick();  // the entry stayed in the list: fetched again, whole this time
    EXPECT_EQ(ReadFileBytes(downloadFolder + "big.txt"), bytes);
    EXPECT_EQ(Names(Journal("getFile")), (std::vector<std::string> {"big.txt", "big.txt"}));
    EXPECT_EQ(Names(Journal("confirmFile")), std::vector<std::string> {"big.txt"});
}

TEST_F(DownloadCycle, AMissingFileOnTheServerIsOnlyTriedAgain)
{
    // The list names a file that was never published. The first tick loads the list and the other
    // two each try the file, since a failed fetch leaves its entry in place.
    WriteControl(server.DataFolder(), "list-body", "<files><file size=\"3\">gone.txt</file></files>");
    Tick();
    Tick();
    Tick();
    EXPECT_EQ(Of(service->LogDown), (Entries {{"Incearca", "gone.txt"}, {"Incearca", "gone.txt"}}));
    EXPECT_FALSE(service->DownloadSuspended);
    EXPECT_TRUE(FolderContent(downloadFolder).empty());
}

TEST_F(DownloadCycle, AFileThatCannotBeCreatedPausesAndKeepsTheEntry)
{
    Publish("d.txt", "data");
    fs::create_directory(downloadFolder + "d.txt");  // a folder holds the name

    Tick();  // list at 09:00:00
    // Puts twenty minutes between the list request and the failure, so that the stamp checked
    // below can only be the time of the one or the other.
    clock.Set({2024, 1, 31, 9, 20, 0, 0});
    service->TimerDownloadTimer();

    const Entries down = Of(service->LogDown);
    ASSERT_EQ(down.size(), 2u);
    EXPECT_EQ(down[0], (std::pair<std::string, std::string> {"Incearca", "d.txt"}));
    const std::string prefix = " -> Suspend on exception (getFile) : ";
    EXPECT_EQ(down[1].first, "EROARE");
    ASSERT_TRUE(down[1].second.starts_with(prefix + "Cannot create file \"" + downloadFolder + "d.txt\". "))
        << down[1].second;
    // The error log carries the bare message, the download log the same message behind its prefix.
    EXPECT_EQ(Of(service->LogError), (Entries {{"getFile", down[1].second.substr(prefix.size())}}));
    EXPECT_TRUE(service->DownloadSuspended);
    // This failure leaves the stamp at the list request, so the pause counts from 09:00:00. A
    // refused size, tested further down, sets the stamp to the moment of the refusal instead.
    EXPECT_EQ(service->DownloadStamp, (LocalDateTime {2024, 1, 31, 9, 0, 0, 0}));
    EXPECT_TRUE(service->TimerDownload.Enabled());
    EXPECT_EQ(FolderContent(downloadFolder), std::vector<std::string> {"d.txt"});
    EXPECT_TRUE(Journal("confirmFile").empty());
    EXPECT_TRUE(Journal("getFile").empty()) << "found out before the request";

    // Twenty minutes after the last list request: the pause is over at once,
    // and the entry is still held.
    fs::remove(downloadFolder + "d.txt");
    clock.Set({2024, 1, 31, 9, 20, 1, 0});
    service->TimerDownloadTimer();
    EXPECT_FALSE(service->DownloadSuspended);
    EXPECT_EQ(ReadFileBytes(downloadFolder + "d.txt"), "data");
}

TEST_F(DownloadCycle, AFailedConfirmationOfAPresentFileEscapesTheTick)
{
    WriteFileBytes(downloadFolder + "here.txt", "x");
    Publish("here.txt", "x");
    Tick();  // list
    // The address changes only after the list was loaded from the real server. Nothing listens on
    // the new port, so the confirmation cannot connect.
    service->DownloadPhp = "http://127.0.0.1:" + std::to_string(test::FreeLoopbackPort()) + "/download.php";

    // Unlike a failed list or fetch, this exception is neither logged nor turned into a pause by
    // the tick; it reaches the caller, and the list stays loaded.
    EXPECT_THROW(service->TimerDownloadTimer(), std::exception);
    EXPECT_TRUE(Of(service->LogDown).empty());
    EXPECT_TRUE(Of(service->LogError).empty());
    EXPECT_FALSE(service->DownloadSuspended);
    EXPECT_TRUE(service->XMLDom.HasFileList());
}

TEST_F(DownloadCycle, LeftoversOfAnInterruptedFetchAreRemovedAtTheFirstTick)
{
    // Written after the fixture has started the service, so it is the tick that cleans up, not the
    // start. This tick only loads a list, which shows that the cleaning does not wait for a fetch.
    WriteFileBytes(downloadFolder + ".zsr-partial-00000000deadbeef", "half a file");
    WriteFileBytes(downloadFolder + "kept.txt", "whole");
    Tick();
    EXPECT_EQ(FolderContent(downloadFolder), std::vector<std::string> {"kept.txt"});
}


TEST_F(DownloadCycle, ANameTooLongForTheFileSystemIsRefusedBeforeTheRequest)
{
    // One more than the 255 bytes that common Linux file systems allow for a name. The characters
    // are harmless, so it is creating the file that fails, with the system's own text at the end
    // of the message.
    const std::string name = std::string(256, 'n');
    WriteControl(server.DataFolder(), "list-body", "<files><file size=\"1\">" + name + "</file></files>");
    Tick();
    Tick();
    const Entries down = Of(service->LogDown);
    ASSERT_EQ(down.size(), 2u);
    EXPECT_EQ(down[1], (std::pair<std::string, std::string> {"EROARE",
                           " -> Suspend on exception (getFile) : Cannot create file \"" + downloadFolder + name
                               + "\". File name too long"}));
    EXPECT_TRUE(Journal("getFile").empty());
    EXPECT_TRUE(FolderContent(downloadFolder).empty());
}

// Kept files whose size differs from the list's: each has its Error.log
// entry, the event log one entry at most an hour.
TEST_F(DownloadCycle, ASizeDifferenceIsLoggedEachTimeAndReportedAtMostOnceAnHour)
{
    std::vector<platform::EventEntry> events;
    // The service may report other events as well; only size differences are collected, so the
    // count below is not upset by them.
    service->SetEventReport([&](const platform::EventEntry& entry) {
        if (entry.Number == platform::EventNumber::SizeDiffers)
            events.push_back(entry);
    });
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        Publish(name, "abc");
    WriteControl(server.DataFolder(), "list-body",
        "<files><file size=\"5\">a.txt</file><file size=\"5\">b.txt</file><file size=\"5\">c.txt</file></files>");

    Tick();  // the list at 09:00:00
    Tick();  // a.txt at 09:00:01: the first after the start
    // 59 min 59 s after a.txt's report, so b.txt reaches Error.log but not the event log. One
    // second later the hour is exactly full, and that is enough for c.txt to be reported.
    clock.Set({2024, 1, 31, 10, 0, 0, 0});
    service->TimerDownloadTimer();  // b.txt: within the hour
    clock.Set({2024, 1, 31, 10, 0, 1, 0});
    service->TimerDownloadTimer();  // c.txt: an hour after a.txt's

    const auto text = [](const std::string& name) {
        return "Size check: \"" + name + "\" has 3 bytes, the list says 5";
    };
    EXPECT_EQ(Of(service->LogError), (Entries {{"size", text("a.txt")}, {"size", text("b.txt")}, {"size", text("c.txt")}}));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].Text, text("a.txt"));
    EXPECT_EQ(events[1].Text, text("c.txt"));
    // With the fixture's settings a difference is only noted: the files are kept and confirmed all
    // the same.
    EXPECT_EQ(Names(Journal("confirmFile")), (std::vector<std::string> {"a.txt", "b.txt", "c.txt"}));
}

// A refused size pauses ten whole minutes from the refusal, not from the list
// request; then the held entry is fetched, and refused, once more.
TEST_F(DownloadCycle, ARefusedSizePausesFromTheRefusal)
{
    // Replaces the fixture's settings, and the second ServiceStart makes the service read them.
    // With CheckSize=2 a file of the wrong size is refused, where without the key it is kept.
    WriteFileBytes(program.File("Options.ini"),
        "[Upload]\r\ndisable=1\r\n[Download]\r\nRoot=" + downloadFolder + "\r\nPhp=" + server.Url("download.php")
            + "\r\nCheckSize=2\r\n");
    service->ServiceStart();
    Publish("cut.txt", std::string(612, 'c'));
    WriteControl(server.DataFolder(), "list-body", "<files><file size=\"1000\">cut.txt</file></files>");

    service->TimerDownloadTimer();  // the list at 09:00:00
    // Five minutes after the list, so the two possible starting points give different ends:
    // 09:11:00 counted from the list, 09:16:00 counted from the refusal.
    clock.Set({2024, 1, 31, 9, 5, 0, 0});
    service->TimerDownloadTimer();  // refused at 09:05:00
    EXPECT_TRUE(service->DownloadSuspended);
    EXPECT_EQ(service->DownloadStamp, (LocalDateTime {2024, 1, 31, 9, 5, 0, 0}));
    EXPECT_EQ(service->Health.Snapshot().Download.LastFailure, (HealthFailure {FailureStep::Size}));

    // Still ten whole minutes after the refusal but fifteen after the list, so a pause counted
    // from the list would have ended by now.
    clock.Set({2024, 1, 31, 9, 15, 59, 999});
    service->TimerDownloadTimer();
    EXPECT_EQ(Journal("getFile").size(), 1u) << "still paused";
    clock.Set({2024, 1, 31, 9, 16, 0, 0});
    service->TimerDownloadTimer();
    EXPECT_EQ(Journal("getFile").size(), 2u);
    // A refused copy is neither confirmed nor left in the folder, so the script is never told that
    // the file arrived.
    EXPECT_TRUE(Journal("confirmFile").empty());
    EXPECT_TRUE(FolderContent(downloadFolder).empty());
    const std::string text = "Size check: \"cut.txt\" has 612 bytes, the list says 1000";
    // A refusal is logged under "getFile"; a difference that is merely noted has the title "size".
    EXPECT_EQ(Of(service->LogError), (Entries {{"getFile", text}, {"getFile", text}}));
}

// Someone who can write the download folder plants links under listed names:
// they count as present and are only confirmed, so nothing is written through them.
TEST_F(DownloadCycle, ALinkUnderAListedNameIsConfirmedAndNeverWrittenThrough)
{
    test::TempDir elsewhere;
    WriteFileBytes(elsewhere.File("target"), "not for the service to write");
    // The two links fail in different ways if followed: writing through the first would change an
    // existing file, through the second it would create one. The second also shows that a link
    // counts as present even when its target does not exist.
    fs::create_symlink(elsewhere.File("target"), downloadFolder + "linked.txt");
    fs::create_symlink(elsewhere.File("absent"), downloadFolder + "dangling.txt");
    Publish("linked.txt", "from the server");
    Publish("dangling.txt", "from the server");

    for (int i = 0; i < 3; ++i)
        Tick();

    EXPECT_TRUE(Journal("getFile").empty());
    EXPECT_EQ(Names(Journal("confirmFile")), (std::vector<std::string> {"dangling.txt", "linked.txt"}));
    EXPECT_EQ(ReadFileBytes(elsewhere.File("target")), "not for the service to write");
    EXPECT_FALSE(fs::exists(elsewhere.File("absent")));
    // Moving a fetched file over the name would have replaced the link without touching its
    // target, so the link itself is checked too.
    EXPECT_TRUE(fs::is_symlink(downloadFolder + "linked.txt"));
}

// A file put under the listed name while its fetch is on the way is someone
// else's: it stays, the fetched copy goes, no "Succes" is logged, the entry
// stays held and the next tick finds the name present and confirms it.
TEST_F(DownloadCycle, AFileThatAppearsUnderTheNameDuringTheFetchIsKeptAndThenConfirmed)
{
    Publish("f.txt", std::string(100000, 's'));
    Tick();  // loads the list
    // The script sends 1000 bytes and then waits until this control file is removed, which gives
    // the test a fixed moment in the middle of the fetch.
    WriteControl(server.DataFolder(), "getfile-hold", "1000");
    // Tick returns only when the fetch is over, so it needs a thread of its own. Until the join
    // this thread works on files alone and leaves the service and the clock to the other.
    std::thread fetch([this] { Tick(); });
    bool held = false;
    // Waits at most about ten seconds (1000 times 10 ms) for the partial file to reach the held
    // size.
    for (int wait = 0; wait < 1000 && !held; ++wait) {
        held = PartialFileSize(downloadFolder) == 1000;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    WriteFileBytes(downloadFolder + "f.txt", "put here meanwhile");
    // The hold is lifted and the thread joined before `held` is asserted. A failing ASSERT returns
    // from the test at once, and destroying a thread that was not joined ends the whole process.
    fs::remove(server.DataFolder() + "control/getfile-hold");
    fetch.join();
    ASSERT_TRUE(held) << "the fetch was never seen half way";

    EXPECT_EQ(ReadFileBytes(downloadFolder + "f.txt"), "put here meanwhile");
    EXPECT_EQ(FolderContent(downloadFolder), std::vector<std::string> {"f.txt"});
    EXPECT_EQ(Of(service->LogDown), (Entries {{"Incearca", "f.txt"}}));
    EXPECT_FALSE(service->DownloadSuspended);
    EXPECT_TRUE(Journal("confirmFile").empty());

    Tick();
    EXPECT_EQ(Names(Journal("confirmFile")), std::vector<std::string> {"f.txt"});
    EXPECT_EQ(Journal("getFile").size(), 1u) << "the name is present: not fetched again";
    EXPECT_EQ(ReadFileBytes(downloadFolder + "f.txt"), "put here meanwhile");
}

}  // namespace
}  // namespace zsr
