/*
 * Lets one flag, proxyForAll, decide whether the list and the fetch follow the confirmation's
 * proxy, and words the outcome. DownloadRoutesText asks FetchProxyOf for the fetch, so that part
 * follows the real choice; its list wording repeats ListProxyOf's choice and must change along
 * with it.
 */
#include "service/download/DownloadRoutes.h"

#include "base/HttpMessage.h"

namespace zsr {

namespace {

// "through host:port", or "direct"; never the user name or password.
std::string RouteText(const http::ProxyParams& proxy)
{
    if (proxy.ProxyServer.empty())
        return "direct";
    // Brackets come off first and go back on only around a host with a colon, so "::1" and "[::1]"
    // both give "[::1]:3128" with port 3128.
    const std::string host(WithoutBrackets(proxy.ProxyServer));
    const bool ipv6 = host.find(':') != std::string::npos;
    return "through " + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(proxy.ProxyPort);
}

}  // namespace

std::optional<platform::ListProxy> ListProxyOf(const http::ProxyParams& confirmation, bool proxyForAll)
{
    if (!proxyForAll)
        return std::nullopt;
    return platform::ListProxy {confirmation.ProxyServer, confirmation.ProxyPort, confirmation.ProxyUsername,
        confirmation.ProxyPassword, confirmation.BasicAuthentication};
}

http::ProxyParams FetchProxyOf(const http::ProxyParams& confirmation, bool proxyForAll)
{
    return proxyForAll ? confirmation : http::ProxyParams();
}

std::string DownloadRoutesText(const http::ProxyParams& confirmation, bool proxyForAll)
{
    const std::string list = proxyForAll ? RouteText(confirmation) : "through the system's proxy settings";
    return "Download routes: list " + list + ", fetch " + RouteText(FetchProxyOf(confirmation, proxyForAll))
        + ", confirmation " + RouteText(confirmation);
}

}  // namespace zsr
