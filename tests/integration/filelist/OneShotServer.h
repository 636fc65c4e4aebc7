// A raw loopback listener for exact bytes: accepts connections one after
// another, records each request's head and answers with canned bytes.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zsr::test {

class OneShotServer {
public:
    // Answers every connection with `answer`, then closes it.
    explicit OneShotServer(std::string answer);
    ~OneShotServer();

    int Port() const { return m_port; }
    // The request heads received so far (up to the blank line).
    std::vector<std::string> Requests();

private:
    void Serve();

    std::string m_answer;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop {false};
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

}  // namespace zsr::test
