// Time-outs read "Connect timed out." and "Read Timeout"; everything else the
// socket layer reports becomes "Socket Error # n" with its Windows Sockets
// text, and TLS failures keep the message of the TLS layer's table.
#include "common/http/Connection.h"

#include <algorithm>

#include "common/http/HttpErrors.h"
#include "common/http/SocketErrorText.h"
#include "base/Text.h"
#include "platform/tls.h"

namespace zsr::http {
namespace {

// Moves one connection's bytes over a stream that starts as plain TCP and may be replaced by a TLS
// one. The constructor connects, StartTls wraps the stream before any encrypted traffic, and Send
// and Receive then share m_pace, asking it before each transfer and telling it how much moved. The
// input buffer is built on this same object as its channel. Platform failures are caught at each
// step and thrown again as the client's own error types.
[[noreturn]] void Rethrow(const platform::SocketFailure& failure)
{
    throw SocketError(SocketErrorMessage(failure.Number()), failure.Number());
}

}  // namespace

Connection::Connection(const std::string& host, uint16_t port, int connectTimeoutMs, size_t receiveBufferSize,
    const HostResolver& resolve)
    : m_host(host), m_port(port), m_input(*this, receiveBufferSize)
{
    const std::vector<platform::IpAddress> addresses = AddressesOfHost(host, resolve);
    // Failures before the last address are swallowed to give the next one its turn, so the waits
    // add up: three silent addresses at 60 s each can take 180 s.
    for (size_t i = 0; i < addresses.size(); ++i) {
        const bool last = i + 1 == addresses.size();
        try {
            m_stream = platform::TcpConnection::Connect(addresses[i], port, connectTimeoutMs);
            return;
        } catch (const platform::SocketFailure& failure) {
            if (last)
                Rethrow(failure);
        } catch (const platform::ConnectTimedOut&) {
            if (last)
                throw TimeoutError("Connect timed out.");
        }
    }
}

void Connection::StartTls(const std::string& serverName, const std::string& tunnelTarget, int timeoutMs)
{
    try {
        m_stream = platform::TlsStream::Start(std::move(m_stream), serverName, timeoutMs);
    } catch (const platform::SocketFailure& failure) {
        Rethrow(failure);
    } catch (const platform::TlsFailure& failure) {
        throw TlsError(failure.what());
    }
    // Recorded only after the handshake has succeeded. Leads compares both names, so a plain
    // connection, where they are empty, is not taken for a request that names a TLS server.
    m_tlsServerName = serverName;
    m_tunnelTarget = tunnelTarget;
}

bool Connection::Leads(const std::string& host, uint16_t port, const std::string& tlsServerName,
    const std::string& tunnelTarget) const
{
    return port == m_port && EqualsIgnoringCase(host, m_host) && EqualsIgnoringCase(tlsServerName, m_tlsServerName)
        && EqualsIgnoringCase(tunnelTarget, m_tunnelTarget);
}

void Connection::Send(const char* data, size_t size, int waitMs)
{
    // In pieces, so the low-speed rule is looked at while a large body goes out.
    constexpr size_t kPiece = 64 * 1024;
    try {
        while (size > 0) {
            // Thrown as a socket failure so that the handler below reports it like a time-out of
            // the socket itself.
            if (m_pace.Broken())
                throw platform::SocketFailure(platform::kWsaTimedOut);
            const size_t piece = std::min(size, kPiece);
            // The wait applies to each piece and not to the whole: 200 KB go out as four pieces,
            // each with its own wait.
            m_stream->SendAll(data, piece, m_pace.BoundedWait(waitMs));
            m_pace.Moved(piece);
            data += piece;
            size -= piece;
        }
    } catch (const platform::SocketFailure& failure) {
        Rethrow(failure);
    } catch (const platform::TlsFailure& failure) {
        throw TlsError(failure.what());
    }
}

size_t Connection::Receive(char* buffer, size_t capacity, int waitMs)
{
    if (m_pace.Broken())
        throw TimeoutError("Read Timeout");
    platform::ByteStream::Received received {};
    try {
        received = m_stream->Receive(buffer, capacity, m_pace.BoundedWait(waitMs));
    } catch (const platform::SocketFailure& failure) {
        Rethrow(failure);
    } catch (const platform::TlsFailure& failure) {
        throw TlsError(failure.what());
    }
    if (received.outcome == platform::ByteStream::Outcome::TimedOut)
        throw TimeoutError("Read Timeout");
    // Any outcome other than data or a time-out is reported as the peer's close, which ByteChannel
    // expresses as 0; EndedCleanly tells whether it was a proper one.
    if (received.outcome != platform::ByteStream::Outcome::Data)
        return 0;
    m_pace.Moved(received.size);
    return received.size;
}

bool Connection::GoneStale(int waitMs)
{
    // No answer is due on an idle connection, so buffered bytes already rule it out, and looking
    // at them first spares the wait.
    return m_input.HasBufferedBytes() || m_stream->HasNews(waitMs);
}

}  // namespace zsr::http
