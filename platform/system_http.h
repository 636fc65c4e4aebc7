// The operating system's HTTP client as the file list document uses it: one
// GET of the list's address, the whole body returned (WinINet on Windows; a
// small HTTP/1.0 client of our own over a TCP socket, with the TLS layer for
// https, on Linux).
#pragma once

#include <cstdint>
#include <optional>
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

// Which redirects a fetch follows: any, as the system's client does (the list
// itself, at the address the administrator gave), or only those whose target
// lies on the origin of the address asked for (what a list names besides
// itself: a list must not make the service read another server). A redirect
// of the second kind is checked before it is followed.
enum class ListRedirects { Any, SameOrigin };

// A proxy of the caller's own, which the list takes in place of the system's
// proxy settings. An empty host means none: the list goes direct, whatever
// the system's settings say.
struct ListProxy {
    std::string host;  // a name, an IPv4 address, or an IPv6 address with or without brackets
    int32_t port = 0;  // a port outside 1..65535 cannot be reached
    // Basic credentials go to the proxy only when `sendCredentials` is set.
    std::string user;
    std::string password;
    bool sendCredentials = false;
};

// Fetches an "http://" or "https://" address and returns the whole body. The
// server is named by everything between "://" and the first '/', with a port
// after ':' when one is written (80, or 443 for https, otherwise; an IPv6
// address is written in brackets, "[::1]:8080"); the
// resource is the rest, at most 2048 characters. https verifies the server's
// certificate as the TLS layer does (platform/tls.h). Throws zsr::Error:
// "Http data not available" when the first block of the body contains
// "404 Not Found"; ListNotFoundMessage(address without its scheme) when the
// client cannot be used, the host not connected, the request not sent, or the
// body is empty, with the TLS failure's text appended when TLS failed;
// ListTooLargeMessage when the answer outgrows the limit;
// ListRedirectRefusedMessage for a redirect that `redirects` does not allow.
// The request goes through `proxy` when one is given (plain http in absolute
// form, https through its tunnel), else as the system's settings say.
// `status`, when given, gets the status code of the last answer that came (0
// while none came), whether the fetch then succeeds or fails.
std::string FetchListDocument(const std::string& address, const ListFetchLimits& limits = {},
    ListRedirects redirects = ListRedirects::Any, const std::optional<ListProxy>& proxy = std::nullopt,
    int32_t* status = nullptr);

// "The file list is larger than <n> bytes"
inline std::string ListTooLargeMessage(uint64_t maxBytes)
{
    return "The file list is larger than " + std::to_string(maxBytes) + " bytes";
}

// The length of the scheme and "://" of an "http://" or "https://" address
// (letter case free); 0 for any other address.
inline size_t ListSchemeLength(const std::string& address)
{
    auto startsWith = [&address](const char* prefix) {
        size_t i = 0;
        for (; prefix[i]; ++i) {
            if (i >= address.size())
                return false;
            char c = address[i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            if (c != prefix[i])
                return false;
        }
        return true;
    };
    return startsWith("http://") ? 7 : startsWith("https://") ? 8 : 0;
}

// The origin of an "http://" or "https://" address: its scheme and the text
// before the first '/' after it (the server the fetch connects to), in small
// letters, without the scheme's default port: "http://127.0.0.1:8080". Empty
// for any other address. Two addresses lie on the same origin when their
// origins are equal and not empty; texts that differ in any other way (another
// name for the same host, a port written with a leading zero) count as
// different origins.
inline std::string ListOrigin(const std::string& address)
{
    const size_t schemeLength = ListSchemeLength(address);
    if (schemeLength == 0)
        return {};
    std::string origin = address.substr(0, address.find('/', schemeLength));
    for (char& c : origin) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    const std::string defaultPort = schemeLength == 8 ? ":443" : ":80";
    if (origin.size() > schemeLength + defaultPort.size()
        && origin.compare(origin.size() - defaultPort.size(), defaultPort.size(), defaultPort) == 0)
        origin.resize(origin.size() - defaultPort.size());
    return origin;
}

// "Redirect from '<from>' to '<to>' refused: it leaves the origin <origin>"
inline std::string ListRedirectRefusedMessage(const std::string& from, const std::string& to)
{
    return "Redirect from '" + from + "' to '" + to + "' refused: it leaves the origin " + ListOrigin(from);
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

// The same, followed by why, so that a refused certificate is not taken for
// a missing script: "File '<shown>' could not be found: <reason>".
inline std::string ListNotFoundMessage(const std::string& shown, const std::string& reason)
{
    return ListNotFoundMessage(shown) + ": " + reason;
}

}  // namespace zsr::platform
