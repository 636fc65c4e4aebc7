// A stop (SIGTERM) during a long upload or a long fetch: the running tick is
// not interrupted; it ends, then the program ends with 0, and nothing is lost.
// The script here holds its answer back until the test lets it go.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <condition_variable>
#include <mutex>

#include "tests/integration/service/HandlerServer.h"
#include "tests/integration/service/ServiceFixture.h"

namespace zsr::test {
namespace {

// Lets the server's thread wait until the test opens the gate.
class Gate {
public:
    void Arrive()
    {
        std::unique_lock lock(m_mutex);
        m_arrived = true;
        m_changed.notify_all();
        m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_open; });
    }
    bool WaitForArrival(int timeoutMs)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_arrived; });
    }
    void Open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_arrived = false;
    bool m_open = false;
};

// Asks the program to stop while the gate holds the tick, checks that the
// program waits for the tick, then lets the tick finish.
void StopWhileHeld(ServiceProcess& service, Gate& gate)
{
    ASSERT_TRUE(gate.WaitForArrival(15'000)) << service.ErrorOutput();
    service.Signal(SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(service.Running()) << "the stop interrupted the running tick";
    gate.Open();
    EXPECT_EQ(service.Wait(15'000), 0);
}

TEST(ServiceStop, DuringALongUploadTheTickEndsThenTheProgram)
{
    Gate gate;
    std::atomic<int> posts {0};
    HandlerServer server([&](const HandlerRequest&, HandlerReply& reply) {
        ++posts;
        gate.Arrive();
        reply.Answer(200, "OK", "Stored");
    });
    ServiceFolders folders;
    folders.WriteOptions("[Upload]\r\nRoot=" + folders.upload.Folder() + "\r\nPhp=" + server.Url("/upload.php")
        + "\r\n[Download]\r\ndisable=1\r\n");
    WriteFileBytes(folders.upload.File("long.txt"), "the whole content");

    folders.service.Start();
    StopWhileHeld(folders.service, gate);

    EXPECT_EQ(posts, 1);
    EXPECT_TRUE(FileNames(folders.upload.Folder()).empty());
    EXPECT_EQ(ReadFileBytes(folders.Archive() + TodayStamp() + "long.txt"), "the whole content");
    EXPECT_EQ(ReadLogRecords(folders.Log("Upload.log")),
        Records({{"Incearca", "long.txt"}, {"Succes", "long.txt"}, {"PHP Output", "Stored"}}));
}

TEST(ServiceStop, DuringALongFetchTheTickEndsThenTheProgram)
{
    const std::string content(1'000'000, 'z');
    Gate gate;
    std::atomic<int> confirmations {0};
    HandlerServer server([&](const HandlerRequest& request, HandlerReply& reply) {
        if (request.target.find("getFileList=1") != std::string::npos) {
            reply.Answer(200, "OK",
                "<?xml version=\"1.0\"?><files><file size=\"" + std::to_string(content.size()) + "\">big.bin</file></files>",
                "text/xml");
        } else if (request.target.find("getFile=big.bin") != std::string::npos) {
            // Half the body, then a pause the stop request falls into, then the rest.
            reply.Send("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                + std::to_string(content.size()) + "\r\nConnection: close\r\n\r\n" + content.substr(0, content.size() / 2));
            gate.Arrive();
            reply.Send(content.substr(content.size() / 2));
        } else if (request.target.find("confirmFile=big.bin") != std::string::npos) {
            ++confirmations;
            reply.Answer(200, "OK", "Confirmed big.bin");
        } else {
            reply.Answer(404, "Not Found", "");
        }
    });
    ServiceFolders folders;
    folders.WriteOptions("[Upload]\r\ndisable=1\r\n[Download]\r\nRoot=" + folders.download.Folder()
        + "\r\nPhp=" + server.Url("/download.php") + "\r\n");

    folders.service.Start();
    StopWhileHeld(folders.service, gate);

    EXPECT_EQ(ReadFileBytes(folders.download.File("big.bin")), content);
    EXPECT_EQ(FileNames(folders.download.Folder()), (std::vector<std::string> {"big.bin"}));
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(ReadLogRecords(folders.Log("Download.log")),
        Records({{"Incearca", "big.bin"}, {"Succes", "big.bin"}, {"PHPOutput (getFile", "Confirmed big.bin"}}));
}

}  // namespace
}  // namespace zsr::test
