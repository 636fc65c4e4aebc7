// Lookups go through the platform's name resolution; the cases that need
// none, and what brackets may hold, are handled here.
#include "common/http/HostAddress.h"

#include "common/http/HttpErrors.h"
#include "common/http/SocketErrorText.h"
#include "base/HttpMessage.h"
#include "base/Text.h"

namespace zsr::http {

std::optional<platform::Ipv4Address> ParseDottedIPv4(std::string_view text)
{
    platform::Ipv4Address result = 0;
    size_t position = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (position >= text.size() || text[position] != '.')
                return std::nullopt;
            ++position;
        }
        unsigned value = 0;
        size_t digits = 0;
        while (position < text.size() && text[position] >= '0' && text[position] <= '9' && digits < 4) {
            value = value * 10 + static_cast<unsigned>(text[position] - '0');
            ++position;
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255)
            return std::nullopt;
        result = (result << 8) | value;
    }
    if (position != text.size())
        return std::nullopt;
    return result;
}

namespace {

// What brackets may hold: an IPv6 address in its text form, nothing that
// the resolver would look up as a name.
bool LooksLikeIPv6(std::string_view text)
{
    return text.find(':') != std::string_view::npos
        && text.find_first_not_of("0123456789abcdefABCDEF:.") == std::string_view::npos;
}

}  // namespace

std::vector<platform::IpAddress> AddressesOfHost(const std::string& host, const HostResolver& resolve)
{
    if (EqualsIgnoringCase(host, "localhost"))
        return {platform::IpAddress::V4(0x7F000001)};
    if (const auto dotted = ParseDottedIPv4(host))
        return {platform::IpAddress::V4(*dotted)};
    const std::string_view name = WithoutBrackets(host);
    try {
        if (name.size() != host.size() && !LooksLikeIPv6(name))
            throw platform::SocketFailure(platform::kWsaHostNotFound);
        std::vector<platform::IpAddress> addresses = resolve(std::string(name));
        if (addresses.empty())
            throw platform::SocketFailure(platform::kWsaHostNotFound);
        return addresses;
    } catch (const platform::SocketFailure& failure) {
        throw SocketError(SocketErrorMessage(failure.Number()), failure.Number());
    }
}

}  // namespace zsr::http
