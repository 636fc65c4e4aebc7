// The operating system's HTTP client as the file list document uses it: one
// GET of the list's address, the whole body returned (WinINet on Windows; a
// small HTTP/1.0 client of our own over a TCP socket on Linux).
#pragma once

#include <cstdint>
#include <string>

namespace zsr::platform {

// Bounds on one list fetch. The answer may not grow past `maxBytes`, and the
// low-speed rule ends a fetch that moves fewer than `lowSpeedBytes` in any
// `lowSpeedTimeMs`; a large list over a slow but working link still loads.
struct ListFetchLimits {
    uint64_t maxBytes = 256ull * 1024 * 1024;
    uint64_t lowSpeedBytes = 1024;
    int lowSpeedTimeMs = 300'000;
};

// Fetches an "http://" address and returns the whole body. The server is named
// by everything between "http://" and the first '/', with a port after ':'
// when one is written (80 otherwise); the resource is the rest, at most 2048
// characters. Throws zsr::Error:
// "Http data not available" when the first block of the body contains
// "404 Not Found"; ListNotFoundMessage(address without "http://") when the
// client cannot be used, the host not connected, the request not sent, or the
// body is empty; ListTooLargeMessage when the answer outgrows the limit.
std::string FetchListDocument(const std::string& address, const ListFetchLimits& limits = {});

// "The file list is larger than <n> bytes"
inline std::string ListTooLargeMessage(uint64_t maxBytes)
{
    return "The file list is larger than " + std::to_string(maxBytes) + " bytes";
}

// "File '<shown>' could not be found", a single quote in <shown> doubled.
inline std::string ListNotFoundMessage(const std::string& shown)
{
    std::string quoted = "'";
    for (const char c : shown) {
        quoted += c;
        if (c == '\'')
            quoted += '\'';
    }
    return "File " + quoted + "' could not be found";
}

}  // namespace zsr::platform
