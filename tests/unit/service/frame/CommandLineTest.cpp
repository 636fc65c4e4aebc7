// The service program's command line: which arguments are switches.
#include "service/frame/CommandLine.h"

#include <gtest/gtest.h>

namespace zsr {
namespace {

// Runs argument lists through ParseCommandLine in two tables and compares the returned flags and
// values with the ones written in the row. The first table covers the switches that stand alone,
// the second the status switch and the two ages that take their value from the argument after
// them. A row shares nothing with the next, since its arguments are parsed afresh. The rule text
// goes into the failure trace, so it has to say which case broke.
struct Row {
    const char* rule;
    std::vector<std::string> arguments;
    bool install;
    bool uninstall;
    bool silent;
};

TEST(CommandLine, ASwitchIsSlashOrDashAndAWordInAnyLetterCase)
{
    const Row rows[] = {
        {"no arguments: run as the service", {}, false, false, false},
        {"slash, upper case", {"/INSTALL"}, true, false, false},
        {"dash, lower case", {"-install"}, true, false, false},
        {"slash, mixed case", {"/Install"}, true, false, false},
        {"uninstall", {"/uninstall"}, false, true, false},
        {"dash uninstall in mixed case", {"-UnInstall"}, false, true, false},
        {"silent with install", {"/install", "/silent"}, true, false, true},
        {"silent alone is only recorded", {"-SILENT"}, false, false, true},
        {"both given: both recorded, the command decides", {"/uninstall", "/install"}, true, true, false},
        {"no prefix is no switch", {"install"}, false, false, false},
        {"a doubled prefix is no switch", {"--install"}, false, false, false},
        {"the rest must equal the word, not begin with it", {"/installer"}, false, false, false},
        {"trailing blanks are ignored", {"/install "}, true, false, false},
        {"trailing blanks after uninstall", {"-uninstall  "}, false, true, false},
        {"a leading blank is no switch", {" /install"}, false, false, false},
        {"a lone prefix is no switch", {"/"}, false, false, false},
        {"other arguments are passed over", {"/foo", "bar", "-silent", "/install"}, true, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rule);
        const CommandLine parsed = ParseCommandLine(row.arguments);
        // The three flags are compared in every row, so a row about one switch also shows that it
        // sets no other: {"/install", "/silent"} must give true, false, true.
        EXPECT_EQ(parsed.Install, row.install);
        EXPECT_EQ(parsed.Uninstall, row.uninstall);
        EXPECT_EQ(parsed.Silent, row.silent);
    }
}

// /status, and the ages each with its value in the argument after it.
TEST(CommandLine, StatusAndTheAgesWithTheirValues)
{
    using Value = std::optional<std::string>;
    // An optional keeps two outcomes apart: {} means the age was not given, "" that it was given
    // without a value. {"/status", "/crit-age"} expects the first for warnAge and the second for
    // critAge.
    const struct {
        const char* rule;
        std::vector<std::string> arguments;
        bool status;
        Value warnAge;
        Value critAge;
        bool install;
    } rows[] = {
        {"status alone", {"/status"}, true, {}, {}, false},
        {"dash, any letter case", {"-STATUS"}, true, {}, {}, false},
        {"both ages", {"/status", "/warn-age", "45", "-Crit-Age", "90"}, true, "45", "90", false},
        {"a value is taken as it stands", {"/warn-age", " x "}, false, " x ", {}, false},
        {"the age as the last argument has an empty value", {"/status", "/crit-age"}, true, {}, "", false},
        {"a value that looks like a switch is the value", {"/warn-age", "/status"}, false, "/status", {}, false},
        {"install given with status is recorded beside it", {"/status", "/install"}, true, {}, {}, true},
        {"no prefix is no switch", {"status", "warn-age", "5"}, false, {}, {}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rule);
        const CommandLine parsed = ParseCommandLine(row.arguments);
        // Status also shows whether an age used up its value: in {"/warn-age", "/status"} the
        // second argument belongs to the age, so Status must stay false.
        EXPECT_EQ(parsed.Status, row.status);
        EXPECT_EQ(parsed.WarnAge, row.warnAge);
        EXPECT_EQ(parsed.CritAge, row.critAge);
        EXPECT_EQ(parsed.Install, row.install);
    }
}

}  // namespace
}  // namespace zsr
