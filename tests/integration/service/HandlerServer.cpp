// Accepts connections one after another, reads one request from each and
// lets the test's handler answer it.
#include "tests/integration/service/HandlerServer.h"

#include <cstdlib>
#include <optional>

namespace zsr::test {

namespace {

// Limits each single receive or send, not a whole request.
constexpr int kWaitMs = 10'000;

// Collects bytes until the head and the announced body are complete. Returns nothing if a receive
// brings no data first, be it a close, an error or a timeout.
std::optional<HandlerRequest> ReadRequest(platform::TcpConnection& connection)
{
    std::string bytes;
    char buffer[65536];
    size_t headEnd = std::string::npos;
    size_t contentLength = 0;
    for (;;) {
        if (headEnd == std::string::npos) {
            headEnd = bytes.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                const std::string head = bytes.substr(0, headEnd);
                // The leading line break ties the match to the start of a header line. Only these
                // two spellings are found; without either the length stays 0 and the request ends
                // with its head.
                for (const char* name : {"\r\nContent-Length:", "\r\ncontent-length:"}) {
                    const size_t field = head.find(name);
                    if (field != std::string::npos)
                        contentLength = std::strtoul(head.c_str() + field + std::string(name).size(), nullptr, 10);
                }
            }
        }
        // The 4 is the blank line's "\r\n\r\n": a head of 100 bytes and a body of 20 need 124
        // bytes.
        if (headEnd != std::string::npos && bytes.size() >= headEnd + 4 + contentLength)
            break;
        const auto received = connection.Receive(buffer, sizeof buffer, kWaitMs);
        if (received.outcome != platform::TcpConnection::Outcome::Data)
            return std::nullopt;
        bytes.append(buffer, received.size);
    }
    HandlerRequest request;
    const size_t methodEnd = bytes.find(' ');
    const size_t targetEnd = bytes.find(' ', methodEnd + 1);
    request.method = bytes.substr(0, methodEnd);
    // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so 6 characters from position 4 give
    // "/a?b=1".
    request.target = bytes.substr(methodEnd + 1, targetEnd - methodEnd - 1);
    request.body = bytes.substr(headEnd + 4, contentLength);
    return request;
}

}  // namespace

// Sends the bytes unchanged, so a handler can deliver an answer in pieces.
void HandlerReply::Send(const std::string& bytes)
{
    m_connection.SendAll(bytes.data(), bytes.size(), kWaitMs);
}

void HandlerReply::Answer(int status, const std::string& reason, const std::string& body, const std::string& contentType)
{
    Send("HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " + contentType
        + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
}

HandlerServer::HandlerServer(Handler handler)
    : m_handler(std::move(handler)), m_listener(test::TcpListener::OpenLoopback())
{
    // Started last, once the handler and the listener that the thread uses are in place.
    m_thread = std::thread([this] { Serve(); });
}

HandlerServer::~HandlerServer()
{
    m_stop = true;
    // Waits for a handler still running, so a handler blocked for good would block here too.
    m_thread.join();
}

std::string HandlerServer::Url(const std::string& pathAndQuery) const
{
    return "http://127.0.0.1:" + std::to_string(m_listener->Port()) + pathAndQuery;
}

void HandlerServer::Serve()
{
    while (!m_stop) {
        // The short wait lets the loop notice m_stop when no client connects.
        std::unique_ptr<platform::TcpConnection> connection = m_listener->Accept(100);
        if (!connection)
            continue;
        try {
            if (const auto request = ReadRequest(*connection)) {
                HandlerReply reply(*connection);
                m_handler(*request, reply);
            }
        } catch (const std::exception&) {
            // The client went away; the next connection is served as usual.
        }
    }
}

}  // namespace zsr::test
