// A proxy is used whenever its server is set; BasicAuthentication does not
// decide that. https goes through it in a tunnel, so the proxy sees no more
// than the host and port.
#include "common/http/Route.h"

#include "base/Error.h"
#include "base/HttpMessage.h"

namespace zsr::http {

Route PlanRoute(const Address& address, const ProxyParams& proxy)
{
    Route route;
    if (address.secure)
        route.tlsServerName = std::string(WithoutBrackets(address.host));
    if (proxy.ProxyServer.empty()) {
        route.connectHost = address.host;
        route.connectPort = address.port;
        route.requestTarget = address.target;
        return route;
    }
    if (proxy.ProxyPort <= 0 || proxy.ProxyPort > 65535)
        throw Error("Invalid proxy port " + std::to_string(proxy.ProxyPort));
    route.connectHost = proxy.ProxyServer;
    route.connectPort = static_cast<uint16_t>(proxy.ProxyPort);
    if (address.secure) {
        route.tunnel = true;
        route.tunnelTarget = address.host + ":" + address.portText;
        route.requestTarget = address.target;
        return route;
    }
    route.viaProxy = true;
    route.requestTarget = address.scheme + "://" + address.host + ":" + address.portText + address.target;
    return route;
}

}  // namespace zsr::http
