// Where a request goes and how its target is written: straight to the
// address's host, or to the proxy with the target in absolute form.
#pragma once

#include <cstdint>
#include <string>

#include "common/http/Address.h"
#include "common/http/ProxyParams.h"

namespace zsr::http {

struct Route {
    std::string connectHost;  // the proxy, or the address's host
    uint16_t connectPort = 0;
    bool viaProxy = false;
    // An https address through a proxy: the proxy is asked for a tunnel.
    bool tunnel = false;
    // Origin form ("/path?query") directly; absolute form with the port
    // always written ("http://host:80/path?query") through a proxy.
    std::string requestTarget;
};

// Fails with "IOHandler value is not valid" for an https address without a proxy.
Route PlanRoute(const Address& address, const ProxyParams& proxy);

}  // namespace zsr::http
