// The size-check table under Wine: WinINet loads the list, Winsock fetches,
// against the demo download script (with-php.sh serves it) and against a raw
// server whose body ends at its close.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/SizeCheckTable.h"

namespace zsr::test {
namespace {

std::string FromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

TEST(SizeCheck, ListedSizesAgainstTheDemoScript)
{
    const std::string scripts = FromEnvironment("ZSR_TEST_PHP_URL");
    ASSERT_FALSE(scripts.empty()) << "run through with-php.sh";
    RunSizeCheckTable(scripts + "download.php", FromEnvironment("ZSR_TEST_PHP_DATA"));
}

TEST(SizeCheck, ABodyCutShortByTheServersClose)
{
    RunCutBodyTable();
}

}  // namespace
}  // namespace zsr::test
