// The route each request of the download direction takes: the list, the
// fetch of a file and the confirmation. The confirmation always takes the
// download client's proxy (its host and port whenever a server is set, the
// credentials only with EnableProxy); ProxyForAll sends the list and the fetch
// the same way. The service names the routes in the event log at each start,
// so that an operator can see why one request passes a proxy that another
// does not reach.
#pragma once

#include <optional>
#include <string>

#include "common/http/ProxyParams.h"
#include "platform/system_http.h"

namespace zsr {

// The list's proxy: the confirmation's with ProxyForAll (none when no server
// is set: the list then goes direct), else nothing, and the list goes as the
// system's settings say.
std::optional<platform::ListProxy> ListProxyOf(const http::ProxyParams& confirmation, bool proxyForAll);

// The fetch's proxy: the confirmation's with ProxyForAll, else none (direct).
http::ProxyParams FetchProxyOf(const http::ProxyParams& confirmation, bool proxyForAll);

// "Download routes: list through the system's proxy settings, fetch direct,
// confirmation through proxy.example:3128": a proxy by its host and port
// only (an IPv6 address in brackets), "direct" where no proxy is set.
std::string DownloadRoutesText(const http::ProxyParams& confirmation, bool proxyForAll);

}  // namespace zsr
