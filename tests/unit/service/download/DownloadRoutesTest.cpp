// The route of each download request as the settings give it, and the text
// that names the routes.
#include <gtest/gtest.h>

#include "service/download/DownloadRoutes.h"

namespace zsr {
namespace {

// Checks how one proxy setting and the proxy-for-all switch decide the way of three requests: the
// list, the fetch and the confirmation. The confirmation uses the configured proxy in either case;
// the switch extends it to the other two. One test compares the finished sentence, the other the
// proxy values handed to each request.
struct RoutesCase {
    const char* name;
    http::ProxyParams confirmation;
    bool proxyForAll;
    std::string text;
};

TEST(DownloadRoutes, NameEachRequestsRouteAndAProxyByHostAndPortOnly)
{
    const http::ProxyParams none;
    // Has a user and password on purpose: the exact texts below would no longer match if either
    // were printed.
    const http::ProxyParams proxy {"proxy.example", 3128, "user", "secret", true};
    const RoutesCase cases[] = {
        {"no proxy", none, false,
            "Download routes: list through the system's proxy settings, fetch direct, confirmation direct"},
        {"today's routes", proxy, false,
            "Download routes: list through the system's proxy settings, fetch direct, confirmation through "
            "proxy.example:3128"},
        {"one route", proxy, true,
            "Download routes: list through proxy.example:3128, fetch through proxy.example:3128, confirmation through "
            "proxy.example:3128"},
        {"one route without a proxy", none, true, "Download routes: list direct, fetch direct, confirmation direct"},
        {"an IPv6 proxy", {"::1", 8888, "", "", false}, true,
            "Download routes: list through [::1]:8888, fetch through [::1]:8888, confirmation through [::1]:8888"},
        {"an IPv6 proxy in brackets", {"[::1]", 8888, "", "", false}, false,
            "Download routes: list through the system's proxy settings, fetch direct, confirmation through [::1]:8888"},
    };
    // An IPv6 host is printed in brackets before its port, and one already in brackets gets no
    // second pair: both ::1 and [::1] give [::1]:8888.
    for (const RoutesCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DownloadRoutesText(row.confirmation, row.proxyForAll), row.text);
    }
}

TEST(DownloadRoutes, ProxyForAllGivesTheListAndTheFetchTheConfirmationsProxy)
{
    const http::ProxyParams proxy {"proxy.example", 3128, "user", "secret", false};

    // An empty result leaves the list to the system's settings, whereas the fetch has no such
    // state: its empty server name means direct.
    EXPECT_FALSE(ListProxyOf(proxy, false)) << "the system's settings";
    EXPECT_EQ(FetchProxyOf(proxy, false).ProxyServer, "");

    const auto list = ListProxyOf(proxy, true);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->host, "proxy.example");
    EXPECT_EQ(list->port, 3128);
    EXPECT_EQ(list->user, "user");
    EXPECT_EQ(list->password, "secret");
    EXPECT_FALSE(list->sendCredentials) << "only with EnableProxy";
    const http::ProxyParams fetch = FetchProxyOf(proxy, true);
    EXPECT_EQ(fetch.ProxyServer, "proxy.example");
    EXPECT_EQ(fetch.ProxyPort, 3128);
    EXPECT_FALSE(fetch.BasicAuthentication);

    // With the switch on and no proxy set, the result must hold a value whose host is empty. An
    // empty result would send the list through the system's proxy instead.
    const auto direct = ListProxyOf(http::ProxyParams(), true);
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->host, "") << "direct, not the system's settings";
}

}  // namespace
}  // namespace zsr
