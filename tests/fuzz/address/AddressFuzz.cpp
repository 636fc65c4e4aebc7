// Fuzz target: a script address read into host, port and target, and a
// redirect's Location resolved against it (the input holds both, split at
// its first newline).
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/http/Address.h"
#include "common/http/HttpClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t newline = text.find('\n');
    const std::string_view address = text.substr(0, newline);
    const std::string_view location = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    (void)zsr::http::EncodeQueryValue(address);
    (void)zsr::http::RemoveDotSegments(location);
    (void)zsr::http::DirectoryOf(location);
    try {
        const zsr::http::Address read = zsr::http::ReadAddress(address);
        (void)zsr::http::ResolveLocation(read, location);
    } catch (const std::exception&) {
    }
    return 0;
}
