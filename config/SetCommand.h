// "ZOFASentrelConfig /set NAME=VALUE ...": settings written without a
// window, by administrators, scripts and the installers. Only the keys of the
// names given change, through the writer the window's Apply uses; every name
// and value is checked before anything is written. It neither takes nor
// checks the window's single-instance lock: a window open meanwhile writes
// what it shows at its next Apply.
#pragma once

#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace zsr::config {

// How /set ends.
enum SetExitCode : int {
    kSetWritten = 0,
    kSetRefused = 1,     // a name or value refused; nothing written
    kSetNotWritten = 2,  // no right to change the settings, or they cannot be written
};

struct SetCommandParts {
    // The settings file written.
    std::string settingsPath;
    // Where a password given as "-" is read from: one line each, in the
    // order of the names.
    std::istream& passwords;
    // What the command tells its caller, line by line.
    std::function<void(const std::string&)> write;
};

// Whether a program's first argument asks for /set (in any letter case).
bool IsSetCommand(std::string_view firstArgument);

// Runs /set with the arguments after "/set".
int RunSetCommand(const std::vector<std::string>& arguments, const SetCommandParts& parts);

// The refusals of the names and values alone ("NAME: why" each, as /set
// prints them), without reading a prepared file or standard input: what an
// installer checks before it changes anything.
std::vector<std::string> RefusedNamesAndValues(const std::vector<std::string>& arguments);

}  // namespace zsr::config
