// Lookups go through the platform's name resolution (IPv4 only); the two
// cases that need none are handled here.
#include "common/http/HostAddress.h"

#include "common/http/HttpErrors.h"
#include "common/http/SocketErrorText.h"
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

platform::Ipv4Address AddressOfHost(const std::string& host)
{
    if (EqualsIgnoringCase(host, "localhost"))
        return 0x7F000001;
    if (const auto dotted = ParseDottedIPv4(host))
        return *dotted;
    try {
        return platform::ResolveIPv4(host);
    } catch (const platform::SocketFailure& failure) {
        throw SocketError(SocketErrorMessage(failure.Number()), failure.Number());
    }
}

}  // namespace zsr::http
