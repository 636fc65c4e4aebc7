// The proxy settings of one client: the proxy is used whenever ProxyServer is
// not empty; BasicAuthentication only decides whether credentials are sent.
#pragma once

#include <cstdint>
#include <string>

namespace zsr::http {

struct ProxyParams {
    std::string ProxyServer;
    int32_t ProxyPort = 0;
    std::string ProxyUsername;
    std::string ProxyPassword;
    bool BasicAuthentication = false;
};

}  // namespace zsr::http
