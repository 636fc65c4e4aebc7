// The routes table on Linux: the list through the service's own list client,
// the fetch and the confirmation through its HTTP client, tinyproxy between.
#include <gtest/gtest.h>

#include "tests/support/RoutesTable.h"
#include "tests/support/posix/PhpServer.h"
#include "tests/support/posix/ScopedEnvironment.h"
#include "tests/support/posix/Tinyproxy.h"

namespace zsr::test {
namespace {

TEST(DownloadRoutes, OneRouteThroughTinyproxyOrTodaysRoutes)
{
    ScopedEnvironment noProxy("http_proxy", nullptr);
    ScopedEnvironment noProxyUpper("HTTP_PROXY", nullptr);
    PhpServer server;
    for (const RoutesCase& row : RoutesCases()) {
        Tinyproxy proxy(Tinyproxy::Credentials {"zsr", "s3cret"});
        RunRoutesCase(row, server.Url(""), server.DataFolder(), proxy.Port(), [&] { return proxy.Log(); });
    }
}

}  // namespace
}  // namespace zsr::test
