// Base64 with the standard alphabet and "=" padding, no line breaks (RFC 4648),
// for the Proxy-Authorization header.
#pragma once

#include <string>
#include <string_view>

namespace zsr::http {

std::string Base64Encode(std::string_view bytes);

}  // namespace zsr::http
