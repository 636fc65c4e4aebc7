// Base64 (RFC 4648, standard alphabet, with padding): the text form of a
// protected password in Options.ini.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zsr {

std::string EncodeBase64(std::string_view bytes);

// Nothing when `text` is not canonical Base64.
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace zsr
