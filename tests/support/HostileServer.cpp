// One connection at a time on a thread of its own; every wait is short and
// looks at the stop flag, so the server ends promptly with its test.
#include "tests/support/HostileServer.h"

#include <chrono>

namespace zsr::test {
namespace {

constexpr int kPollMs = 50;

// Reads up to the empty line that ends the request head; false when the client left.
bool ReadRequestHead(platform::TcpConnection& client, const HostileServer::Stopping& stopping)
{
    std::string head;
    char byte = 0;
    while (!stopping() && head.find("\r\n\r\n") == std::string::npos) {
        const auto received = client.Receive(&byte, 1, kPollMs);
        if (received.outcome == platform::TcpConnection::Outcome::Closed)
            return false;
        if (received.outcome == platform::TcpConnection::Outcome::Data)
            head += byte;
    }
    return !stopping();
}

}  // namespace

HostileServer::HostileServer(Behaviour behaviour)
    : m_behaviour(std::move(behaviour)), m_listener(test::TcpListener::OpenLoopback()), m_thread([this] { Serve(); })
{
}

HostileServer::~HostileServer()
{
    m_stop = true;
    m_thread.join();
}

std::string HostileServer::Url(const std::string& pathAndQuery) const
{
    return "http://127.0.0.1:" + std::to_string(Port()) + pathAndQuery;
}

void HostileServer::Serve()
{
    const Stopping stopping = [this] { return m_stop.load(); };
    while (!m_stop) {
        std::unique_ptr<platform::TcpConnection> client = m_listener->Accept(kPollMs);
        if (!client)
            continue;
        try {
            if (ReadRequestHead(*client, stopping))
                m_behaviour(*client, stopping);
        } catch (const platform::SocketFailure&) {
            // The client went away: the next connection is served as usual.
        }
    }
}

void SendForever(platform::TcpConnection& client, const std::string& bytes, const HostileServer::Stopping& stopping)
{
    while (!stopping()) {
        try {
            client.SendAll(bytes.data(), bytes.size(), kPollMs);
        } catch (const platform::SocketFailure& failure) {
            if (failure.Number() != platform::kWsaTimedOut)
                return;  // the client left
        }
    }
}

void Drip(platform::TcpConnection& client, const std::string& bytes, int everyMs, const HostileServer::Stopping& stopping)
{
    for (const char byte : bytes) {
        for (int waited = 0; waited < everyMs; waited += kPollMs) {
            if (stopping())
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
        }
        client.SendAll(&byte, 1, kPollMs);
    }
    StaySilent(stopping);
}

void StaySilent(const HostileServer::Stopping& stopping)
{
    while (!stopping())
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
}

}  // namespace zsr::test
