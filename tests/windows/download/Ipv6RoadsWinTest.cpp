// Both directions under Wine against the demo scripts served on the IPv6
// loopback address only (with-php.sh --ipv6), named in brackets in the
// settings: Winsock posts and fetches, WinINet loads the list.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/OneFileEachWay.h"

namespace zsr::test {
namespace {

TEST(Ipv6Roads, OneFileEachWayThroughBracketedAddresses)
{
    const char* scripts = std::getenv("ZSR_TEST_PHP_URL");
    const char* data = std::getenv("ZSR_TEST_PHP_DATA");
    ASSERT_TRUE(scripts && data) << "run through with-php.sh --ipv6";
    ASSERT_EQ(std::string(scripts).substr(0, 13), "http://[::1]:");
    RunOneFileEachWay(scripts, data);
}

}  // namespace
}  // namespace zsr::test
