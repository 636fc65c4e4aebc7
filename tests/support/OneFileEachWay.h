// One file each way by the service's own ticks against the demo scripts:
// an upload tick posts a file, then two download ticks load the list and
// fetch and confirm a file. The road tests of both systems run it against
// scripts served at an address of their choice (IPv6 among them). Header
// only: the programs link the service themselves.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/time/Clock.h"
#include "platform/event_loop.h"
#include "service/host/ZSRService.h"
#include "tests/support/DemoJournal.h"
#include "tests/support/LogRecords.h"
#include "tests/support/TempDir.h"

namespace zsr::test {

// `scripts` is the address the two scripts lie under, ending in "/"; `data`
// their data folder.
inline void RunOneFileEachWay(const std::string& scripts, const std::string& data)
{
    const std::string separator(1, std::filesystem::path::preferred_separator);
    TempDir program;
    const std::string upload = program.Folder() + "up" + separator;
    const std::string download = program.Folder() + "down" + separator;
    std::filesystem::create_directories(upload);
    std::filesystem::create_directories(download);
    std::filesystem::create_directories(data + "outbox");
    WriteFileBytes(program.File("Options.ini"),
        "[Upload]\r\nRoot=" + upload + "\r\nPhp=" + scripts + "upload.php\r\nidHeadquarters=7\r\n[Download]\r\nRoot="
            + download + "\r\nPhp=" + scripts + "download.php\r\n");
    const std::string posted = "posted over the road\r\n";
    const std::string fetched(70'000, 'f');
    WriteFileBytes(upload + "report.txt", posted);
    WriteFileBytes(data + "outbox/fetched.bin", fetched);

    ManualClock clock({2024, 1, 31, 9, 0, 0, 0});
    platform::EventLoop loop;
    TZSRService service(loop, program.Folder(), clock);
    service.ServiceStart();
    service.TimerUploadTimer();
    service.TimerDownloadTimer();  // the list
    clock.AdvanceMilliseconds(1000);
    service.TimerDownloadTimer();  // the fetch and its confirmation

    EXPECT_EQ(ReadFileBytes(data + "received/report.txt"), posted);
    EXPECT_EQ(ReadFileBytes(download + "fetched.bin"), fetched);
    EXPECT_TRUE(std::filesystem::exists(data + "delivered/fetched.bin")) << "confirmed";
    EXPECT_EQ(ReadLogRecords(program.File("Upload.log")),
        Records({{"Incearca", "report.txt"}, {"Succes", "report.txt"},
            {"PHP Output", "Received report.txt (" + std::to_string(posted.size()) + " bytes) for 7"}}));
    EXPECT_EQ(ReadLogRecords(program.File("Download.log")),
        Records({{"Incearca", "fetched.bin"}, {"Succes", "fetched.bin"}, {"PHPOutput (getFile", "Confirmed fetched.bin"}}));
    EXPECT_TRUE(ReadLogRecords(program.File("Error.log")).empty());
    EXPECT_EQ(JournalOf(data, "getFileList").size(), 1u);
}

}  // namespace zsr::test
