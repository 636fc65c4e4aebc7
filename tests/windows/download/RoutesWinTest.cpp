// The routes table under Wine: WinINet takes the list through the proxy it is
// given (answering the proxy's demand for credentials), Winsock the fetch and
// the confirmation; tinyproxy (with-tinyproxy.sh) between the service and the
// demo download script (with-php.sh).
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/RoutesTable.h"

namespace zsr::test {
namespace {

TEST(DownloadRoutes, OneRouteThroughTinyproxyOrTodaysRoutes)
{
    const char* scripts = std::getenv("ZSR_TEST_PHP_URL");
    const char* data = std::getenv("ZSR_TEST_PHP_DATA");
    const char* port = std::getenv("ZSR_TEST_PROXY_PORT");
    const char* log = std::getenv("ZSR_TEST_PROXY_LOG");
    ASSERT_TRUE(scripts && data && port && log) << "run through with-php.sh and with-tinyproxy.sh";
    for (const RoutesCase& row : RoutesCases())
        RunRoutesCase(row, scripts, data, std::atoi(port), [&] { return ReadFileBytes(log); });
}

}  // namespace
}  // namespace zsr::test
