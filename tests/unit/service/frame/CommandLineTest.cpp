// The service program's command line: which arguments are switches.
#include "service/frame/CommandLine.h"

#include <gtest/gtest.h>

namespace zsr {
namespace {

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
        EXPECT_EQ(parsed.Install, row.install);
        EXPECT_EQ(parsed.Uninstall, row.uninstall);
        EXPECT_EQ(parsed.Silent, row.silent);
    }
}

}  // namespace
}  // namespace zsr
