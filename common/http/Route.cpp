// A proxy is used whenever its server is set; BasicAuthentication does not
// decide that.
#include "common/http/Route.h"

#include "common/error/Error.h"

namespace zsr::http {

Route PlanRoute(const Address& address, const ProxyParams& proxy)
{
    Route route;
    if (proxy.ProxyServer.empty()) {
        if (address.secure)
            throw Error("IOHandler value is not valid");
        route.connectHost = address.host;
        route.connectPort = address.port;
        route.requestTarget = address.target;
        return route;
    }
    if (proxy.ProxyPort <= 0 || proxy.ProxyPort > 65535)
        throw Error("Invalid proxy port " + std::to_string(proxy.ProxyPort));
    route.connectHost = proxy.ProxyServer;
    route.connectPort = static_cast<uint16_t>(proxy.ProxyPort);
    route.viaProxy = true;
    route.tunnel = address.secure;
    route.requestTarget = route.tunnel ? address.host + ":" + address.portText
                                       : address.scheme + "://" + address.host + ":" + address.portText + address.target;
    return route;
}

}  // namespace zsr::http
