// Reading a script address (scheme "://" host [":" port] path and query
// ["#" fragment]) into what the client connects to and asks for, and resolving
// the Location of a redirect against the previous address.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zsr::http {

struct Address {
    std::string scheme;    // as written
    std::string host;      // as written, without user name and password; an IPv6 address in its brackets
    std::string portText;  // as written, else "80" for http and "443" for https
    uint16_t port = 0;
    std::string target;    // path and query as written; "/" when the address ends with its host
    bool secure = false;   // https: the request goes over TLS
};

// Fails with "Host field is empty" when there is no "://" or no host, and
// with an empty message for a scheme other than http and https written
// without a port.
Address ReadAddress(std::string_view text);

// The address a redirect's Location names: a full address as written, or a
// path resolved against the previous target's directory, keeping its host and port.
Address ResolveLocation(const Address& previous, std::string_view location);

// The target's path up to and including its last "/"; the query is not part of it.
std::string DirectoryOf(std::string_view target);

// Removes "." and ".." segments from a path (RFC 3986, section 5.2.4).
std::string RemoveDotSegments(std::string_view path);

}  // namespace zsr::http
