// A raw listener of the Windows tests on 127.0.0.1: records each request head
// and answers every connection with canned bytes, then closes it.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zsr::test {

class LoopbackListener {
public:
    // Listens on `port` (0: any free port) of 127.0.0.1.
    LoopbackListener(std::string answer, int port = 0);
    ~LoopbackListener();

    bool Listening() const { return m_port != 0; }
    int Port() const { return m_port; }
    std::vector<std::string> Requests();

private:
    void Serve();

    std::string m_answer;
    unsigned long long m_listener = ~0ull;
    int m_port = 0;
    std::atomic<bool> m_stop {false};
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

}  // namespace zsr::test
