// Time-outs read "Connect timed out." and "Read Timeout"; everything else the
// socket layer reports becomes "Socket Error # n" with its Windows Sockets
// text, and TLS failures keep the message of the TLS layer's table.
#include "common/http/Connection.h"

#include "common/http/HostAddress.h"
#include "common/http/HttpErrors.h"
#include "common/http/SocketErrorText.h"
#include "common/text/Text.h"
#include "platform/tls.h"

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
        m_stream = platform::TcpConnection::Connect(address, port, connectTimeoutMs);
    } catch (const platform::SocketFailure& failure) {
        Rethrow(failure);
    } catch (const platform::ConnectTimedOut&) {
        throw TimeoutError("Connect timed out.");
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
    try {
        m_stream->SendAll(data, size, waitMs);
    } catch (const platform::SocketFailure& failure) {
        Rethrow(failure);
    } catch (const platform::TlsFailure& failure) {
        throw TlsError(failure.what());
    }
}

size_t Connection::Receive(char* buffer, size_t capacity, int waitMs)
{
    platform::ByteStream::Received received {};
    try {
        received = m_stream->Receive(buffer, capacity, waitMs);
    } catch (const platform::SocketFailure& failure) {
        Rethrow(failure);
    } catch (const platform::TlsFailure& failure) {
        throw TlsError(failure.what());
    }
    if (received.outcome == platform::ByteStream::Outcome::TimedOut)
        throw TimeoutError("Read Timeout");
    return received.outcome == platform::ByteStream::Outcome::Data ? received.size : 0;
}

bool Connection::GoneStale(int waitMs)
{
    return m_input.HasBufferedBytes() || m_stream->HasNews(waitMs);
}

}  // namespace zsr::http
