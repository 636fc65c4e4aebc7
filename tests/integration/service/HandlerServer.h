// A small HTTP server on 127.0.0.1 whose answers a test writes by hand, one
// request at a time, so it can hold an answer back (a long upload or fetch)
// or fail exactly one kind of request. Every answer closes its connection.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/socket.h"
#include "tests/support/TcpListener.h"

namespace zsr::test {

struct HandlerRequest {
    std::string method;
    std::string target;  // path and query as sent
    std::string body;
};

// The connection of one request: the handler sends the answer through it.
class HandlerReply {
public:
    explicit HandlerReply(platform::TcpConnection& connection) : m_connection(connection) {}
    void Send(const std::string& bytes);
    // A whole answer with Content-Length and "Connection: close".
    void Answer(int status, const std::string& reason, const std::string& body,
        const std::string& contentType = "text/html");

private:
    platform::TcpConnection& m_connection;
};

class HandlerServer {
public:
    using Handler = std::function<void(const HandlerRequest&, HandlerReply&)>;
    explicit HandlerServer(Handler handler);
    ~HandlerServer();
    HandlerServer(const HandlerServer&) = delete;
    HandlerServer& operator=(const HandlerServer&) = delete;

    std::string Url(const std::string& pathAndQuery) const;

private:
    void Serve();

    Handler m_handler;
    std::unique_ptr<test::TcpListener> m_listener;
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
};

}  // namespace zsr::test
