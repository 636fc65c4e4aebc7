// TLS for https: a client session over a connected byte stream (OpenSSL on
// Linux, Schannel on Windows), version 1.2 or newer, the server's chain
// verified against the system's trusted roots and its name checked. Nothing
// turns the verification off. Also the one table of failure messages that
// both platforms, and the list fetch through the system's HTTP client, give.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/socket.h"

namespace zsr::platform {

enum class TlsFault {
    UnknownAuthority,   // the chain ends at no trusted root
    Expired,            // a certificate is outside its validity period
    HostMismatch,       // the certificate does not name the host
    Unverified,         // the chain does not verify for another reason
    HandshakeRefused,   // no TLS 1.2 or newer session could be agreed
    CutOff,             // the stream ended without close_notify
    Broken,             // a record that does not decrypt or parse
};

// The message users read for a fault, the same on every platform.
inline const char* TlsFaultText(TlsFault fault)
{
    switch (fault) {
    case TlsFault::UnknownAuthority: return "SSL certificate verify failed: unknown authority";
    case TlsFault::Expired: return "SSL certificate verify failed: certificate expired";
    case TlsFault::HostMismatch: return "SSL certificate verify failed: host name mismatch";
    case TlsFault::Unverified: return "SSL certificate verify failed";
    case TlsFault::HandshakeRefused: return "SSL handshake refused";
    case TlsFault::CutOff: return "SSL connection cut off without close_notify";
    case TlsFault::Broken: return "SSL connection broken";
    }
    return "SSL connection broken";
}

class TlsFailure : public std::runtime_error {
public:
    explicit TlsFailure(TlsFault fault) : std::runtime_error(TlsFaultText(fault)), m_fault(fault) {}
    TlsFault Fault() const { return m_fault; }

private:
    TlsFault m_fault;
};

// True for a dotted IPv4 address or an IPv6 address (without brackets);
// such hosts get no SNI and are checked against the certificate's IP addresses.
inline bool IsIpAddressLiteral(const std::string& host)
{
    if (host.find(':') != std::string::npos)
        return host.find_first_not_of("0123456789abcdefABCDEF:.") == std::string::npos;
    int parts = 0;
    size_t digits = 0;
    for (const char c : host) {
        if (c >= '0' && c <= '9') {
            if (++digits > 3)
                return false;
        } else if (c == '.' && digits > 0) {
            ++parts;
            digits = 0;
        } else {
            return false;
        }
    }
    return parts == 3 && digits > 0;
}

class TlsStream final : public ByteStream {
public:
    // Runs the handshake over `lower` for `hostName` (SNI unless it is an IP
    // address), each wait bounded by `timeoutMs`. TlsFailure when the peer
    // refuses or its certificate does not verify; SocketFailure when the
    // stream breaks.
    static std::unique_ptr<TlsStream> Start(std::unique_ptr<ByteStream> lower, const std::string& hostName, int timeoutMs);

    ~TlsStream() override;
    TlsStream(const TlsStream&) = delete;
    TlsStream& operator=(const TlsStream&) = delete;

    void SendAll(const char* data, size_t size, int timeoutMs) override;
    // Closed after close_notify and after a bare end of the lower stream;
    // EndedCleanly tells them apart.
    Received Receive(char* buffer, size_t capacity, int timeoutMs) override;
    // Reads through TLS: records that carry no data (TLS 1.3 session
    // tickets) are taken in and are no news.
    bool HasNews(int waitMs) override;
    bool EndedCleanly() const override;

    struct Impl;
    explicit TlsStream(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace zsr::platform
