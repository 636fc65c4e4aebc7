// Where a request goes and how its target is written: straight to the
// address's host, or to the proxy with the target in absolute form.
#pragma once

#include <cstdint>
#include <string>

#include "common/http/Address.h"
#include "common/http/ProxyParams.h"

namespace zsr::http {

struct Route {
    std::string connectHost;  // the proxy, or the address's host (as written, an IPv6 address in or without brackets)
    uint16_t connectPort = 0;
    // The request itself goes to the proxy (plain http through a proxy).
    bool viaProxy = false;
    // An https address through a proxy: the proxy is asked for a tunnel to
    // `tunnelTarget` ("host:port"), and the request goes inside it as if direct.
    bool tunnel = false;
    std::string tunnelTarget;
    // https: TLS for this host name (an IPv6 address without its brackets)
    // runs over the connection (in the tunnel when there is one); empty for http.
    std::string tlsServerName;
    // Origin form ("/path?query") directly and in a tunnel; absolute form
    // with the port always written ("http://host:80/path?query") through a proxy.
    std::string requestTarget;
};

Route PlanRoute(const Address& address, const ProxyParams& proxy);

}  // namespace zsr::http
