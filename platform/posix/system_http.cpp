// POSIX: the system HTTP client that the file list is fetched with, in place
// of WinINet. One HTTP/1.0 GET per hop over a TCP socket (TLS over it for
// https), the same request bytes as WinINet sends (request line, Host,
// "User-Agent: XMLPartner"), the body read to the close, redirects followed
// as a system client does (or only on the origin, when asked), and the proxy taken from the environment
// (http_proxy or https_proxy, no_proxy) in place of the account's internet
// options; https goes through a proxy's CONNECT tunnel. Every wait is bounded.
#include "platform/system_http.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>

#include <openssl/evp.h>

#include "base/Error.h"
#include "base/HttpMessage.h"
#include "base/LowSpeedRule.h"
#include "base/Text.h"
#include "platform/read_once_memory.h"
#include "platform/socket.h"
#include "platform/tls.h"

namespace zsr::platform {
namespace {

constexpr int kConnectTimeoutMs = 30'000;
constexpr int kReceiveTimeoutMs = 60'000;
constexpr int kMaxRedirects = 5;
constexpr size_t kMaxResource = 2048;
constexpr size_t kFirstBlock = 8192;
// What the system's client of the list says it is.
constexpr char kUserAgent[] = "XMLPartner";

struct Endpoint {
    std::string host;
    std::string port;
};

// "host" or "host:port" ("[v6]" or "[v6]:port"); a port that is not a
// number stays part of the name, which then does not resolve.
Endpoint SplitHostPort(const std::string& authority, const std::string& defaultPort)
{
    Endpoint endpoint {authority, defaultPort};
    const size_t colon = authority.rfind(':');
    if (colon != std::string::npos && colon >= BracketedHostLength(authority) && colon + 1 < authority.size()
        && authority.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
        endpoint.host = authority.substr(0, colon);
        endpoint.port = authority.substr(colon + 1);
    }
    return endpoint;
}

std::string EnvironmentValue(const char* lower, const char* upper)
{
    const char* value = std::getenv(lower);
    if (!value || !*value)
        value = std::getenv(upper);
    return value ? value : "";
}

// no_proxy: a comma-separated list of host names, addresses or domain
// suffixes, each perhaps with a port; "*" for all.
bool BypassesProxy(const std::string& host)
{
    // An IPv6 address is named without its brackets there.
    const std::string_view bare = WithoutBrackets(host);
    const std::string list = EnvironmentValue("no_proxy", "NO_PROXY");
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos)
            comma = list.size();
        std::string entry = TrimBlanksAndControls(std::string_view(list).substr(start, comma - start));
        start = comma + 1;
        if (entry.empty())
            continue;
        if (entry == "*")
            return true;
        const size_t colon = entry.rfind(':');
        if (const size_t bracketed = BracketedHostLength(entry))
            entry = std::string(WithoutBrackets(std::string_view(entry).substr(0, bracketed)));
        else if (colon != std::string::npos && entry.find(':') == colon)
            entry = entry.substr(0, colon);
        if (entry[0] == '.')
            entry = entry.substr(1);
        if (EqualsIgnoringCase(bare, entry))
            return true;
        if (bare.size() > entry.size() && bare[bare.size() - entry.size() - 1] == '.'
            && EqualsIgnoringCase(bare.substr(bare.size() - entry.size()), entry))
            return true;
    }
    return false;
}

// The caller's proxy when there is one (none when its host is empty), else
// the environment's.
std::optional<Endpoint> ProxyFor(const std::string& host, bool secure, const std::optional<ListProxy>& given)
{
    if (given) {
        if (given->host.empty())
            return std::nullopt;
        // A port that is none stays unreachable: the fetch fails as any unreachable proxy does.
        const int32_t port = given->port > 0 && given->port <= 65535 ? given->port : 0;
        return Endpoint {given->host, std::to_string(port)};
    }
    std::string proxy = secure ? EnvironmentValue("https_proxy", "HTTPS_PROXY") : EnvironmentValue("http_proxy", "HTTP_PROXY");
    if (proxy.empty() || BypassesProxy(host))
        return std::nullopt;
    if (StartsWithIgnoringCase(proxy, "http://"))
        proxy = proxy.substr(7);
    return SplitHostPort(proxy.substr(0, proxy.find('/')), "80");
}

bool WaitFor(int fd, short events, int timeoutMs)
{
    pollfd entry {fd, events, 0};
    int ready;
    do {
        ready = poll(&entry, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

// A connected socket to the endpoint (each of its addresses in turn), or -1.
int Connect(const Endpoint& endpoint)
{
    if (endpoint.port == "0")
        return -1;
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string host(WithoutBrackets(endpoint.host));
    if (getaddrinfo(host.c_str(), endpoint.port.c_str(), &hints, &found) != 0)
        return -1;
    int connected = -1;
    for (addrinfo* candidate = found; candidate && connected < 0; candidate = candidate->ai_next) {
        const int fd = socket(candidate->ai_family, candidate->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, candidate->ai_protocol);
        if (fd < 0)
            continue;
        int result = connect(fd, candidate->ai_addr, candidate->ai_addrlen);
        if (result < 0 && errno == EINPROGRESS && WaitFor(fd, POLLOUT, kConnectTimeoutMs)) {
            int error = 0;
            socklen_t length = sizeof error;
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
            result = error == 0 ? 0 : -1;
        }
        if (result == 0)
            connected = fd;
        else
            close(fd);
    }
    freeaddrinfo(found);
    return connected;
}

bool SendAll(ByteStream& stream, const std::string& bytes)
{
    try {
        stream.SendAll(bytes.data(), bytes.size(), kReceiveTimeoutMs);
        return true;
    } catch (const SocketFailure&) {
        return false;
    }
}

// What the server sent until it closed: the head up to its blank line (or
// all of it, when no blank line came), and the body after it.
struct RawAnswer {
    std::string head;
    std::string body;
};

// Everything the server sends until it closes; nullopt when it falls silent
// or too slow. An answer past the limit (its head allowed for) fails. A TLS
// failure on the way is left to the caller. The body goes straight into a
// string of its own, so it never has to be moved out from behind the head.
std::optional<RawAnswer> ReceiveToClose(ByteStream& stream, const ListFetchLimits& limits)
{
    constexpr uint64_t kHeadAllowance = 64 * 1024;
    LowSpeedRule pace({limits.lowSpeedBytes, limits.lowSpeedTimeMs});
    RawAnswer answer;
    bool inBody = false;
    char buffer[65536];
    for (;;) {
        ByteStream::Received received {};
        try {
            received = stream.Receive(buffer, sizeof buffer, pace.BoundedWait(kReceiveTimeoutMs));
        } catch (const SocketFailure&) {
            return answer.head.empty() ? std::nullopt : std::optional<RawAnswer>(std::move(answer));
        }
        if (received.outcome == ByteStream::Outcome::TimedOut)
            return std::nullopt;
        if (received.outcome == ByteStream::Outcome::Closed)
            return answer;
        if (answer.head.size() + answer.body.size() + received.size > limits.maxBytes + kHeadAllowance)
            throw Error(ListTooLargeMessage(limits.maxBytes));
        if (inBody) {
            answer.body.append(buffer, received.size);
        } else {
            answer.head.append(buffer, received.size);
            const size_t blankLine = answer.head.find("\r\n\r\n");
            if (blankLine != std::string::npos) {
                inBody = true;
                // Address space for the largest body allowed, which costs
                // memory only as the body fills it: growing by copies would
                // leave the outgrown buffers in the heap while the list is read.
                answer.body.reserve(static_cast<size_t>(limits.maxBytes));
                PreferLargePages(answer.body.data(), answer.body.capacity());
                answer.body.append(answer.head, blankLine + 4);
                answer.head.resize(blankLine + 4);
            }
        }
        pace.Moved(received.size);
        if (pace.Broken())
            return std::nullopt;
    }
}

struct Answer {
    int status = 0;
    std::string location;
    bool chunked = false;
    std::optional<size_t> contentLength;
    std::string body;
};

// The value of the first header field of that name after the status line;
// empty when there is none.
std::string HeaderValue(std::string_view headers, std::string_view name)
{
    size_t lineStart = headers.find("\r\n");
    while (lineStart != std::string_view::npos && lineStart + 2 < headers.size()) {
        lineStart += 2;
        const size_t lineEnd = headers.find("\r\n", lineStart);
        const std::optional<HeaderField> field = HeaderFieldOf(headers.substr(lineStart, lineEnd - lineStart));
        if (field && EqualsIgnoringCase(field->name, name))
            return std::string(field->value);
        lineStart = lineEnd;
    }
    return {};
}

// A whole chunked body, leniently: it ends at a size line that is not one,
// at the last chunk, or where the bytes end.
std::string DecodeChunked(const std::string& body)
{
    std::string decoded;
    size_t at = 0;
    while (at < body.size()) {
        const size_t lineEnd = body.find("\r\n", at);
        if (lineEnd == std::string::npos)
            break;
        const uint64_t size = ChunkSizeOf(std::string_view(body).substr(at, lineEnd - at)).value_or(0);
        if (size == 0)
            break;
        decoded += body.substr(lineEnd + 2, static_cast<size_t>(size));
        at = lineEnd + 2 + static_cast<size_t>(size) + 2;
    }
    return decoded;
}

// Takes the raw answer over, so the body is not copied.
std::optional<Answer> ParseAnswer(RawAnswer raw, const ListFetchLimits& limits)
{
    const std::string& head = raw.head;
    const size_t headerEnd = head.find("\r\n\r\n");
    if (head.compare(0, 5, "HTTP/") != 0 || headerEnd == std::string::npos)
        return std::nullopt;
    const std::string headers = head.substr(0, headerEnd + 2);
    Answer answer;
    answer.status = StatusCodeOf(headers.substr(0, headers.find("\r\n")));
    answer.location = HeaderValue(headers, "Location");
    answer.chunked = EqualsIgnoringCase(HeaderValue(headers, "Transfer-Encoding"), "chunked");
    const std::string length = HeaderValue(headers, "Content-Length");
    if (!length.empty() && length.size() < 16 && length.find_first_not_of("0123456789") == std::string::npos)
        answer.contentLength = std::stoull(length);
    if (raw.body.size() > limits.maxBytes)
        throw Error(ListTooLargeMessage(limits.maxBytes));
    answer.body = std::move(raw.body);
    if (answer.chunked)
        answer.body = DecodeChunked(answer.body);
    return answer;
}

// The next address of a redirect: absolute http or https, or a path on the same host.
std::optional<std::string> RedirectTarget(const std::string& scheme, const std::string& authority, const std::string& location)
{
    if (ListSchemeLength(location) > 0)
        return location;
    if (!location.empty() && location[0] == '/')
        return scheme + authority + location;
    return std::nullopt;
}

// The Proxy-Authorization value for the caller's proxy; empty when no
// credentials go to it.
std::string ProxyAuthorization(const std::optional<ListProxy>& given)
{
    if (!given || !given->sendCredentials)
        return {};
    const std::string pair = given->user + ":" + given->password;
    std::string encoded(4 * ((pair.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
        reinterpret_cast<const unsigned char*>(pair.data()), static_cast<int>(pair.size()));
    encoded.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return "Basic " + encoded;
}

// Asks the proxy for a tunnel to `authority`; false when it does not open one.
bool OpenTunnel(ByteStream& stream, const std::string& authority, const std::string& proxyAuthorization)
{
    if (!SendAll(stream, TunnelRequest(authority, kUserAgent, proxyAuthorization)))
        return false;
    // Byte by byte, so nothing of the TLS that follows is taken in.
    std::string head;
    char byte = 0;
    while (head.size() < 16384 && head.find("\r\n\r\n") == std::string::npos) {
        try {
            const ByteStream::Received received = stream.Receive(&byte, 1, kReceiveTimeoutMs);
            if (received.outcome != ByteStream::Outcome::Data)
                return false;
        } catch (const SocketFailure&) {
            return false;
        }
        head += byte;
    }
    const int32_t status = StatusCodeOf(head.substr(0, head.find("\r\n")));
    return head.compare(0, 5, "HTTP/") == 0 && status >= 200 && status <= 299;
}

// The stream to the server for one hop: a TCP connection (to the proxy when
// one applies), the tunnel and TLS for https. Null when it cannot be made;
// TlsFailure when TLS fails.
std::unique_ptr<ByteStream> OpenStream(const Endpoint& target, const std::string& authority, bool secure,
    const std::optional<Endpoint>& proxy, const std::string& proxyAuthorization)
{
    const int fd = Connect(proxy ? *proxy : target);
    if (fd < 0)
        return nullptr;
    std::unique_ptr<ByteStream> stream = std::make_unique<TcpConnection>(fd);
    if (!secure)
        return stream;
    if (proxy && !OpenTunnel(*stream, authority, proxyAuthorization))
        return nullptr;
    try {
        return TlsStream::Start(std::move(stream), std::string(WithoutBrackets(target.host)), kConnectTimeoutMs);
    } catch (const SocketFailure&) {
        return nullptr;
    }
}

}  // namespace

std::string FetchListDocument(const std::string& address, const ListFetchLimits& limits, ListRedirects redirects,
    const std::optional<ListProxy>& givenProxy, int32_t* status)
{
    if (status)
        *status = 0;
    const size_t schemeLength = ListSchemeLength(address);
    const std::string shown = address.substr(schemeLength);
    const std::string notFound = ListNotFoundMessage(shown);
    std::string current = address;
    try {
        for (int hop = 0; hop <= kMaxRedirects; ++hop) {
            const size_t currentSchemeLength = ListSchemeLength(current);
            const bool secure = currentSchemeLength == 8;
            const std::string rest = current.substr(currentSchemeLength);
            const size_t slash = rest.find('/');
            const std::string authority = rest.substr(0, slash);
            const std::string resource = slash == std::string::npos ? "" : rest.substr(slash + 1, kMaxResource);
            const Endpoint target = SplitHostPort(authority, secure ? "443" : "80");
            const std::optional<Endpoint> proxy = ProxyFor(target.host, secure, givenProxy);
            const std::string proxyAuthorization = proxy ? ProxyAuthorization(givenProxy) : std::string();

            const std::unique_ptr<ByteStream> stream = OpenStream(target, authority, secure, proxy, proxyAuthorization);
            if (!stream)
                throw Error(notFound);
            const bool viaProxy = proxy && !secure;
            const std::string requestTarget = viaProxy ? "http://" + authority + "/" + resource : "/" + resource;
            // The header lines WinINet sends for such a request, in its order.
            std::string request = "GET " + requestTarget + " HTTP/1.0\r\nHost: " + authority + "\r\nUser-Agent: " + kUserAgent
                + "\r\n";
            if (viaProxy && !proxyAuthorization.empty())
                request += "Proxy-Authorization: " + proxyAuthorization + "\r\n";
            request += "\r\n";
            if (!SendAll(*stream, request))
                throw Error(notFound);
            std::optional<RawAnswer> raw = ReceiveToClose(*stream, limits);
            if (!raw)
                throw Error(notFound);
            std::optional<Answer> answer = ParseAnswer(std::move(*raw), limits);
            if (!answer)
                throw Error(notFound);
            if (status)
                *status = answer->status;
            // Over TLS a list that ends at the close is whole only after close_notify.
            if (!stream->EndedCleanly() && !(answer->contentLength && *answer->contentLength == answer->body.size()))
                throw TlsFailure(TlsFault::CutOff);
            if (answer->status >= 300 && answer->status < 400 && answer->status != 304 && !answer->location.empty()) {
                if (const auto next = RedirectTarget(current.substr(0, currentSchemeLength), authority, answer->location)) {
                    if (redirects == ListRedirects::SameOrigin && ListOrigin(*next) != ListOrigin(address))
                        throw Error(ListRedirectRefusedMessage(current, *next));
                    current = *next;
                    continue;
                }
            }
            if (answer->body.empty())
                throw Error(notFound);
            const std::string firstBlock = answer->body.substr(0, kFirstBlock);
            if (std::string(firstBlock.c_str()).find("404 Not Found") != std::string::npos)
                throw Error("Http data not available");
            return std::move(answer->body);
        }
    } catch (const TlsFailure& failure) {
        throw Error(ListNotFoundMessage(shown, failure.what()));
    }
    throw Error(notFound);
}

}  // namespace zsr::platform
