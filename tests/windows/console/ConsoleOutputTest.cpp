// WriteToConsole from a program without a console of its own (GUI
// subsystem, as the service program is): to the standard output its starter
// gives, a pipe or a file, as monitoring agents and scripts give one; else to
// the console of the program that started it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/paths.h"
#include "tests/support/TempDir.h"
#include "tests/windows/service/ServiceProgramFixture.h"

namespace zsr::test {
namespace {

std::string Writer() { return platform::RunningProgramFolder() + "zsr_console_writer.exe"; }

// Runs the writer with `arguments`, with `output` as its standard output
// where given (and inherited), else with none; its exit code.
DWORD RunWriter(const std::string& arguments, HANDLE output) { return WaitForExit(Launch(Writer(), arguments, output)); }

TEST(ConsoleOutput, ReachesAPipeGivenAsStandardOutput)
{
    const struct {
        const char* label;
        std::string arguments;
        std::string expected;
    } rows[] = {
        {"status lines", "\"OK: both directions work\\nUpload: OK, last post 12:03:10, 0 waiting\\n\"",
            "OK: both directions work\nUpload: OK, last post 12:03:10, 0 waiting\n"},
        // More than a pipe's buffer holds: the writer goes on after partial writes.
        {"a long text", "0123456789 10000", [] {
             std::string text;
             for (int i = 0; i < 10000; ++i)
                 text += "0123456789";
             return text;
         }()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const ProgramOutput run = RunReadingOutput(Writer(), row.arguments);
        EXPECT_EQ(run.code, 0u);
        EXPECT_EQ(run.output.size(), row.expected.size());
        EXPECT_EQ(run.output, row.expected);
    }
}

TEST(ConsoleOutput, ReachesAFileGivenAsStandardOutput)
{
    TempDir folder;
    const std::string path = folder.File("status.txt");
    SECURITY_ATTRIBUTES inherited {sizeof inherited, nullptr, TRUE};
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(RunWriter("\"CRITICAL: the service is not running\\n\"", file), 0u);
    CloseHandle(file);
    EXPECT_EQ(ReadFileBytes(path), "CRITICAL: the service is not running\n");
}

// Started without a standard output by a program with a console (a command
// at a prompt), the writer attaches to that console for the write. Wine makes
// a console of its own for this test, shown on the session's display, whose
// screen can be read back.
TEST(ConsoleOutput, WithoutStandardOutputReachesTheConsoleOfItsStarter)
{
    FreeConsole();
    ASSERT_TRUE(AllocConsole()) << GetLastError() << ": Wine makes a console with a display (DISPLAY)";
    EXPECT_EQ(RunWriter("\"WARNING: Download paused\"", nullptr), 0u);
    HANDLE screen = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        OPEN_EXISTING, 0, nullptr);
    char row[81] {};
    DWORD read = 0;
    EXPECT_TRUE(ReadConsoleOutputCharacterA(screen, row, 80, {0, 0}, &read)) << GetLastError();
    CloseHandle(screen);
    FreeConsole();
    EXPECT_EQ(std::string(row, read).substr(0, 25), "WARNING: Download paused ") << "the first row of the screen";

    // With no console to attach to either, the text goes nowhere, and the
    // writer still ends at once.
    EXPECT_EQ(RunWriter("nowhere", nullptr), 0u);
}

}  // namespace
}  // namespace zsr::test
