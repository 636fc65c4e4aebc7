// What the tests of ZOFASentrelService.exe under Wine's Service Control Manager
// share: a copy of the program in a folder of the test's own (so its settings,
// logs and state stay there), and the manager's calls to drive "ZSRService".
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/TempDir.h"

namespace zsr::test {

// The environment variable's value, empty when it is not set.
std::string FromEnvironment(const char* name);

// Polls `condition` every 50 ms, `tries` times.
bool Eventually(const std::function<bool()>& condition, int tries = 200);

// Starts `program` with `arguments` and returns its process handle; the
// caller waits. With `errorOutput`, the program's standard error (and Wine's
// debug channels with it) goes there.
HANDLE Launch(const std::string& program, const std::string& arguments, HANDLE errorOutput = nullptr);
// Waits up to a minute; the exit code, or STILL_ACTIVE.
DWORD WaitForExit(HANDLE process);
DWORD RunProgram(const std::string& program, const std::string& arguments);

// What a program wrote to its standard output and error, a pipe read to the
// end, and its exit code: STILL_ACTIVE when it did not start or did not end.
struct ProgramOutput {
    DWORD code = STILL_ACTIVE;
    std::string output;
};
ProgramOutput RunReadingOutput(const std::string& program, const std::string& arguments);

// "ZSRService"'s current state, 0 when it is not registered.
DWORD StateInManager();
// The process the manager names for "ZSRService", 0 when none.
DWORD ProcessInManager();
bool StartTheService();
bool SendControl(DWORD code);

// Whether a service process holds the guard of `folder` (administrators may
// look: the guard is open without sharing, so an open of it fails).
bool GuardHeld(const std::string& folder);

// Removes what the demo scripts keep in `dataFolder` (as Wine shows it), so
// the next test of the same server starts from nothing.
void ClearDemoData(const std::string& dataFolder);

// The box a program shows: its text from the static control 0xFFFF.
std::string BoxText(const char* caption, HWND& box);

// The line of `trace` that holds `part`, whole; empty if none.
std::string TracedLine(const std::string& trace, const std::string& part, size_t from = 0);

class ServiceProgramTest : public ::testing::Test {
protected:
    // Copies the program; both directions off, so it runs and does nothing.
    void SetUp() override;
    // A service left by a failed test is stopped and removed.
    void TearDown() override;

    // /install, then a start that the manager reports running.
    void InstallAndStart();

    TempDir m_folder;
    std::string m_program;
};

}  // namespace zsr::test
