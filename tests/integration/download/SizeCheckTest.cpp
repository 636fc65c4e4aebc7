// The size-check table on Linux: against the demo download script under
// php -S, and against a raw server whose body ends at its close.
#include <gtest/gtest.h>

#include "tests/support/SizeCheckTable.h"
#include "tests/support/posix/PhpServer.h"

namespace zsr::test {
namespace {

TEST(SizeCheck, ListedSizesAgainstTheDemoScript)
{
    PhpServer server;
    RunSizeCheckTable(server.Url("download.php"), server.DataFolder());
}

TEST(SizeCheck, ABodyCutShortByTheServersClose)
{
    RunCutBodyTable();
}

}  // namespace
}  // namespace zsr::test
