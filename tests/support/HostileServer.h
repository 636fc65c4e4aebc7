// A server on 127.0.0.1 that misbehaves on purpose, for the client's bounds:
// each connection's request head is read, then a behaviour of the test's own
// talks to the client (endless lines, drips, silence, a slow reader) until
// the client leaves or the server stops.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/socket.h"
#include "tests/support/TcpListener.h"

namespace zsr::test {

class HostileServer {
public:
    // Ends the behaviour early: true once the server is stopping.
    using Stopping = std::function<bool()>;
    using Behaviour = std::function<void(platform::TcpConnection& client, const Stopping& stopping)>;

    explicit HostileServer(Behaviour behaviour);
    ~HostileServer();
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    std::string Url(const std::string& pathAndQuery) const;
    uint16_t Port() const { return m_listener->Port(); }
    // Bytes of request bodies (after the head) that the behaviours read.
    uint64_t BodyBytesRead() const { return m_bodyBytes; }
    void CountBodyBytes(uint64_t count) { m_bodyBytes += count; }

private:
    void Serve();

    Behaviour m_behaviour;
    std::unique_ptr<test::TcpListener> m_listener;
    std::atomic<bool> m_stop {false};
    std::atomic<uint64_t> m_bodyBytes {0};
    std::thread m_thread;
};

// Sends `bytes` again and again until the client leaves or the server stops.
void SendForever(platform::TcpConnection& client, const std::string& bytes, const HostileServer::Stopping& stopping);

// Sends `bytes` one at a time, `everyMs` apart; then stays silent.
void Drip(platform::TcpConnection& client, const std::string& bytes, int everyMs, const HostileServer::Stopping& stopping);

// Stays silent, reading nothing, until the server stops.
void StaySilent(const HostileServer::Stopping& stopping);

}  // namespace zsr::test
