// What the sockets of both systems share through the BSD socket interface:
// an address in the system's form, and the addresses a lookup found. Included
// by each system's socket files after their own socket headers, which declare
// sockaddr_in6, addrinfo and htons.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/socket.h"

namespace zsr::platform {

// The system's form of an address and port, and its length (`Length`: the
// system's type for it).
template <typename Length>
struct SocketAddress {
    sockaddr_storage storage {};
    Length length = 0;
    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&storage); }
};

template <typename Length>
SocketAddress<Length> SocketAddressOf(const IpAddress& address, uint16_t port)
{
    SocketAddress<Length> result;
    if (address.family == IpAddress::Family::V4) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&result.storage);
        v4->sin_family = AF_INET;
        std::memcpy(&v4->sin_addr, address.bytes.data(), 4);
        v4->sin_port = htons(port);
        result.length = sizeof *v4;
    } else {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&result.storage);
        v6->sin6_family = AF_INET6;
        std::memcpy(&v6->sin6_addr, address.bytes.data(), 16);
        v6->sin6_scope_id = address.scopeId;
        v6->sin6_port = htons(port);
        result.length = sizeof *v6;
    }
    return result;
}

// The IPv4 and IPv6 addresses of a lookup's answer, each once, in its order.
inline std::vector<IpAddress> AddressesOf(const addrinfo* found)
{
    std::vector<IpAddress> addresses;
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        IpAddress address;
        if (entry->ai_family == AF_INET) {
            std::memcpy(address.bytes.data(), &reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr, 4);
        } else if (entry->ai_family == AF_INET6) {
            const auto* v6 = reinterpret_cast<const sockaddr_in6*>(entry->ai_addr);
            address.family = IpAddress::Family::V6;
            std::memcpy(address.bytes.data(), &v6->sin6_addr, 16);
            address.scopeId = v6->sin6_scope_id;
        } else {
            continue;
        }
        if (std::find(addresses.begin(), addresses.end(), address) == addresses.end())
            addresses.push_back(address);
    }
    return addresses;
}

}  // namespace zsr::platform
