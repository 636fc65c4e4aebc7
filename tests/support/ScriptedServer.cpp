// One thread accepts and serves one connection at a time, which is all a
// single-threaded client needs. Waits are short and check the stop flag, so
// the server ends promptly with its test.
#include "tests/support/ScriptedServer.h"

#include <algorithm>
#include <chrono>
#include <random>

namespace zsr::test {
namespace {

// Each Accept and Receive waits at most this long before m_stop is looked at again, so it bounds
// how long an idle server holds up the join in its destructor.
constexpr int kPollMs = 20;

std::string LowerAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// A missing field, or one without digits, counts as 0, so the request ends with its head. The
// leading line break in the search keeps the request line, or a longer header name ending alike,
// from matching.
size_t ContentLengthOf(const std::string& head)
{
    const std::string lower = LowerAscii(head);
    const size_t field = lower.find("\r\ncontent-length:");
    if (field == std::string::npos)
        return 0;
    // 17 is the length of the searched text: the line break's 2 characters, 14 for the name and 1
    // for the colon.
    size_t position = field + 17;
    while (position < lower.size() && lower[position] == ' ')
        ++position;
    size_t length = 0;
    while (position < lower.size() && lower[position] >= '0' && lower[position] <= '9')
        length = length * 10 + static_cast<size_t>(lower[position++] - '0');
    return length;
}

}  // namespace

bool ContainsIgnoringCase(const std::string& haystack, const std::string& needle)
{
    return LowerAscii(haystack).find(LowerAscii(needle)) != std::string::npos;
}

uint16_t ClosedLoopbackPort()
{
    return test::TcpListener::OpenLoopback()->Port();
}

ScriptedServer::ScriptedServer(Loopback loopback)
    : m_listener(loopback == Loopback::V6 ? test::TcpListener::OpenLoopbackV6() : test::TcpListener::OpenLoopback()),
      m_host(loopback == Loopback::V6 ? "[::1]" : "127.0.0.1")
{
    // The n-th server made in a process gets the same seed on each run, so its fragment sizes
    // repeat: the first starts at 20240131, the second at 20248050.
    static unsigned instances = 0;
    m_seed = 20240131u + 7919u * instances++;
    // Started last, because Serve uses the other members at once.
    m_thread = std::thread([this] { Serve(); });
}

ScriptedServer::~ScriptedServer()
{
    {
        // The lock must be released before the join: Serve takes the same mutex to see m_stop, and
        // would otherwise never finish.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_thread.join();
}

std::string ScriptedServer::Url(const std::string& pathAndQuery) const
{
    return "http://" + m_host + ":" + std::to_string(Port()) + pathAndQuery;
}

void ScriptedServer::Add(ScriptedAnswer answer)
{
    std::lock_guard lock(m_mutex);
    m_answers.push_back(std::move(answer));
}

std::vector<RecordedRequest> ScriptedServer::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

int ScriptedServer::Connections() const
{
    std::lock_guard lock(m_mutex);
    return m_connections;
}

void ScriptedServer::WaitUntilClosed()
{
    std::unique_lock lock(m_mutex);
    // Gives up silently after 5 seconds, so returning does not prove the close happened.
    m_changed.wait_for(lock, std::chrono::seconds(5), [this] { return !m_closing; });
}

void ScriptedServer::Serve()
{
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stop)
                return;
        }
        std::unique_ptr<platform::TcpConnection> connection = m_listener->Accept(kPollMs);
        if (!connection)
            continue;
        int number = 0;
        {
            std::lock_guard lock(m_mutex);
            number = ++m_connections;
        }
        try {
            ServeConnection(*connection, number);
        } catch (const platform::SocketFailure&) {
            // The client went away; the next connection is served as usual.
        }
        {
            // Covers the exits that did not set the flag themselves. It is cleared only after the
            // connection is destroyed, so a waiter cannot wake before that.
            std::lock_guard lock(m_mutex);
            m_closing = true;
        }
        connection.reset();
        {
            std::lock_guard lock(m_mutex);
            m_closing = false;
        }
        m_changed.notify_all();
    }
}

void ScriptedServer::ServeConnection(platform::TcpConnection& connection, int number)
{
    // Kept across requests, since one read may bring the end of one request and the start of the
    // next.
    std::string pending;
    for (;;) {
        std::optional<std::string> request = ReadRequest(connection, pending);
        if (!request)
            return;
        ScriptedAnswer answer;
        {
            std::lock_guard lock(m_mutex);
            // Recorded before an answer is looked for, so a request that gets none still shows in
            // Requests().
            m_requests.push_back({std::move(*request), number});
            if (m_answers.empty())
                return;
            answer = std::move(m_answers.front());
            m_answers.pop_front();
            // Set before sending, so a client that already has the answer and calls
            // WaitUntilClosed finds the close pending.
            if (answer.close || answer.cutAfter || answer.reset)
                m_closing = true;
        }
        Send(connection, answer);
        if (answer.reset) {
            // Let the client take what was sent first: a reset drops unread bytes.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            connection.Abort();
            return;
        }
        if (answer.close || answer.cutAfter)
            return;
        if (answer.stall) {
            char sink[4096];
            for (;;) {
                {
                    std::lock_guard lock(m_mutex);
                    if (m_stop)
                        return;
                }
                // Whatever arrives during a stall is dropped and not recorded; a timeout just
                // leads to the next look at m_stop.
                const auto received = connection.Receive(sink, sizeof sink, kPollMs);
                if (received.outcome == platform::TcpConnection::Outcome::Closed)
                    return;
            }
        }
    }
}

std::optional<std::string> ScriptedServer::ReadRequest(platform::TcpConnection& connection, std::string& pending)
{
    char buffer[65536];
    for (;;) {
        const size_t headEnd = pending.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            // With the blank line found at 40 and a content length of 5, the request takes 40 + 4
            // + 5 = 49 bytes. Only the head is searched, so body text cannot pass for a header.
            const size_t total = headEnd + 4 + ContentLengthOf(pending.substr(0, headEnd + 2));
            if (pending.size() >= total) {
                std::string request = pending.substr(0, total);
                pending.erase(0, total);
                return request;
            }
        }
        {
            std::lock_guard lock(m_mutex);
            if (m_stop)
                return std::nullopt;
        }
        const auto received = connection.Receive(buffer, sizeof buffer, kPollMs);
        // A request still incomplete when the client closes is discarded.
        if (received.outcome == platform::TcpConnection::Outcome::Closed)
            return std::nullopt;
        if (received.outcome == platform::TcpConnection::Outcome::Data)
            pending.append(buffer, received.size);
    }
}

void ScriptedServer::Send(platform::TcpConnection& connection, const ScriptedAnswer& answer)
{
    // For 100 bytes, a cutAfter of 30 sends 30, and one of 500 sends all 100.
    const size_t total = std::min(answer.bytes.size(), answer.cutAfter.value_or(answer.bytes.size()));
    if (!answer.fragment) {
        connection.SendAll(answer.bytes.data(), total, 5000);
        return;
    }
    // Each fragmented answer takes the next seed. Only the server thread touches m_seed once it
    // runs, so no lock is needed.
    std::mt19937 random(m_seed++);
    std::uniform_int_distribution<size_t> pieceSize(1, 16);
    std::uniform_int_distribution<int> pause(0, 3);
    for (size_t sent = 0; sent < total;) {
        // The last piece is clipped: with 20 bytes, draws of 16 and 9 send 16 and then 4.
        const size_t piece = std::min(pieceSize(random), total - sent);
        connection.SendAll(answer.bytes.data() + sent, piece, 5000);
        sent += piece;
        // A pause now and then makes the pieces arrive as separate reads.
        if (pause(random) == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

}  // namespace zsr::test
