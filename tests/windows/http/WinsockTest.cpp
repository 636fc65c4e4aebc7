// What the Win32 socket layer shows through the client under Wine: a closed
// loopback port is refused at once (10061), an unknown name is not found
// (11001), and larger bodies pass both ways through the non-blocking loops.
#include <gtest/gtest.h>

#include "common/http/HttpClient.h"
#include "tests/support/HttpTestSupport.h"
#include "tests/support/ScriptedServer.h"

namespace zsr::test {
namespace {

using http::ClientSettings;
using http::HttpClient;

// ClosedLoopbackPort supplies a port with no listener, and WithPort puts it in place of {port}.
// The expected text holds the Winsock error number, a line break and then the client's own
// wording.
TEST(Winsock, ClosedPortIsConnectionRefused)
{
    HttpClient client;
    const std::string address = WithPort("http://127.0.0.1:{port}/download.php?test=1", ClosedLoopbackPort());
    EXPECT_EQ(FailureOf([&] { client.HttpGetText(address); }), "Socket Error # 10061\r\nConnection refused.");
    // No status line ever arrived, so the answer code must read -1 and not some HTTP status.
    EXPECT_EQ(client.AnswerCode(), -1);
}

TEST(Winsock, UnknownHostIsHostNotFound)
{
    // Wine answers this name from the host's resolver, which refuses a label
    // over 63 characters without asking a name server.
    HttpClient client;
    const std::string address = "http://" + std::string(64, 'x') + ".invalid/download.php?test=1";
    EXPECT_EQ(FailureOf([&] { client.HttpGetText(address); }), "Socket Error # 11001\r\nHost not found.");
}

// The host is written in capitals on purpose: the name must resolve to the loopback server
// whatever its case.
TEST(Winsock, LocalhostReachesTheLoopbackServer)
{
    ScriptedServer server;
    server.Add("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK");
    HttpClient client;
    EXPECT_EQ(client.HttpGetText(WithPort("http://LOCALHOST:{port}/download.php?test=1", server.Port())), "OK");
    ASSERT_EQ(server.Requests().size(), 1u);
    // 37 characters cover the 33 of the request line, its line break and the first two letters of
    // the next header, so path and query must arrive unchanged.
    EXPECT_EQ(server.Requests()[0].bytes.substr(0, 37), "GET /download.php?test=1 HTTP/1.1\r\nCo");
}

TEST(Winsock, BracketedIPv6AddressReachesTheServerOnIPv6Loopback)
{
    ScriptedServer server(Loopback::V6);
    server.Add("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK");
    HttpClient client;
    EXPECT_EQ(client.HttpGetText(server.Url("/download.php?test=1")), "OK");
    ASSERT_EQ(server.Requests().size(), 1u);
    // The Host header must keep the brackets around the address, since without them the port could
    // not be told from the address's last group.
    EXPECT_NE(server.Requests()[0].bytes.find(WithPort("\r\nHost: [::1]:{port}\r\n", server.Port())), std::string::npos);
}

TEST(Winsock, SilentServerEndsInReadTimeout)
{
    ScriptedServer server;
    // The answer stops after the status line, with no blank line to end the headers, so the client
    // is still waiting for more when its time runs out.
    server.Add(ScriptedAnswer {"HTTP/1.1 200 OK\r\n", {}, false, false, true});
    ClientSettings settings;
    settings.ReadTimeoutMs = 300;
    HttpClient client(settings);
    EXPECT_EQ(FailureOf([&] { client.HttpGetText(server.Url("/d.php")); }), "Read Timeout");
    // The status line was read before the timeout, so its code stays readable although the call
    // failed.
    EXPECT_EQ(client.AnswerCode(), 200);
}

TEST(Winsock, LargeBodiesPassBothWaysOnKeptAndNewConnections)
{
    std::string file(1 << 20, '\0');
    // i * 7 alone repeats every 256 bytes; adding i / 251 shifts the pattern, so a lost, doubled
    // or swapped block shows. Byte 0 is 0, while byte 256 is 1792 + 1, which is 1 after the cast.
    for (size_t i = 0; i < file.size(); ++i)
        file[i] = static_cast<char>(i * 7 + i / 251);
    ScriptedServer server;
    server.Add(ScriptedAnswer {"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(file.size()) + "\r\n\r\n" + file, {}, false,
        false, false, false});
    server.Add(ScriptedAnswer {"HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\nReceived", {}, false, false, false, false});

    ClientSettings settings;
    settings.SendBufferSize = 65536;
    HttpClient client(settings);
    MemoryStream stream;
    client.HttpGetStream(server.Url("/download.php?getFile=big.bin&size=1048576"), stream);
    EXPECT_TRUE(stream.m_bytes == file);
    // No single write may exceed 32 KiB, so the 1 MiB body has to reach the stream in at least 32
    // pieces.
    for (const size_t write : stream.m_writes)
        EXPECT_LE(write, 32768u);

    MemoryForm form("multipart/form-data; boundary=b", file);
    std::string answer;
    client.HttpPostForm(server.Url("/upload.php"), form, answer);
    EXPECT_EQ(answer, "Received");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The upload must arrive on the connection numbered 2, so it did not reuse the one that
    // carried the download.
    EXPECT_EQ(requests[1].connection, 2);
    // The size is compared first because the subtraction is unsigned and would wrap for a short
    // request. The request must end with exactly the file's bytes, after its headers.
    EXPECT_TRUE(requests[1].bytes.size() > file.size()
        && requests[1].bytes.compare(requests[1].bytes.size() - file.size(), file.size(), file) == 0);
}

}  // namespace
}  // namespace zsr::test
