// The checks of each kind of value, and the keys each writes.
#include "config/SettingValues.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "base/Text.h"
#include "common/settings/ProfileNumber.h"

namespace zsr::config {
namespace {

using Keys = std::vector<SettingKey>;

// The length 3 is needed because the literal holds a NUL; without it the string would end there
// and only CR and LF would be searched for.
bool HoldsLineBreakOrNul(const std::string& value) { return value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

bool IsAddress(std::string value)
{
    // Works on a copy, so "http:\\host" passes the test while the value written keeps its
    // backslashes.
    std::replace(value.begin(), value.end(), '\\', '/');
    return StartsWithIgnoringCase(value, "http://") || StartsWithIgnoringCase(value, "https://");
}

// Decimal digits only, at most `limit`.
std::optional<int64_t> WholeNumber(std::string_view text, int64_t limit)
{
    if (text.empty())
        return std::nullopt;
    int64_t number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + (c - '0');
        // Tested after each digit, so with the limits used here the number cannot overflow: for
        // 65535, "99999999999" stops at 99999. Leading zeros pass, and "007" gives 7.
        if (number > limit)
            return std::nullopt;
    }
    return number;
}

struct HostAndPort {
    std::string host;
    int32_t port;
};

// "host:port", or "[v6]:port" whose host is written without its brackets.
std::optional<HostAndPort> ParseProxy(std::string_view text)
{
    std::string_view host;
    std::string_view rest;
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        // "[::1]:3128" gives the host "::1" and leaves ":3128" in `rest`.
        host = text.substr(1, close - 1);
        rest = text.substr(close + 1);
        if (rest.empty() || rest.front() != ':')
            return std::nullopt;
    } else {
        const size_t colon = text.rfind(':');
        if (colon == std::string_view::npos)
            return std::nullopt;
        host = text.substr(0, colon);
        rest = text.substr(colon);
        // Without brackets "::1:3128" would split into "::1" and 3128, though the last group could
        // belong to the address, so a host with a colon is refused.
        if (host.find(':') != std::string_view::npos)
            return std::nullopt;
    }
    // In both branches `rest` begins with the colon, so substr(1) is valid even for "host:", whose
    // empty port WholeNumber refuses.
    const auto port = WholeNumber(rest.substr(1), 65535);
    if (host.empty() || !port || *port < 1)
        return std::nullopt;
    return HostAndPort {std::string(host), static_cast<int32_t>(*port)};
}

SettingKey Key(const SettingName& name, std::string_view key, std::string value, bool password = false)
{
    return {std::string(name.section), std::string(key), std::move(value), password};
}

}  // namespace

std::variant<Keys, Refusal> KeysOfValue(const SettingName& name, const std::string& value)
{
    // Applies to every kind, before its own check: a line break inside a value would start a new
    // line in the settings file.
    if (HoldsLineBreakOrNul(value))
        return Refusal {"the value holds a line break or a NUL"};
    switch (name.kind) {
    case NameKind::Text: return Keys {Key(name, name.key, value)};
    case NameKind::Address:
        if (!IsAddress(value))
            return Refusal {"not an address that begins with http:// or https://"};
        return Keys {Key(name, name.key, value)};
    case NameKind::Switch:
        if (value != "0" && value != "1")
            return Refusal {"not 0 or 1"};
        return Keys {Key(name, name.key, value)};
    case NameKind::DirectionSwitch:
        if (value != "0" && value != "1")
            return Refusal {"not 0 or 1"};
        return Keys {Key(name, name.key, value == "1" ? "0" : "1")};
    case NameKind::SizeCheck:
        if (value != "0" && value != "1" && value != "2")
            return Refusal {"not 0, 1 or 2"};
        return Keys {Key(name, name.key, value)};
    case NameKind::Count: {
        const auto number = WholeNumber(value, INT32_MAX);
        if (!number)
            return Refusal {"not a whole number from 0 to 2147483647"};
        // Written from the parsed number rather than the text given, so "007" and "7" store the
        // same.
        return Keys {Key(name, name.key, ProfileIntegerText(static_cast<int32_t>(*number)))};
    }
    case NameKind::Proxy: {
        // Both keys are written together so that no old port stays behind. Port 0 is outside what
        // ParseProxy accepts, so it cannot come from a given proxy.
        if (value.empty())
            return Keys {Key(name, name.key, ""), Key(name, "ProxyPort", "0")};
        const auto proxy = ParseProxy(value);
        if (!proxy)
            return Refusal {"not host:port with a port from 1 to 65535 (an IPv6 host in brackets, [::1]:3128)"};
        return Keys {Key(name, name.key, proxy->host), Key(name, "ProxyPort", ProfileIntegerText(proxy->port))};
    }
    // The value is still plain text here; the last argument marks the key as a password.
    case NameKind::Password: return Keys {Key(name, name.key, value, true)};
    case NameKind::ConfigFile: break;
    }
    // Reached for ConfigFile, which CheckArguments handles before it would call this function.
    return Refusal {"not a value of its own"};
}

}  // namespace zsr::config
