// The service program's event-log sources under Wine: what /install registers
// for them, the message table in the program that Event Viewer reads an
// entry's text from, and a numbered entry as the service writes it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/event_log.h"
#include "platform/paths.h"
#include "tests/windows/service/ServiceProgramFixture.h"

namespace zsr::test {
namespace {

const std::string kSourcesKey = "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\";

struct RegistryValue {
    DWORD type = REG_NONE;
    std::string bytes;
    bool operator==(const RegistryValue&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RegistryValue& value)
{
    return out << "type " << value.type << ", " << value.bytes.size() << " bytes \"" << value.bytes << "\"";
}

// A value of a source's key as stored; type REG_NONE when it is missing.
RegistryValue SourceValue(const std::string& source, const char* name)
{
    RegistryValue value;
    DWORD size = 0;
    const std::string key = kSourcesKey + source;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, key.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, &value.type, nullptr, &size)
        != ERROR_SUCCESS)
        return {};
    value.bytes.resize(size);
    RegGetValueA(HKEY_LOCAL_MACHINE, key.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, &value.type, value.bytes.data(), &size);
    value.bytes.resize(size);
    return value;
}

RegistryValue Text(const std::string& text, DWORD type) { return {type, text + '\0'}; }
RegistryValue Number(DWORD number) { return {REG_DWORD, std::string(reinterpret_cast<const char*>(&number), sizeof number)}; }

void RemoveSource(const std::string& source) { RegDeleteKeyA(HKEY_LOCAL_MACHINE, (kSourcesKey + source).c_str()); }

class EventLogSourcesTest : public ServiceProgramTest {
protected:
    // Whatever an earlier test registered goes, so what is read back is this
    // test's; and this test's go too, as their program is a temporary copy.
    void SetUp() override
    {
        ServiceProgramTest::SetUp();
        for (const char* source : kSources)
            RemoveSource(source);
    }
    void TearDown() override
    {
        ServiceProgramTest::TearDown();
        for (const char* source : kSources)
            RemoveSource(source);
    }

    static constexpr const char* kSources[] = {"ZSRService", "ZOFASentrelService.exe"};
};

TEST_F(EventLogSourcesTest, InstallRegistersBothSourcesWithTheProgramAsMessageFileAndUninstallLeavesThem)
{
    for (const char* source : kSources)
        ASSERT_EQ(SourceValue(source, "EventMessageFile"), RegistryValue {}) << source;

    ASSERT_EQ(RunProgram(m_program, "/install /silent"), 0u);
    for (const char* source : kSources) {
        EXPECT_EQ(SourceValue(source, "EventMessageFile"), Text(m_program, REG_EXPAND_SZ)) << source;
        EXPECT_EQ(SourceValue(source, "TypesSupported"), Number(7)) << source << ": error, warning, information";
    }

    ASSERT_EQ(RunProgram(m_program, "/uninstall /silent"), 0u);
    for (const char* source : kSources) {
        EXPECT_EQ(SourceValue(source, "EventMessageFile"), Text(m_program, REG_EXPAND_SZ))
            << source << ": the program stays in its folder";
        EXPECT_EQ(SourceValue(source, "TypesSupported"), Number(7)) << source;
    }
}

// Event Viewer shows an entry through FormatMessage on the registered
// program, with the entry's strings as the inserts: every number the service
// writes has a message there, under the number itself (no severity or
// facility bits), and it is the entry's own text, as it stands.
TEST_F(ServiceProgramTest, EveryNumberResolvesInTheProgramsMessageTableToTheEntrysTextAlone)
{
    HMODULE program = LoadLibraryExA(m_program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(program, nullptr) << GetLastError();
    const std::string text = "Download paused: HTTP/1.1 500 Internal Server Error\r\n100% of %2 left";
    for (const platform::EventDescription& description : platform::kEventDescriptions) {
        const auto number = static_cast<DWORD>(description.Number);
        DWORD_PTR inserts[] = {reinterpret_cast<DWORD_PTR>(text.c_str())};
        char* shown = nullptr;
        const DWORD length = FormatMessageA(
            FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY | FORMAT_MESSAGE_ALLOCATE_BUFFER, program,
            number, 0, reinterpret_cast<char*>(&shown), 0, reinterpret_cast<va_list*>(inserts));
        EXPECT_NE(length, 0u) << number << ": error " << GetLastError();
        EXPECT_EQ(std::string(shown ? shown : "", length), text) << number;
        LocalFree(shown);
    }
    FreeLibrary(program);
}

// Wine keeps no event log to read back, but its debug channels trace each
// call: the source (RegisterEventSource) and the type, category and number
// (ReportEvent's arguments, hexadecimal) on "fixme:advapi", and the text on
// the eventlog channel of the entry's type (err, warn, trace). They go to the
// standard error of the Wine session, which with-wine-stderr.sh catches; a
// line begins with the number of the thread that wrote it.
TEST(NumberedEntryUnderWine, ReachesTheEventLogUnderZSRServiceWithItsTypeNumberAndText)
{
    const char* traceFile = std::getenv("ZSR_TEST_WINE_STDERR");
    ASSERT_NE(traceFile, nullptr) << "run through with-wine-stderr.sh";
    const std::string reporter = platform::RunningProgramFolder() + "zsr_report_event.exe";
    const struct {
        const char* label;
        platform::EventNumber number;
        const char* direction;
        std::string text;
        const char* typeAndNumber;  // ReportEvent's type, category and event id
        std::string textLine;
    } rows[] = {
        {"a warning", platform::EventNumber::DownloadPaused, "download", "Download paused: HTTP 500 (a)",
            ",0x0002,0x0000,0x000003eb,", ":warn:eventlog:ReportEventW L\"Download paused: HTTP 500 (a)\""},
        {"a notice, its text of two lines", platform::EventNumber::UploadWorking, "upload",
            "Upload working again (b)\r\nsecond line", ",0x0004,0x0000,0x000003ea,",
            ":trace:eventlog:ReportEventW L\"Upload working again (b)\\r\\nsecond line\""},
        {"the last number", platform::EventNumber::ArchiveRetention, "upload", "Archive kept 30 days (c)",
            ",0x0004,0x0000,0x000003f5,", ":trace:eventlog:ReportEventW L\"Archive kept 30 days (c)\""},
        {"an error entry, number 0", platform::EventNumber::Text, "", "List index out of bounds (d)",
            ",0x0001,0x0000,0x00000000,", ":err:eventlog:ReportEventW L\"List index out of bounds (d)\""},
    };
    const std::string ownDebug = FromEnvironment("WINEDEBUG");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        SetEnvironmentVariableA("ZSR_TEST_EVENT_TEXT", row.text.c_str());
        SetEnvironmentVariableA("WINEDEBUG", "fixme+advapi,warn+eventlog,trace+eventlog");
        HANDLE process = Launch(reporter, std::to_string(static_cast<uint32_t>(row.number)) + " " + row.direction);
        SetEnvironmentVariableA("WINEDEBUG", ownDebug.empty() ? nullptr : ownDebug.c_str());
        ASSERT_NE(process, nullptr);
        ASSERT_EQ(WaitForExit(process), 0u);

        const std::string trace = ReadFileBytes(traceFile);
        const std::string textLine = TracedLine(trace, row.textLine);
        ASSERT_NE(textLine, "") << trace;
        // The entry's other lines come from the same thread, just before.
        const std::string thread = textLine.substr(0, textLine.find(':') + 1);
        const size_t textAt = trace.find(textLine);
        const size_t sourceAt = trace.rfind(thread + "fixme:advapi:RegisterEventSourceA ((null),\"ZSRService\")", textAt);
        EXPECT_NE(sourceAt, std::string::npos) << trace;
        const std::string report = TracedLine(trace, thread + "fixme:advapi:ReportEventA (", sourceAt);
        EXPECT_NE(report.find(std::string(row.typeAndNumber) + "0000000000000000,0x0001,"), std::string::npos)
            << report;
    }
}

}  // namespace
}  // namespace zsr::test
