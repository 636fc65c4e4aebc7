// Time-outs read "Connect timed out." and "Read Timeout"; everything else the
// socket layer reports becomes "Socket Error # n" with its Windows Sockets text.
#include "common/http/Connection.h"

#include <algorithm>

#include "common/http/HostAddress.h"
#include "common/http/HttpErrors.h"
#include "common/http/SocketErrorText.h"
#include "common/text/Text.h"

namespace zsr::http {
namespace {

[[noreturn]] void Rethrow(const platform::SocketFailure& failure)
{
    throw SocketError(SocketErrorMessage(failure.Number()), failure.Number());
}

}  // namespace

Connection::Connection(const std::string& host, uint16_t port, int connectTimeoutMs, size_t receiveBufferSize)
    : m_host(host), m_port(port), m_input(*this, receiveBufferSize)
{
    const platform::Ipv4Address address = AddressOfHost(host);
    try {
        m_socket = platform::TcpConnection::Connect(address, port, connectTimeoutMs);
    } catch (const platform::SocketFailure& failure) {
        Rethrow(failure);
    } catch (const platform::ConnectTimedOut&) {
        throw TimeoutError("Connect timed out.");
    }
}

bool Connection::Leads(const std::string& host, uint16_t port) const
{
    return port == m_port && EqualsIgnoringCase(host, m_host);
}

void Connection::Send(const char* data, size_t size, int waitMs)
{
    // In pieces, so the low-speed rule is looked at while a large body goes out.
    constexpr size_t kPiece = 64 * 1024;
    try {
        while (size > 0) {
            if (m_pace.Broken())
                throw platform::SocketFailure(platform::kWsaTimedOut);
            const size_t piece = std::min(size, kPiece);
            m_socket->SendAll(data, piece, m_pace.BoundedWait(waitMs));
            m_pace.Moved(piece);
            data += piece;
            size -= piece;
        }
    } catch (const platform::SocketFailure& failure) {
        Rethrow(failure);
    }
}

size_t Connection::Receive(char* buffer, size_t capacity, int waitMs)
{
    if (m_pace.Broken())
        throw TimeoutError("Read Timeout");
    platform::TcpConnection::Received received {};
    try {
        received = m_socket->Receive(buffer, capacity, m_pace.BoundedWait(waitMs));
    } catch (const platform::SocketFailure& failure) {
        Rethrow(failure);
    }
    if (received.outcome == platform::TcpConnection::Outcome::TimedOut)
        throw TimeoutError("Read Timeout");
    if (received.outcome != platform::TcpConnection::Outcome::Data)
        return 0;
    m_pace.Moved(received.size);
    return received.size;
}

bool Connection::GoneStale(int waitMs)
{
    return m_input.HasBufferedBytes() || m_socket->HasNews(waitMs);
}

}  // namespace zsr::http
