// TCP over IPv4 and IPv6 for the HTTP client and the tests' scripted servers:
// the addresses of a host name, connect with a time-out, send everything, receive what is there with a time-out, a
// quick look whether the peer closed, close. Failures carry Windows Sockets
// error numbers on every platform, so messages read the same everywhere.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zsr::platform {

// A failed socket operation, with its Windows Sockets error number.
class SocketFailure : public std::runtime_error {
public:
    explicit SocketFailure(int number) : std::runtime_error("socket error " + std::to_string(number)), m_number(number) {}
    int Number() const { return m_number; }

private:
    int m_number;
};

// A connection attempt that got no answer within its time-out.
class ConnectTimedOut : public std::runtime_error {
public:
    ConnectTimedOut() : std::runtime_error("connect timed out") {}
};

// Windows Sockets numbers the core tells apart.
inline constexpr int kWsaTimedOut = 10060;
inline constexpr int kWsaHostNotFound = 11001;

// An IPv4 address in host byte order (127.0.0.1 is 0x7F000001).
using Ipv4Address = uint32_t;

// One address of either family.
struct IpAddress {
    enum class Family { V4, V6 };
    Family family = Family::V4;
    // Network byte order: the first four for IPv4, all sixteen for IPv6.
    std::array<uint8_t, 16> bytes {};
    // The interface of a link-local IPv6 address; 0 otherwise.
    uint32_t scopeId = 0;

    static IpAddress V4(Ipv4Address address)
    {
        IpAddress result;
        for (int i = 0; i < 4; ++i)
            result.bytes[i] = static_cast<uint8_t>(address >> (24 - 8 * i));
        return result;
    }
    bool operator==(const IpAddress&) const = default;
};

// Every address of a host name by the system's name resolution, of both
// families, in the order the resolver gives them (it puts the ones this
// machine cannot reach last), each once. A numeric address (dotted IPv4, or
// IPv6 without brackets) is its own one address. SocketFailure 11001 when the
// name has no address.
std::vector<IpAddress> ResolveHost(const std::string& hostName);

// A connected stream of bytes that the HTTP client reads and writes: plain
// TCP, or TLS over it (platform/tls.h).
class ByteStream {
public:
    virtual ~ByteStream() = default;

    // Sends every byte; waits at most `timeoutMs` at a time for the peer to
    // take data (SocketFailure 10060 after that).
    virtual void SendAll(const char* data, size_t size, int timeoutMs) = 0;

    enum class Outcome { Data, Closed, TimedOut };
    struct Received {
        Outcome outcome;
        size_t size;  // bytes placed in the buffer when outcome is Data
    };
    // Receives what has arrived, up to `capacity` bytes, waiting at most
    // `timeoutMs` for the first byte. Closed means the peer ended its sending.
    virtual Received Receive(char* buffer, size_t capacity, int timeoutMs) = 0;

    // True when, within `waitMs`, the idle stream brought news: the peer
    // closed or reset it, or sent bytes nobody asked for.
    virtual bool HasNews(int waitMs) = 0;

    // After Receive said Closed: whether the peer ended the stream in the
    // proper way of its protocol. A TCP close always is.
    virtual bool EndedCleanly() const { return true; }
};

class TcpConnection final : public ByteStream {
public:
    // Connects, waiting at most `timeoutMs`: SocketFailure when refused or
    // unreachable, ConnectTimedOut when no answer came in time.
    static std::unique_ptr<TcpConnection> Connect(const IpAddress& address, uint16_t port, int timeoutMs);

    ~TcpConnection() override;
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    void SendAll(const char* data, size_t size, int timeoutMs) override;
    Received Receive(char* buffer, size_t capacity, int timeoutMs) override;
    // Readable within `waitMs`: closed, reset, or unasked bytes.
    bool HasNews(int waitMs) override;

    // Ends the connection with a reset instead of an orderly close.
    void Abort();

    // Built by Connect, and by a listener's accept, from a connected native socket.
    explicit TcpConnection(intptr_t handle) : m_handle(handle) {}

private:
    intptr_t m_handle;
};

}  // namespace zsr::platform
