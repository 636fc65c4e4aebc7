/*
 * Reads and builds pieces of HTTP/1.x text, keeping nothing between calls. Malformed input shows
 * in the return value (-1, nullopt or 0), never as an exception for the syntax. The views handed
 * back point into the caller's text, which must outlive them.
 */
#include "base/HttpMessage.h"

#include "base/Text.h"

namespace zsr {

int32_t StatusCodeOf(std::string_view statusLine)
{
    const size_t blank = statusLine.find(' ');
    if (blank == std::string_view::npos)
        return -1;
    std::string_view text = statusLine.substr(blank + 1);
    // Without a reason phrase find gives npos and substr keeps the rest, so "HTTP/1.1 200" also
    // yields 200. A carriage return left after the digits makes the result -1.
    text = text.substr(0, text.find(' '));
    // Nine digits at most reach 999999999, which still fits int32_t.
    if (text.empty() || text.size() > 9)
        return -1;
    int32_t code = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return -1;
        code = code * 10 + (c - '0');
    }
    return code;
}

std::optional<HeaderField> HeaderFieldOf(std::string_view line)
{
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    // Only the first colon splits, so "Host: a:80" keeps "a:80" as its value.
    return HeaderField {TrimBlanks(line.substr(0, colon)), TrimBlanks(line.substr(colon + 1))};
}

std::optional<uint64_t> ChunkSizeOf(std::string_view line)
{
    const std::string_view text = TrimBlanks(line.substr(0, line.find(';')));
    // Fifteen hexadecimal digits fill 60 bits, so the sum below cannot overflow. "1A;x" gives 1 *
    // 16 + 10 = 26.
    if (text.empty() || text.size() > 15)
        return std::nullopt;
    uint64_t size = 0;
    for (const char c : text) {
        const int digit = HexDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        size = size * 16 + static_cast<uint64_t>(digit);
    }
    return size;
}

std::string_view WithoutBrackets(std::string_view host)
{
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        return host.substr(1, host.size() - 2);
    return host;
}

size_t BracketedHostLength(std::string_view authority)
{
    if (authority.empty() || authority.front() != '[')
        return 0;
    // For "[::1]:80" the closing bracket is at index 4, so the length is 5.
    const size_t close = authority.find(']');
    return close == std::string_view::npos ? 0 : close + 1;
}

std::string TunnelRequest(std::string_view authority, std::string_view userAgent, std::string_view proxyAuthorization)
{
    std::string request = "CONNECT " + std::string(authority) + " HTTP/1.0\r\n";
    request += "Host: " + std::string(authority) + "\r\n";
    request += "User-Agent: " + std::string(userAgent) + "\r\n";
    if (!proxyAuthorization.empty())
        request += "Proxy-Authorization: " + std::string(proxyAuthorization) + "\r\n";
    request += "\r\n";
    return request;
}

}  // namespace zsr
