// One connection of a client, to a host (or proxy) and port, plain TCP or
// TLS over it, with the input buffer that outlives a single answer. Turns the
// platform's socket and TLS failures into the messages users read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/http/ByteChannel.h"
#include "common/http/HostAddress.h"
#include "common/http/InputBuffer.h"
#include "base/LowSpeedRule.h"
#include "platform/socket.h"

namespace zsr::http {

class Connection final : public ByteChannel {
public:
    // Resolves the host and connects to its addresses in turn, each with the
    // whole time-out, until one takes the connection. When none does, the
    // last one's failure: SocketError ("Socket Error # n" CR LF text) or
    // TimeoutError "Connect timed out.".
    Connection(const std::string& host, uint16_t port, int connectTimeoutMs, size_t receiveBufferSize,
        const HostResolver& resolve = platform::ResolveHost);

    // Runs TLS for `serverName` over the connection (inside a proxy's tunnel
    // to `tunnelTarget` when that is not empty): TlsError with the TLS
    // failure's message when the handshake or the certificate fails.
    void StartTls(const std::string& serverName, const std::string& tunnelTarget, int timeoutMs);

    const std::string& Host() const { return m_host; }
    uint16_t Port() const { return m_port; }
    // Same host and port, and the same TLS server and tunnel (none for http).
    bool Leads(const std::string& host, uint16_t port, const std::string& tlsServerName = {},
        const std::string& tunnelTarget = {}) const;

    // A request begins: its low-speed rule starts counting.
    void StartRequest(LowSpeedLimit limit) { m_pace = LowSpeedRule(limit); }

    // SocketError when the connection breaks, or the peer takes nothing for
    // `waitMs` or too little under the low-speed rule (10060, timed out).
    void Send(const char* data, size_t size, int waitMs);
    // TimeoutError "Read Timeout" also when the low-speed rule is broken.
    size_t Receive(char* buffer, size_t capacity, int waitMs) override;

    InputBuffer& Input() { return m_input; }

    // Whether an idle kept connection is no longer fit for a request: the
    // server closed it (looked for during `waitMs`), or sent unasked bytes.
    bool GoneStale(int waitMs);

    // After the peer closed: whether it ended the stream properly (TLS needs
    // close_notify). A body that ends at the close is whole only then.
    bool EndedCleanly() const { return m_stream->EndedCleanly(); }

private:
    std::string m_host;
    uint16_t m_port;
    std::string m_tlsServerName;
    std::string m_tunnelTarget;
    std::unique_ptr<platform::ByteStream> m_stream;
    InputBuffer m_input;
    LowSpeedRule m_pace;
};

}  // namespace zsr::http
