// /set CONFIGFILE=<file> after a test has set the prepared file's rights:
// either taken (the settings become the prepared ones) or refused with why,
// the settings as they were. Shared by the Linux and the Windows tests of
// who may change a prepared file.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "config/SetCommand.h"
#include "tests/support/TempDir.h"

namespace zsr::config::test {

inline constexpr char kSettingsBefore[] = "[Upload]\r\nidHeadquarters=1\r\n";
inline constexpr char kPreparedSettings[] = "[Upload]\r\nidHeadquarters=2\r\n";

// `why`: what follows "may change it: " in the refusal; empty when the file
// must be taken.
inline void ExpectPreparedFileVerdict(const std::string& settings, const std::string& file, const std::string& why)
{
    std::istringstream input;
    std::string output;
    const int exitCode =
        RunSetCommand({"CONFIGFILE=" + file}, {settings, input, [&output](const std::string& text) { output += text; }});
    if (why.empty()) {
        EXPECT_EQ(exitCode, kSetWritten) << output;
        EXPECT_EQ(zsr::test::ReadFileBytes(settings), kPreparedSettings);
    } else {
        EXPECT_EQ(exitCode, kSetRefused);
        EXPECT_EQ(output, "CONFIGFILE: users other than the administrators may change it: " + why + "\nNothing was written.\n");
        EXPECT_EQ(zsr::test::ReadFileBytes(settings), kSettingsBefore);
    }
}

}  // namespace zsr::config::test
