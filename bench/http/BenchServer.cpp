// A small HTTP server for the client benchmark, fast enough that the clients,
// not the server, set the pace: one thread per connection, keep-alive, and
//   GET  ...?getFile=...   the file given on the command line, with its length
//   GET  ...?confirmFile=n "Confirmed n"
//   POST ...               the body read and dropped, "Received <n> bytes"
// "Expect: 100-continue" is answered at once, so curl does not wait for it.
// Usage: bench_http_server <port> <file>; runs until it is killed.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/socket.h"
#include "tests/support/TcpListener.h"

namespace {

using zsr::platform::TcpConnection;

// Accepts connections on a loopback port and gives each to a Session on its own detached thread. A
// Session repeats Serve, which reads one request head, drops any body, answers, and says whether
// the connection stays open. Bytes received beyond a head wait in m_pending, which the body step
// and the next head read use first. Sessions share no mutable state, as each has its own
// connection, buffers and copy of the file path.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

// Expects a lower-case head and name; an absent field gives an empty string. The leading line
// break ties the match to the start of a line, so "connection" does not match inside
// "proxy-connection". The 3 added to the name's length skips CR, LF and the colon.
std::string FieldOf(const std::string& lowerHead, const std::string& name)
{
    const size_t at = lowerHead.find("\r\n" + name + ":");
    if (at == std::string::npos)
        return "";
    size_t begin = at + name.size() + 3;
    while (begin < lowerHead.size() && lowerHead[begin] == ' ')
        ++begin;
    return lowerHead.substr(begin, lowerHead.find("\r\n", begin) - begin);
}

class Session {
public:
    Session(std::unique_ptr<TcpConnection> connection, const std::string& file) : m_connection(std::move(connection)), m_file(file) {}

    void Run()
    {
        // An exception leaving a thread's function would terminate the whole process, so a failed
        // connection ends its own session here.
        try {
            while (Serve()) {
            }
        } catch (const std::exception&) {
            // The client went away.
        }
    }

private:
    static constexpr int kWaitMs = 120'000;

    // Fills `m_pending` until it holds a whole request head; false at the close.
    bool ReadHead(std::string& head)
    {
        for (;;) {
            // Searches all pending bytes again after each receive, so an end mark split between
            // two receives is still found. For "GET / HTTP/1.1" the mark is at 14 and the head
            // takes 18 bytes.
            const size_t end = m_pending.find("\r\n\r\n");
            if (end != std::string::npos) {
                head = m_pending.substr(0, end + 4);
                m_pending.erase(0, end + 4);
                return true;
            }
            if (!Receive())
                return false;
        }
    }

    bool Receive()
    {
        const auto got = m_connection->Receive(m_buffer.data(), m_buffer.size(), kWaitMs);
        if (got.outcome != TcpConnection::Outcome::Data)
            return false;
        m_pending.append(m_buffer.data(), got.size);
        return true;
    }

    void Send(const std::string& bytes) { m_connection->SendAll(bytes.data(), bytes.size(), kWaitMs); }

    bool Serve()
    {
        std::string head;
        if (!ReadHead(head))
            return false;
        // For field lookups only; the target comes from the original head, so file names keep
        // their letter case.
        const std::string lower = Lower(head);
        const bool post = head.rfind("POST ", 0) == 0;
        const bool http10 = head.find(" HTTP/1.0\r\n") != std::string::npos;
        const std::string connection = FieldOf(lower, "connection");
        // HTTP/1.0 closes unless asked to keep the connection, later versions keep it unless asked
        // to close.
        const bool keep = http10 ? connection == "keep-alive" : connection != "close";
        const std::string target = head.substr(head.find(' ') + 1, head.find(' ', head.find(' ') + 1) - head.find(' ') - 1);

        if (post) {
            if (FieldOf(lower, "expect") == "100-continue")
                Send("HTTP/1.1 100 Continue\r\n\r\n");
            unsigned long long left = std::strtoull(FieldOf(lower, "content-length").c_str(), nullptr, 10);
            const unsigned long long total = left;
            // The receive that completed the head may have brought part of the body. With a length
            // of 1000 and 300 bytes pending, 300 are dropped here and 700 are still to be
            // received; pending bytes beyond the body stay for the next request.
            const size_t buffered = static_cast<size_t>(std::min<unsigned long long>(left, m_pending.size()));
            m_pending.erase(0, buffered);
            left -= buffered;
            while (left > 0) {
                const auto got = m_connection->Receive(m_buffer.data(), m_buffer.size(), kWaitMs);
                if (got.outcome != TcpConnection::Outcome::Data)
                    return false;
                // Capped at what is left, because the unsigned count would otherwise wrap round
                // and the loop would go on.
                left -= std::min<unsigned long long>(left, got.size);
            }
            Answer("Received " + std::to_string(total) + " bytes", keep);
        } else if (target.find("getFile=") != std::string::npos) {
            SendFile(keep);
        } else {
            // The 12 is the length of "confirmFile="; the rest is echoed still encoded, so "a%20b"
            // comes back as "Confirmed a%20b".
            const size_t name = target.find("confirmFile=");
            Answer(name == std::string::npos ? "OK" : "Confirmed " + target.substr(name + 12), keep);
        }
        return keep;
    }

    void Answer(const std::string& text, bool keep)
    {
        // The length tells a kept-alive client where this answer ends and the next begins.
        Send("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(text.size())
            + (keep ? "\r\n\r\n" : "\r\nConnection: close\r\n\r\n") + text);
    }

    void SendFile(bool keep)
    {
        std::FILE* file = std::fopen(m_file.c_str(), "rb");
        if (file == nullptr) {
            Send("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        std::fseek(file, 0, SEEK_END);
        const long long size = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
        Send("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(size)
            + (keep ? "\r\n\r\n" : "\r\nConnection: close\r\n\r\n"));
        // Sent in blocks of 1 MiB, so memory use does not grow with the file: 2.5 MiB goes out as
        // two full blocks and a half one.
        std::vector<char> block(1 << 20);
        for (;;) {
            const size_t got = std::fread(block.data(), 1, block.size(), file);
            if (got == 0)
                break;
            m_connection->SendAll(block.data(), got, kWaitMs);
        }
        std::fclose(file);
    }

    std::unique_ptr<TcpConnection> m_connection;
    std::string m_file;
    std::string m_pending;
    // Allocated once per session and overwritten by each receive, so its contents must be used or
    // copied before the next.
    std::vector<char> m_buffer = std::vector<char>(1 << 20);
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <port> <file>\n", argv[0]);
        return 2;
    }
    auto listener = zsr::test::TcpListener::OpenLoopback(static_cast<uint16_t>(std::atoi(argv[1])));
    const std::string file = argv[2];
    for (;;) {
        auto connection = listener->Accept(60'000);
        // The detached thread's lambda holds the sole reference, so the session and its connection
        // are destroyed when Run returns.
        if (connection)
            std::thread([session = std::make_shared<Session>(std::move(connection), file)] { session->Run(); }).detach();
    }
}
