// The bytes of an HTTP/1.x message that the project's two HTTP clients read
// and write alike: the service's own client (common/http) and the one that
// plays the system's client for the file list on Linux
// (platform/posix/system_http). Text in, text out: no connection, no clock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zsr {

// The text after the first blank of a status line up to the next one, as a
// decimal number; -1 when it is missing or not a number.
int32_t StatusCodeOf(std::string_view statusLine);

// A header line's field: "Name: value", both without the blanks and tabs
// around them.
struct HeaderField {
    std::string_view name;
    std::string_view value;
};
// Nothing for a line without a colon.
std::optional<HeaderField> HeaderFieldOf(std::string_view line);

// The size that a chunk's size line gives: hexadecimal digits (at most 15),
// blanks and tabs around them and extensions after ";" allowed. Nothing for
// any other line.
std::optional<uint64_t> ChunkSizeOf(std::string_view line);

// A host as an address or a Host field writes it, without the brackets of an
// IPv6 address ("[::1]" is "::1"); any other host as it is.
std::string_view WithoutBrackets(std::string_view host);

// The length of the bracketed IPv6 address an authority ("[v6]" or
// "[v6]:port") begins with, brackets included; 0 when it begins with none.
// The port's colon comes after it.
size_t BracketedHostLength(std::string_view authority);

// The request that asks a proxy for a tunnel to `authority` ("host:port"),
// with a Proxy-Authorization field when `proxyAuthorization` is not empty.
std::string TunnelRequest(std::string_view authority, std::string_view userAgent, std::string_view proxyAuthorization = {});

}  // namespace zsr
