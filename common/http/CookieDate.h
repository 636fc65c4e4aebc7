// The dates of cookie "expires" attributes, in the forms servers write them:
// "Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
// "Sun Nov  6 08:49:37 1994".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zsr::http {

// Seconds since 1970-01-01 00:00:00 UTC; nullopt when the text is no date.
std::optional<int64_t> ParseCookieDate(std::string_view text);

}  // namespace zsr::http
