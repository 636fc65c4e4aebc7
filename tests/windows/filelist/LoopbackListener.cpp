// Winsock listener for the tests: select-bounded accepts, one request per connection.
#include "tests/windows/filelist/LoopbackListener.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace zsr::test {

// Binds, listens and reads the port back before the thread starts, so the port is final and
// connections can queue once the constructor returns. If bind or listen fails, m_port stays 0,
// Listening() is false and no thread runs.
LoopbackListener::LoopbackListener(std::string answer, int port) : m_answer(std::move(answer))
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(port));
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 8) != 0) {
        closesocket(listener);
        return;
    }
    // For port 0 the system picks a free port at bind, and getsockname tells which.
    int length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_listener = listener;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
}

LoopbackListener::~LoopbackListener()
{
    // When idle, Serve() sees the flag within about 50 ms. The join comes before closesocket, so
    // the thread does not select on a closed socket.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_port)
        closesocket(static_cast<SOCKET>(m_listener));
}

std::vector<std::string> LoopbackListener::Requests()
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void LoopbackListener::Serve()
{
    const auto listener = static_cast<SOCKET>(m_listener);
    while (!m_stop) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(listener, &readable);
        // 50,000 microseconds: each wait ends after 50 ms so that m_stop is tested again.
        timeval wait {0, 50'000};
        if (select(0, &readable, nullptr, nullptr, &wait) <= 0)
            continue;
        const SOCKET client = accept(listener, nullptr, nullptr);
        if (client == INVALID_SOCKET)
            continue;
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const int n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, static_cast<size_t>(n));
        }
        {
            std::lock_guard lock(m_mutex);
            // Recorded before the answer goes out, so a test that has its reply also finds the
            // request in Requests().
            m_requests.push_back(request);
        }
        send(client, m_answer.data(), static_cast<int>(m_answer.size()), 0);
        shutdown(client, SD_SEND);
        closesocket(client);
    }
}

}  // namespace zsr::test
