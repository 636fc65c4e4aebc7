// The IPv4 address of a host as written: "localhost" in any letter case is
// 127.0.0.1, a dotted IPv4 address is taken as it is, any other name is looked up.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/socket.h"

namespace zsr::http {

// Four decimal numbers 0..255 joined by "."; nothing else.
std::optional<platform::Ipv4Address> ParseDottedIPv4(std::string_view text);

// Throws SocketError 11001 "Host not found." when a name cannot be resolved.
platform::Ipv4Address AddressOfHost(const std::string& host);

}  // namespace zsr::http
