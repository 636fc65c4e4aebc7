// The addresses of a host as written: "localhost" in any letter case is
// 127.0.0.1, a dotted IPv4 address is taken as it is, an IPv6 address is
// written with or without brackets, any other name is looked up (both
// families, in the resolver's order).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/socket.h"

namespace zsr::http {

// Four decimal numbers 0..255 joined by "."; nothing else.
std::optional<platform::Ipv4Address> ParseDottedIPv4(std::string_view text);

// Looks a name up: platform::ResolveHost, or a stand-in in tests.
using HostResolver = std::function<std::vector<platform::IpAddress>(const std::string& name)>;

// Every address to try, in order. Throws SocketError 11001 "Host not found."
// when the host has none, and for brackets around anything but an IPv6 address.
std::vector<platform::IpAddress> AddressesOfHost(const std::string& host, const HostResolver& resolve = platform::ResolveHost);

}  // namespace zsr::http
