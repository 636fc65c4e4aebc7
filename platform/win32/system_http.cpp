// Win32: the file list fetched through WinINet, as the XML document component
// does: agent "XMLPartner" with the account's preconfigured internet options
// (or the caller's own proxy),
// an HTTP/1.0 GET that bypasses the cache, the whole body read, redirects
// followed by WinINet or, when they must stay on the origin, checked and
// followed here. https uses WinINet's own TLS and certificate checks, none of
// them waived; its refusals read as the TLS layer's messages.
#include "platform/system_http.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "base/Error.h"
#include "base/HttpMessage.h"
#include "base/LowSpeedRule.h"
#include "platform/tls.h"

namespace zsr::platform {
namespace {

constexpr size_t kMaxResource = 2048;
constexpr int kMaxRedirects = 5;

class InternetHandle {
public:
    InternetHandle() = default;
    ~InternetHandle()
    {
        if (m_handle)
            InternetCloseHandle(m_handle);
    }
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    HINTERNET Get() const { return m_handle; }
    void Reset(HINTERNET handle)
    {
        if (m_handle)
            InternetCloseHandle(m_handle);
        m_handle = handle;
    }
    explicit operator bool() const { return m_handle != nullptr; }

private:
    HINTERNET m_handle = nullptr;
};

// WinINet's certificate and channel errors in the TLS layer's terms; nothing
// for the errors that only mean "not found".
const char* TlsReasonOf(DWORD error)
{
    switch (error) {
    case ERROR_INTERNET_INVALID_CA: return TlsFaultText(TlsFault::UnknownAuthority);
    case ERROR_INTERNET_SEC_CERT_DATE_INVALID: return TlsFaultText(TlsFault::Expired);
    case ERROR_INTERNET_SEC_CERT_CN_INVALID: return TlsFaultText(TlsFault::HostMismatch);
    case ERROR_INTERNET_SEC_CERT_ERRORS:
    case ERROR_INTERNET_SEC_INVALID_CERT:
    case ERROR_INTERNET_SEC_CERT_NO_REV:
    case ERROR_INTERNET_SEC_CERT_REV_FAILED:
    case ERROR_INTERNET_SEC_CERT_REVOKED: return TlsFaultText(TlsFault::Unverified);
    case ERROR_INTERNET_SECURITY_CHANNEL_ERROR:
    case ERROR_INTERNET_CLIENT_AUTH_CERT_NEEDED: return TlsFaultText(TlsFault::HandshakeRefused);
    default: return nullptr;
    }
}

// The server and resource of one address. A port written after the last ':'
// of the server's name is honoured, as the script's other requests honour it;
// without one (or with one that is no number) the default port applies.
struct Target {
    bool secure = false;
    std::string host;
    INTERNET_PORT port = INTERNET_DEFAULT_HTTP_PORT;
    std::string resource;
};

Target TargetOf(const std::string& address)
{
    Target target;
    const size_t schemeLength = ListSchemeLength(address);
    target.secure = schemeLength == 8;
    const std::string rest = address.substr(schemeLength);
    const size_t slash = rest.find('/');
    target.host = rest.substr(0, slash);
    target.port = target.secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
    const size_t colon = target.host.rfind(':');
    if (colon != std::string::npos && colon >= BracketedHostLength(target.host) && colon + 1 < target.host.size()
        && colon + 6 >= target.host.size()
        && target.host.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
        const unsigned long number = std::stoul(target.host.substr(colon + 1));
        if (number > 0 && number < 65536) {
            target.port = static_cast<INTERNET_PORT>(number);
            target.host.resize(colon);
        }
    }
    target.resource = slash == std::string::npos ? "" : rest.substr(slash + 1, kMaxResource);
    return target;
}

// One request, sent: the three handles WinINet needs for it.
struct SentRequest {
    InternetHandle internet;
    InternetHandle connection;
    InternetHandle request;
};

// The internet handle: the account's preconfigured options, or the caller's
// own proxy (every request through it, loopback included), or none at all.
HINTERNET OpenInternet(const std::optional<ListProxy>& proxy)
{
    if (!proxy)
        return InternetOpenA("XMLPartner", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (proxy->host.empty())
        return InternetOpenA("XMLPartner", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    if (proxy->port <= 0 || proxy->port > 65535)
        return nullptr;
    const std::string bare(WithoutBrackets(proxy->host));
    const std::string host = bare.find(':') != std::string::npos ? "[" + bare + "]" : bare;
    const std::string name = host + ":" + std::to_string(proxy->port);
    // WinINet passes loopback addresses by unless told not to.
    return InternetOpenA("XMLPartner", INTERNET_OPEN_TYPE_PROXY, name.c_str(), "<-loopback>", 0);
}

// The request's status code; 0 when there is none.
DWORD StatusOf(HINTERNET request)
{
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr))
        return 0;
    return status;
}

// Opens and sends the GET of `address`; throws the load's message when it
// cannot. Without `followRedirects` a redirect answer is returned as it is.
std::unique_ptr<SentRequest> SendRequest(const std::string& address, const std::string& shown, const ListFetchLimits& limits,
    bool followRedirects, const std::optional<ListProxy>& proxy)
{
    const Target target = TargetOf(address);
    const std::string notFound = ListNotFoundMessage(shown);
    auto sent = std::make_unique<SentRequest>();
    sent->internet.Reset(OpenInternet(proxy));
    if (!sent->internet)
        throw Error(notFound);
    sent->connection.Reset(InternetConnectA(sent->internet.Get(), target.host.c_str(), target.port, nullptr, nullptr,
        INTERNET_SERVICE_HTTP, 0, 0));
    if (!sent->connection)
        throw Error(notFound);
    const DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | (target.secure ? INTERNET_FLAG_SECURE : 0)
        | (followRedirects ? 0 : INTERNET_FLAG_NO_AUTO_REDIRECT);
    sent->request.Reset(
        HttpOpenRequestA(sent->connection.Get(), "GET", target.resource.c_str(), "HTTP/1.0", nullptr, nullptr, flags, 0));
    if (!sent->request)
        throw Error(notFound);
    // No single wait may outlast the low-speed rule's span.
    DWORD waitMs = static_cast<DWORD>(limits.lowSpeedTimeMs);
    InternetSetOptionA(sent->request.Get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &waitMs, sizeof waitMs);
    const bool credentials = proxy && !proxy->host.empty() && proxy->sendCredentials;
    if (credentials) {
        InternetSetOptionA(sent->request.Get(), INTERNET_OPTION_PROXY_USERNAME, const_cast<char*>(proxy->user.c_str()),
            static_cast<DWORD>(proxy->user.size()));
        InternetSetOptionA(sent->request.Get(), INTERNET_OPTION_PROXY_PASSWORD, const_cast<char*>(proxy->password.c_str()),
            static_cast<DWORD>(proxy->password.size()));
    }
    // A proxy that asks for the credentials first gets them on the same
    // request sent once more.
    for (int attempt = 1;; ++attempt) {
        if (!HttpSendRequestA(sent->request.Get(), nullptr, 0, nullptr, 0)) {
            if (const char* reason = TlsReasonOf(GetLastError()))
                throw Error(ListNotFoundMessage(shown, reason));
            throw Error(notFound);
        }
        if (!credentials || attempt == 2 || StatusOf(sent->request.Get()) != HTTP_STATUS_PROXY_AUTH_REQ)
            return sent;
    }
}

// Where a redirect answer leads: an absolute http or https address, or a path
// on the same server; nothing for any other answer.
std::optional<std::string> RedirectTarget(HINTERNET request, const std::string& address)
{
    const DWORD status = StatusOf(request);
    if (status < 300 || status >= 400 || status == 304)
        return std::nullopt;
    char location[4096];
    DWORD size = sizeof location;
    if (!HttpQueryInfoA(request, HTTP_QUERY_LOCATION, location, &size, nullptr) || size == 0)
        return std::nullopt;
    const std::string text(location, size);
    if (ListSchemeLength(text) > 0)
        return text;
    if (text[0] == '/')
        return address.substr(0, address.find('/', ListSchemeLength(address))) + text;
    return std::nullopt;
}

}  // namespace

std::string FetchListDocument(const std::string& address, const ListFetchLimits& limits, ListRedirects redirects,
    const std::optional<ListProxy>& proxy, int32_t* status)
{
    if (status)
        *status = 0;
    const std::string shown = address.substr(ListSchemeLength(address));
    const std::string notFound = ListNotFoundMessage(shown);
    // WinINet follows redirects by itself; when they must stay on the origin,
    // each is checked here first.
    const bool followRedirects = redirects == ListRedirects::Any;
    std::string current = address;
    std::unique_ptr<SentRequest> sent = SendRequest(current, shown, limits, followRedirects, proxy);
    for (int hop = 0; !followRedirects; ++hop) {
        const std::optional<std::string> next = RedirectTarget(sent->request.Get(), current);
        if (!next)
            break;
        if (ListOrigin(*next) != ListOrigin(address))
            throw Error(ListRedirectRefusedMessage(current, *next));
        if (hop == kMaxRedirects)
            throw Error(notFound);
        current = *next;
        sent = SendRequest(current, shown, limits, followRedirects, proxy);
    }
    HINTERNET request = sent->request.Get();
    if (status)
        *status = static_cast<int32_t>(StatusOf(request));

    LowSpeedRule pace({limits.lowSpeedBytes, limits.lowSpeedTimeMs});
    std::string body;
    char block[8192];
    bool first = true;
    for (;;) {
        // Only what has arrived, so a dripping server is seen between bytes
        // instead of inside one long read.
        DWORD available = 0;
        if (!InternetQueryDataAvailable(request, &available, 0, 0))
            throw Error(notFound);
        if (available == 0)
            break;
        if (pace.Broken())
            throw Error(notFound);
        DWORD read = 0;
        if (!InternetReadFile(request, block, std::min<DWORD>(available, sizeof block), &read) || read == 0)
            break;
        pace.Moved(read);
        if (body.size() + read > limits.maxBytes)
            throw Error(ListTooLargeMessage(limits.maxBytes));
        if (first) {
            // The first block, as 8-bit text up to its first zero byte.
            const std::string text(block, strnlen(block, read));
            if (text.find("404 Not Found") != std::string::npos)
                throw Error("Http data not available");
            first = false;
        }
        body.append(block, read);
    }
    if (body.empty())
        throw Error(notFound);
    return body;
}

}  // namespace zsr::platform
