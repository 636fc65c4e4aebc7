// Base64 (RFC 4648, standard alphabet, with padding, no line breaks): the text
// form of a protected password and of proxy credentials.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zsr {

std::string EncodeBase64(std::string_view bytes);

// Nothing when `text` is not canonical Base64.
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace zsr
