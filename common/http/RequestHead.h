// The request line and header block of one request, byte for byte: the
// headers in their fixed order, each only where it applies, long lines folded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zsr::http {

enum class Method { Get, Post };

struct RequestHeadFields {
    Method method = Method::Get;
    std::string target;       // origin or absolute form
    bool viaProxy = false;
    std::string contentType;  // GET: the client's ContentType; POST: the form's
    uint64_t contentLength = 0;  // POST only
    std::string host;         // as written in the address
    std::string portText;     // written after the host unless it is the scheme's default
    bool secure = false;      // https, whose default port is 443
    std::string accept;
    std::string userAgent;
    // "Basic ..." when the request goes to a proxy with BasicAuthentication on.
    std::optional<std::string> proxyAuthorization;
    std::string cookie;       // empty: no Cookie header
};

// Request line, headers and the empty line that ends them.
std::string WriteRequestHead(const RequestHeadFields& fields);

// The Proxy-Authorization value for a user name and password: "Basic " and
// the Base64 form of "user:password".
std::string BasicCredentials(const std::string& userName, const std::string& password);

}  // namespace zsr::http
