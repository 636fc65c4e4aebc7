// The service program takes the environment's locale: the same program under
// two locales writes the time of its log records in each locale's own date
// and time formats.
#include <gtest/gtest.h>

#include <regex>

#include "tests/integration/service/ServiceFixture.h"
#include "tests/support/ScriptedServer.h"

namespace zsr::test {
namespace {

struct LocaleCase {
    const char* locale;
    const char* timePattern;  // the whole time text of a record
};

TEST(ServiceLocale, LogTimesFollowTheEnvironmentsLocale)
{
    const LocaleCase cases[] = {
        {"en_US.UTF-8", R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d [AP]M)"},
        {"de_DE.UTF-8", R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d)"},
    };
    for (const LocaleCase& row : cases) {
        SCOPED_TRACE(row.locale);
        ServiceFolders folders;
        // An upload to a port where nothing listens: records at once, and a pause.
        folders.WriteOptions("[Upload]\r\nRoot=" + folders.upload.Folder() + "\r\nPhp=http://127.0.0.1:"
            + std::to_string(ClosedLoopbackPort()) + "/upload.php\r\n[Download]\r\ndisable=1\r\n");
        WriteFileBytes(folders.upload.File("report.txt"), "report");
        folders.service.Start({{"LC_ALL", row.locale}, {"LANG", row.locale}});
        const bool logged = WaitUntil([&] { return !ReadLogRecords(folders.Log("Upload.log")).empty(); }, 15'000);
        EXPECT_EQ(folders.service.Stop(), 0);
        ASSERT_TRUE(logged) << folders.service.ErrorOutput();
        for (const LogRecord& record : ReadLogRecords(folders.Log("Upload.log")))
            EXPECT_TRUE(std::regex_match(record.Time, std::regex(row.timePattern))) << record.Time;
    }
}

}  // namespace
}  // namespace zsr::test
