// Wrapping of long request header lines: a line over 1,024 characters is
// broken at a blank, tab or comma outside double quotes and continued on lines
// that begin with one blank.
#pragma once

#include <string>
#include <string_view>

namespace zsr::http {

inline constexpr size_t kFoldLength = 1024;

// `line` is "Name: value" without its line end; the result holds the pieces
// joined by CR LF (without a final line end). Breaks fall only inside the value.
std::string FoldHeaderLine(std::string_view line, size_t nameLength);

}  // namespace zsr::http
