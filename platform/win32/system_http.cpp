// Win32: the file list fetched through WinINet, as the XML document component
// does: agent "XMLPartner" with the account's preconfigured internet options,
// an HTTP/1.0 GET that bypasses the cache, the whole body read. https uses
// WinINet's own TLS and certificate checks, none of them waived; its refusals
// read as the TLS layer's messages.
#include "platform/system_http.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <cstring>

#include "base/Error.h"
#include "base/LowSpeedRule.h"
#include "platform/tls.h"

namespace zsr::platform {
namespace {

constexpr size_t kMaxResource = 2048;

class InternetHandle {
public:
    explicit InternetHandle(HINTERNET handle) : m_handle(handle) {}
    ~InternetHandle()
    {
        if (m_handle)
            InternetCloseHandle(m_handle);
    }
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    HINTERNET Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

private:
    HINTERNET m_handle;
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

}  // namespace

std::string FetchListDocument(const std::string& address, const ListFetchLimits& limits)
{
    const size_t schemeLength = ListSchemeLength(address);
    const bool secure = schemeLength == 8;
    const std::string rest = address.substr(schemeLength);
    const std::string notFound = ListNotFoundMessage(rest);
    const size_t slash = rest.find('/');
    // Everything before the first '/' names the server. A port written after
    // the last ':' is honoured, as the script's other requests honour it;
    // without one (or with one that is no number) the default port applies.
    std::string host = rest.substr(0, slash);
    INTERNET_PORT port = secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
    const size_t colon = host.rfind(':');
    if (colon != std::string::npos && colon + 1 < host.size() && colon + 6 >= host.size()
        && host.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
        const unsigned long number = std::stoul(host.substr(colon + 1));
        if (number > 0 && number < 65536) {
            port = static_cast<INTERNET_PORT>(number);
            host.resize(colon);
        }
    }
    const std::string resource = slash == std::string::npos ? "" : rest.substr(slash + 1, kMaxResource);

    InternetHandle internet(InternetOpenA("XMLPartner", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!internet)
        throw Error(notFound);
    InternetHandle connection(InternetConnectA(internet.Get(), host.c_str(), port, nullptr, nullptr,
        INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection)
        throw Error(notFound);
    const DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | (secure ? INTERNET_FLAG_SECURE : 0);
    InternetHandle request(HttpOpenRequestA(connection.Get(), "GET", resource.c_str(), "HTTP/1.0", nullptr, nullptr, flags, 0));
    if (!request)
        throw Error(notFound);
    // No single wait may outlast the low-speed rule's span.
    DWORD waitMs = static_cast<DWORD>(limits.lowSpeedTimeMs);
    InternetSetOptionA(request.Get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &waitMs, sizeof waitMs);
    if (!HttpSendRequestA(request.Get(), nullptr, 0, nullptr, 0)) {
        if (const char* reason = TlsReasonOf(GetLastError()))
            throw Error(ListNotFoundMessage(rest, reason));
        throw Error(notFound);
    }

    LowSpeedRule pace({limits.lowSpeedBytes, limits.lowSpeedTimeMs});
    std::string body;
    char block[8192];
    bool first = true;
    for (;;) {
        // Only what has arrived, so a dripping server is seen between bytes
        // instead of inside one long read.
        DWORD available = 0;
        if (!InternetQueryDataAvailable(request.Get(), &available, 0, 0))
            throw Error(notFound);
        if (available == 0)
            break;
        if (pace.Broken())
            throw Error(notFound);
        DWORD read = 0;
        if (!InternetReadFile(request.Get(), block, std::min<DWORD>(available, sizeof block), &read) || read == 0)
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
