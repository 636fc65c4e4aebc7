// The raw listener: poll-bounded accepts on 127.0.0.1, one request per connection.
#include "tests/integration/filelist/OneShotServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zsr::test {

// Port 0 in the zeroed address lets the kernel pick a free port, which getsockname reads back. The
// thread starts last, once the listener that Serve polls is ready.
OneShotServer::OneShotServer(std::string answer) : m_answer(std::move(answer))
{
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_listener, 8);
    socklen_t length = sizeof address;
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
}

OneShotServer::~OneShotServer()
{
    // The flag ends Serve's loop and the join waits for it, so the listener is closed only when no
    // thread polls it.
    m_stop = true;
    m_thread.join();
    close(m_listener);
}

std::vector<std::string> OneShotServer::Requests()
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void OneShotServer::Serve()
{
    while (!m_stop) {
        pollfd entry {m_listener, POLLIN, 0};
        // Waking every 50 ms lets an idle loop notice m_stop.
        if (poll(&entry, 1, 50) <= 0)
            continue;
        const int client = accept(m_listener, nullptr, nullptr);
        if (client < 0)
            continue;
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd readable {client, POLLIN, 0};
            if (poll(&readable, 1, 5000) <= 0)
                break;
            const ssize_t n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, static_cast<size_t>(n));
        }
        {
            // Recorded before the answer goes out, so a caller that has read the answer finds its
            // request in Requests(). A head cut short by a timeout or hang-up is recorded too.
            std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
        }
        // MSG_NOSIGNAL keeps a client that has already gone from killing the test program with
        // SIGPIPE.
        send(client, m_answer.data(), m_answer.size(), MSG_NOSIGNAL);
        close(client);
    }
}

}  // namespace zsr::test
