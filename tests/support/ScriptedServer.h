// A raw TCP server on 127.0.0.1 (or ::1) for HTTP tests that need exact or broken
// answers: it records every request's bytes, answers each with the next
// prepared answer (delivered in random fragments), and can cut a connection
// after N bytes, reset it, or stall.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/socket.h"
#include "tests/support/TcpListener.h"

namespace zsr::test {

struct ScriptedAnswer {
    std::string bytes;               // sent once the request has arrived
    std::optional<size_t> cutAfter;  // close after this many bytes of `bytes`
    bool close = false;              // close the connection after sending
    bool reset = false;              // end the connection with a reset after sending
    bool stall = false;              // after sending, stay silent until the client leaves
    bool fragment = true;            // deliver in small random pieces
};

struct RecordedRequest {
    std::string bytes;  // request line, headers and body as received
    int connection;     // which accepted connection it came on, from 1
};

class ScriptedServer {
public:
    explicit ScriptedServer(Loopback loopback = Loopback::V4);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    uint16_t Port() const { return m_listener->Port(); }
    // "http://127.0.0.1:<port>" (or "http://[::1]:<port>") followed by `pathAndQuery`.
    std::string Url(const std::string& pathAndQuery) const;

    // The answer to the next request not yet answered. A request with no
    // answer left gets its connection closed.
    void Add(ScriptedAnswer answer);
    void Add(std::string bytes) { Add(ScriptedAnswer {std::move(bytes)}); }

    std::vector<RecordedRequest> Requests() const;
    int Connections() const;
    // Waits (up to a few seconds) until the server has closed every
    // connection it meant to close, so the client sees the close.
    void WaitUntilClosed();

private:
    void Serve();
    void ServeConnection(platform::TcpConnection& connection, int number);
    std::optional<std::string> ReadRequest(platform::TcpConnection& connection, std::string& pending);
    void Send(platform::TcpConnection& connection, const ScriptedAnswer& answer);

    std::unique_ptr<test::TcpListener> m_listener;
    std::string m_host;  // as an address writes it
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<ScriptedAnswer> m_answers;
    std::vector<RecordedRequest> m_requests;
    int m_connections = 0;
    bool m_closing = false;  // a connection is being closed by the server
    bool m_stop = false;
    unsigned m_seed;
    std::thread m_thread;
};

// A port on 127.0.0.1 where nothing listens.
uint16_t ClosedLoopbackPort();

// Finds `needle` in `haystack` ignoring ASCII letter case.
bool ContainsIgnoringCase(const std::string& haystack, const std::string& needle);

}  // namespace zsr::test
