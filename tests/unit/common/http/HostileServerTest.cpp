// The client against servers that misbehave on purpose: each case ends with
// its message (or a bounded answer) under short injected time-outs, speed
// limits and answer bounds, and keeps no more than those bounds allow.
#include <gtest/gtest.h>

#include "common/http/HttpClient.h"
#include "tests/support/HostileServer.h"
#include "tests/support/HttpTestSupport.h"
#include "tests/support/ScriptedServer.h"

namespace zsr::test {
namespace {

using http::ClientSettings;
using http::HttpClient;
using platform::TcpConnection;

constexpr size_t kMaxText = 64 * 1024;

ClientSettings ShortBounds()
{
    ClientSettings settings = ClientSettings::LongLived();
    settings.ReadTimeoutMs = 1000;
    settings.LowSpeedBytes = 1024;
    settings.LowSpeedTimeMs = 1500;
    settings.MaxAnswerText = kMaxText;
    settings.AnswerTextTimeMs = 3000;
    return settings;
}

const std::string kCutNote = http::kAnswerCutNote;
const std::string kHead200 = "HTTP/1.1 200 OK\r\n";

struct HostileCase {
    const char* name;
    HostileServer::Behaviour behaviour;
    std::optional<std::string> failure;  // the message it ends with
    std::optional<std::string> text;     // else the text it gives (ends with the cut note when cut)
};

HostileServer::Behaviour Sending(std::string head, std::string endless)
{
    return [head, endless](TcpConnection& client, const HostileServer::Stopping& stopping) {
        client.SendAll(head.data(), head.size(), 1000);
        SendForever(client, endless, stopping);
    };
}

HostileServer::Behaviour Answering(std::string bytes, bool thenClose)
{
    return [bytes, thenClose](TcpConnection& client, const HostileServer::Stopping& stopping) {
        client.SendAll(bytes.data(), bytes.size(), 1000);
        if (!thenClose)
            StaySilent(stopping);
    };
}

std::vector<HostileCase> Cases()
{
    const std::string kilobyte(1024, 'z');
    const std::string chunk = "400\r\n" + kilobyte + "\r\n";
    const std::string loop = "HTTP/1.1 302 Found\r\nLocation: /again\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
    return {
        {"endless status line", Sending("HTTP/1.1 200 OK", kilobyte), "Answer header too large.", {}},
        {"endless header line", Sending(kHead200 + "X-Long: ", kilobyte), "Answer header too large.", {}},
        {"endless headers", Sending(kHead200, "X-More: yes\r\n"), "Answer header too large.", {}},
        {"set-cookie flood", Sending(kHead200, "Set-Cookie: c=v; path=/\r\n"), "Answer header too large.", {}},
        {"endless chunked body", Sending(kHead200 + "Transfer-Encoding: chunked\r\n\r\n", chunk), {},
            std::string(kMaxText, 'z') + kCutNote},
        {"endless body without length", Sending(kHead200 + "\r\n", kilobyte), {}, std::string(kMaxText, 'z') + kCutNote},
        {"chunk size that overflows", Answering(kHead200 + "Transfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFFFFFF\r\n", false),
            "Invalid chunk size \"FFFFFFFFFFFFFFFFFFFF\"", {}},
        {"length larger than the body, then close", Answering(kHead200 + "Content-Length: 100\r\n\r\nshort", true),
            "Connection Closed Gracefully.", {}},
        {"negative length reads to the close", Answering(kHead200 + "Content-Length: -5\r\n\r\nuntil close", true), {},
            "until close"},
        {"duplicate lengths take the first", Answering(kHead200 + "Content-Length: 2\r\nContent-Length: 900\r\n\r\nok", false),
            {}, "ok"},
        {"redirect loop ends at the limit", Answering(loop, true), {}, ""},
        {"redirect to another scheme", Answering("HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1/x\r\n\r\n", true), "", {}},
        // Followed like any redirect: here to a port where nothing listens.
        {"redirect to https", Answering("HTTP/1.1 302 Found\r\nLocation: " + WithPort("https://127.0.0.1:{port}/x",
            ClosedLoopbackPort()) + "\r\n\r\n", true), "Socket Error # 10061\r\nConnection refused.", {}},
        {"accepts and never answers", [](TcpConnection&, const HostileServer::Stopping& stopping) { StaySilent(stopping); },
            "Read Timeout", {}},
        {"drips a byte inside each wait",
            [](TcpConnection& client, const HostileServer::Stopping& stopping) {
                Drip(client, kHead200 + "Content-Length: 10\r\n\r\n0123456789", 700, stopping);
            },
            "Read Timeout", {}},
    };
}

TEST(HostileServer, EveryCaseEndsWithItsMessageWithinItsBounds)
{
    for (const HostileCase& hostile : Cases()) {
        SCOPED_TRACE(hostile.name);
        HostileServer server(hostile.behaviour);
        HttpClient client(ShortBounds());
        std::string text;
        const auto failure = FailureOf([&] { text = client.HttpGetText(server.Url("/d.php?confirmFile=a")); });
        EXPECT_EQ(failure, hostile.failure);
        if (hostile.text) {
            EXPECT_EQ(text, *hostile.text);
        }
    }
}

TEST(HostileServer, AnEndlessAnswerToAPostIsCutAndStillASuccess)
{
    HostileServer server(Sending("HTTP/1.0 200 OK\r\n\r\n", std::string(4096, 'y')));
    HttpClient client(ShortBounds());
    MemoryForm form("multipart/form-data; boundary=b", "--b--\r\n");
    std::string answer;
    EXPECT_EQ(FailureOf([&] { client.HttpPostForm(server.Url("/u.php"), form, answer); }), std::nullopt);
    EXPECT_EQ(client.AnswerCode(), 200);
    EXPECT_EQ(answer, std::string(kMaxText, 'y') + kCutNote);
}

TEST(HostileServer, AnAnswerThatFlowsTooLongIsCutAtItsTimeBound)
{
    // Fast enough for the low-speed rule, too long for a text answer.
    HostileServer server([](TcpConnection& client, const HostileServer::Stopping& stopping) {
        const std::string head = kHead200 + "\r\n";
        client.SendAll(head.data(), head.size(), 1000);
        Drip(client, std::string(1000, 'd'), 50, stopping);
    });
    ClientSettings settings = ShortBounds();
    settings.LowSpeedBytes = 1;
    settings.AnswerTextTimeMs = 300;
    HttpClient client(settings);
    const std::string text = client.HttpGetText(server.Url("/d.php?test=1"));
    ASSERT_GE(text.size(), kCutNote.size());
    EXPECT_EQ(text.substr(text.size() - kCutNote.size()), kCutNote);
    EXPECT_LT(text.size(), 1000 + kCutNote.size());
}

TEST(HostileServer, AServerThatReadsAnUploadTooSlowlyEndsItWithTheSocketTimeOut)
{
    HostileServer* self = nullptr;
    HostileServer server([&self](TcpConnection& client, const HostileServer::Stopping& stopping) {
        char byte = 0;
        while (!stopping()) {
            const auto received = client.Receive(&byte, 1, 50);
            if (received.outcome == TcpConnection::Outcome::Closed)
                return;
            if (received.outcome == TcpConnection::Outcome::Data)
                self->CountBodyBytes(1);
        }
    });
    self = &server;
    HttpClient client(ShortBounds());
    // Far more than the socket buffers on both sides hold.
    MemoryForm form("multipart/form-data; boundary=b", std::string(64 * 1024 * 1024, 'u'));
    std::string answer;
    EXPECT_EQ(FailureOf([&] { client.HttpPostForm(server.Url("/u.php"), form, answer); }),
        "Socket Error # 10060\r\nConnection timed out.");
}

TEST(HostileServer, ALargeBodyThatKeepsFlowingIsNotStoppedByTheRule)
{
    const std::string body(8 * 1024 * 1024, 'f');
    HostileServer server(Answering(kHead200 + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body, false));
    ClientSettings settings = ShortBounds();
    HttpClient client(settings);
    MemoryStream stream;
    client.HttpGetStream(server.Url("/d.php?getFile=big"), stream);
    EXPECT_EQ(stream.m_bytes.size(), body.size());
}

}  // namespace
}  // namespace zsr::test
