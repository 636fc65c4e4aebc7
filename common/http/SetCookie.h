// Reading the cookies of one Set-Cookie or Set-Cookie2 header value (RFC 2109,
// RFC 2965): "name=value" and the attributes path, domain, expires, max-age
// and secure; one value may set several cookies, separated by commas.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zsr::http {

struct SetCookie {
    std::string name;
    std::string value;  // as sent, quotes included
    std::optional<std::string> domain;
    std::optional<std::string> path;
    std::optional<int64_t> maxAgeSeconds;
    std::optional<int64_t> expiresUnixSeconds;
    bool secure = false;
};

// Cookies without a name are left out.
std::vector<SetCookie> ParseSetCookie(std::string_view headerValue);

}  // namespace zsr::http
