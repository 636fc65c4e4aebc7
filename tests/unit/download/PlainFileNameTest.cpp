// Which listed names the download cycle turns into local paths.
#include <string>

#include <gtest/gtest.h>

#include "service/download/FetchToFile.h"
#include "service/download/PlainFileName.h"

namespace zsr {
namespace {

// Pins two name filters with fixed inputs: one accepts a name only if it cannot lead out of the
// folder, the other matches names by the prefix of partial fetches.
TEST(IsPlainFileName, AcceptsOnlyNamesThatStayInTheFolder)
{
    // A leading dot alone does not disqualify: "..x" passes while ".." fails. Either slash or a
    // colon fails wherever it stands.
    const struct {
        std::string name;
        bool plain;
    } rows[] = {
        {"report.txt", true},
        {"a b&c#d.txt", true},
        {"..x", true},
        {".profile", true},
        {"", false},
        {".", false},
        {"..", false},
        {"..\\x.txt", false},
        {"C:\\x.txt", false},
        {"sub\\x.txt", false},
        {"sub/x.txt", false},
        {"/etc/passwd", false},
        {"c:x.txt", false},
        {"name:stream", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IsPlainFileName(row.name), row.plain);
    }
}

TEST(IsFetchTemporaryName, RecognisesOnlyTheReservedPrefix)
{
    EXPECT_TRUE(IsFetchTemporaryName(".zsr-partial-0123456789abcdef"));
    // The bare prefix already counts; below, a missing dot or a later position does not.
    EXPECT_TRUE(IsFetchTemporaryName(".zsr-partial-"));
    EXPECT_FALSE(IsFetchTemporaryName("zsr-partial-x"));
    EXPECT_FALSE(IsFetchTemporaryName("x.zsr-partial-"));
}

}  // namespace
}  // namespace zsr
