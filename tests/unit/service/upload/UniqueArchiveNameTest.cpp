// Archive names: the date prefix and "(n)" before the extension.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "service/upload/UniqueArchiveName.h"
#include "tests/support/TempDir.h"

namespace zsr {
namespace {

// `archived` lists the files already in the folder when `name` is asked for; `expected` is the
// name that comes back.
struct UniqueCase {
    const char* label;
    std::vector<std::string> archived;
    std::string name;
    std::string expected;
};

class UniqueArchiveNameCases : public testing::TestWithParam<UniqueCase> {};

TEST_P(UniqueArchiveNameCases, PicksTheFirstFreeName)
{
    const UniqueCase& row = GetParam();
    test::TempDir dir;
    // The content does not matter, only that the name is taken.
    for (const std::string& name : row.archived)
        test::WriteFileBytes(dir.File(name), "x");
    EXPECT_EQ(UniqueArchiveName(dir.Folder(), row.name), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, UniqueArchiveNameCases,
    testing::Values(UniqueCase {"Free", {}, "20240131report.txt", "20240131report.txt"},
        UniqueCase {"Second", {"20240131report.txt"}, "20240131report.txt", "20240131report(2).txt"},
        UniqueCase {"Third", {"20240131report.txt", "20240131report(2).txt"}, "20240131report.txt",
            "20240131report(3).txt"},
        // Every candidate comes from the unchanged name: no "(2)(3)".
        UniqueCase {"GapIsNotFilled", {"a.txt", "a(3).txt"}, "a.txt", "a(2).txt"},
        UniqueCase {"NoExtension", {"20240131README"}, "20240131README", "20240131README(2)"},
        UniqueCase {"LastDotOnly", {"20240131a.tar.gz"}, "20240131a.tar.gz", "20240131a.tar(2).gz"},
        UniqueCase {"OtherNamesDoNotCount", {"20240130report.txt"}, "20240131report.txt", "20240131report.txt"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(DatedArchiveName, PutsTheLocalDateBeforeTheName)
{
    EXPECT_EQ(DatedArchiveName({2024, 1, 31, 23, 59, 59, 999}, "report.txt"), "20240131report.txt");
    // The year is padded to four digits, so 987 becomes 0987. The prefix thus keeps the eight
    // digits that ArchiveDate needs to find a date in the name.
    EXPECT_EQ(DatedArchiveName({987, 12, 5, 0, 0, 0, 0}, "x"), "09871205x");
}

}  // namespace
}  // namespace zsr
