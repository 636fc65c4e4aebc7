// Both directions against the demo scripts served on the IPv6 loopback
// address only, named in brackets in the settings.
#include <gtest/gtest.h>

#include "tests/support/OneFileEachWay.h"
#include "tests/support/posix/PhpServer.h"

namespace zsr::test {
namespace {

TEST(Ipv6Roads, OneFileEachWayThroughBracketedAddresses)
{
    PhpServer server(Loopback::V6);
    ASSERT_EQ(server.Url("").substr(0, 13), "http://[::1]:");
    RunOneFileEachWay(server.Url(""), server.DataFolder());
}

}  // namespace
}  // namespace zsr::test
