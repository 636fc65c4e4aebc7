// The size-check table: a fetched file whose length the list states exactly,
// too short, too long or not as a byte count, and a body that ends at the
// server's close short of the listed size, each under CheckSize 0, 1 and 2.
// Each case runs the service's download tick against a peer (the demo
// download script, whose list comes from its list-body control, or a raw
// scripted server), and reads what was confirmed from the peer's side. The
// download test programs of both systems run it. Header only: the programs
// link the service themselves.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/settings/Settings.h"
#include "common/time/Clock.h"
#include "platform/event_loop.h"
#include "service/host/ZSRService.h"
#include "tests/support/DemoJournal.h"
#include "tests/support/LogRecords.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TempDir.h"

namespace zsr::test {

struct SizeCheckCase {
    std::string name;
    std::string listedSize;  // the size text the list gives
    size_t bytes;            // what the server sends
    std::string difference;  // the size check's text; empty when the sizes agree or are not compared
};

inline std::vector<SizeCheckCase> SizeCheckCases()
{
    return {
        {"Exact", "1000", 1000, ""},
        {"Shorter", "1000", 612, "Size check: \"report.txt\" has 612 bytes, the list says 1000"},
        {"Longer", "612", 1000, "Size check: \"report.txt\" has 1000 bytes, the list says 612"},
        {"ShorterWithBlanks", " 1000\t", 612, "Size check: \"report.txt\" has 612 bytes, the list says 1000"},
        {"NotAByteCount", "1 KB", 612, ""},
        {"PastSixtyFourBits", "18446744073709551616", 612, ""},
    };
}

// What one fetch tick left behind, on both sides.
struct SizeCheckOutcome {
    bool kept = false;       // the file stands under its name, with the bytes sent
    bool confirmed = false;  // the peer was asked to confirm it
    std::vector<LogRecord> download;
    std::vector<LogRecord> errors;
    std::vector<std::string> sizeEvents;  // event 1010's texts
    bool paused = false;
    bool pausedFromTheFailure = false;  // the pause counts from the refused fetch
};

inline void PrintTo(const SizeCheckOutcome& outcome, std::ostream* out)
{
    *out << "kept " << outcome.kept << ", confirmed " << outcome.confirmed << ", paused " << outcome.paused
         << (outcome.pausedFromTheFailure ? " from the failure" : "") << ", download log {";
    for (const LogRecord& record : outcome.download)
        *out << record << " ";
    *out << "}, errors {";
    for (const LogRecord& record : outcome.errors)
        *out << record << " ";
    *out << "}, size events " << outcome.sizeEvents.size();
}

inline bool operator==(const SizeCheckOutcome& a, const SizeCheckOutcome& b)
{
    return a.kept == b.kept && a.confirmed == b.confirmed && a.download == b.download && a.errors == b.errors
        && a.sizeEvents == b.sizeEvents && a.paused == b.paused && a.pausedFromTheFailure == b.pausedFromTheFailure;
}

// What a case must leave under `check`: the listed name is "report.txt", its
// confirmation answered "Confirmed report.txt"; `difference` is the size
// check's text, empty when there is none.
inline SizeCheckOutcome ExpectedOutcome(const std::string& difference, SizeCheck check)
{
    SizeCheckOutcome outcome;
    if (!difference.empty() && check == SizeCheck::Refuse) {
        outcome.download =
            Records({{"Incearca", "report.txt"}, {"EROARE", " -> Suspend on exception (getFile) : " + difference}});
        outcome.errors = Records({{"getFile", difference}});
        outcome.paused = true;
        outcome.pausedFromTheFailure = true;
        return outcome;
    }
    outcome.kept = true;
    outcome.confirmed = true;
    outcome.download = Records(
        {{"Incearca", "report.txt"}, {"Succes", "report.txt"}, {"PHPOutput (getFile", "Confirmed report.txt"}});
    if (!difference.empty() && check == SizeCheck::Warn) {
        outcome.errors = Records({{"size", difference}});
        outcome.sizeEvents = {difference};
    }
    return outcome;
}

// The bytes a case's file holds.
inline std::string SizeCheckBytes(size_t bytes)
{
    std::string content(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i)
        content[i] = static_cast<char>('a' + i % 26);
    return content;
}

// A service in a program folder of its own with only the download direction
// on, against `script` (the download script's address), with `check`; two
// ticks a second apart from 09:00:00: the list, then the fetch. `confirmed`
// reads from the peer whether the file was confirmed.
inline SizeCheckOutcome RunSizeCheckTicks(const std::string& script, SizeCheck check, size_t bytes,
    const std::function<bool()>& confirmed)
{
    TempDir program;
    const std::string download = program.Folder() + "down" + std::string(1, std::filesystem::path::preferred_separator);
    std::filesystem::create_directories(download);
    WriteFileBytes(program.File("Options.ini"),
        "[Upload]\r\ndisable=1\r\n[Download]\r\nRoot=" + download + "\r\nPhp=" + script
            + "\r\nCheckSize=" + std::to_string(static_cast<int>(check)) + "\r\n");
    ManualClock clock({2024, 1, 31, 9, 0, 0, 0});
    platform::EventLoop loop;
    TZSRService service(loop, program.Folder(), clock);
    SizeCheckOutcome outcome;
    service.SetEventReport([&](const platform::EventEntry& entry) {
        if (entry.Number == platform::EventNumber::SizeDiffers) {
            EXPECT_EQ(entry.Direction, "download");
            outcome.sizeEvents.push_back(entry.Text);
        }
    });
    service.ServiceStart();
    service.TimerDownloadTimer();  // the list
    clock.AdvanceMilliseconds(1000);
    service.TimerDownloadTimer();  // the fetch

    outcome.kept = std::filesystem::exists(download + "report.txt") && ReadFileBytes(download + "report.txt") == SizeCheckBytes(bytes);
    outcome.confirmed = confirmed();
    outcome.download = ReadLogRecords(program.File("Download.log"));
    outcome.errors = ReadLogRecords(program.File("Error.log"));
    outcome.paused = service.DownloadSuspended;
    outcome.pausedFromTheFailure = service.DownloadSuspended && service.DownloadStamp == clock.Now();
    const auto left = RegularFileNames(download);
    EXPECT_TRUE(left.empty() || left == std::vector<std::string> {"report.txt"}) << "no temporary file stays";
    return outcome;
}

// Every case of the table against the demo download script at `script`,
// whose data folder is `data` (emptied before each case).
inline void RunSizeCheckTable(const std::string& script, const std::string& data)
{
    for (const SizeCheckCase& row : SizeCheckCases()) {
        for (const SizeCheck check : {SizeCheck::None, SizeCheck::Warn, SizeCheck::Refuse}) {
            SCOPED_TRACE(row.name + " under CheckSize=" + std::to_string(static_cast<int>(check)));
            std::error_code ignored;
            for (const auto& entry : std::filesystem::directory_iterator(data, ignored))
                std::filesystem::remove_all(entry.path(), ignored);
            std::filesystem::create_directories(data + "outbox");
            WriteFileBytes(data + "outbox/report.txt", SizeCheckBytes(row.bytes));
            WriteControl(data, "list-body",
                "<?xml version=\"1.0\"?><files><file size=\"" + row.listedSize + "\">report.txt</file></files>");
            const SizeCheckOutcome outcome = RunSizeCheckTicks(script, check, row.bytes, [&] {
                return JournalOf(data, "confirmFile").size() == 1 && std::filesystem::exists(data + "delivered/report.txt");
            });
            EXPECT_EQ(outcome, ExpectedOutcome(row.difference, check));
        }
    }
}

// A body without a length, cut short by the server's close, under each
// CheckSize: a raw server answers the list, then the fetch with 612 of the
// 1000 listed bytes and a close, then the confirmation if one comes.
inline void RunCutBodyTable()
{
    for (const SizeCheck check : {SizeCheck::None, SizeCheck::Warn, SizeCheck::Refuse}) {
        SCOPED_TRACE("CheckSize=" + std::to_string(static_cast<int>(check)));
        ScriptedServer server;
        server.Add(ScriptedAnswer {
            "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n<files><file size=\"1000\">report.txt</file></files>", {}, true});
        server.Add(ScriptedAnswer {
            "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n" + SizeCheckBytes(612), {}, true});
        server.Add(ScriptedAnswer {"HTTP/1.0 200 OK\r\nContent-Length: 20\r\n\r\nConfirmed report.txt", {}, true});
        const SizeCheckOutcome outcome = RunSizeCheckTicks(server.Url("/download.php"), check, 612, [&] {
            size_t confirmations = 0;
            for (const RecordedRequest& request : server.Requests())
                confirmations += request.bytes.rfind("GET /download.php?confirmFile=report.txt ", 0) == 0;
            return confirmations == 1;
        });
        EXPECT_EQ(outcome, ExpectedOutcome("Size check: \"report.txt\" has 612 bytes, the list says 1000", check));
        const auto requests = server.Requests();
        ASSERT_GE(requests.size(), 2u);
        EXPECT_EQ(requests[1].bytes.substr(0, requests[1].bytes.find("\r\n")),
            "GET /download.php?getFile=report.txt&size=1000 HTTP/1.1");
    }
}

}  // namespace zsr::test
