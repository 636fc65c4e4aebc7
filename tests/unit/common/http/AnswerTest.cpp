// How answers are judged and their bodies read: canned server bytes, sent in
// random fragments, beside the text, failure and answer values they must give.
#include <gtest/gtest.h>

#include "common/http/HttpClient.h"
#include "common/http/HttpErrors.h"
#include "tests/support/HttpTestSupport.h"
#include "tests/support/ScriptedServer.h"

namespace zsr::test {
namespace {

using http::ClientSettings;
using http::HttpClient;

struct AnswerCase {
    const char* name;
    std::vector<ScriptedAnswer> answers;
    std::optional<std::string> text;     // the body on success
    std::optional<std::string> failure;  // the message otherwise
    int32_t code;
    std::string line;
    ClientSettings settings = ClientSettings::LongLived();
};

ScriptedAnswer Closing(std::string bytes) { return {std::move(bytes), std::nullopt, true}; }

ClientSettings WithLineLimit(size_t limit, http::MaxLineAction action)
{
    ClientSettings settings = ClientSettings::LongLived();
    settings.MaxLineLength = limit;
    settings.LineAction = action;
    return settings;
}

ClientSettings ShortReadTimeout()
{
    ClientSettings settings = ClientSettings::LongLived();
    settings.ReadTimeoutMs = 300;
    return settings;
}

std::string ManyHeaderLines(int count)
{
    std::string lines;
    for (int i = 0; i < count; ++i)
        lines += "X-Filler-" + std::to_string(i) + ": x\r\n";
    return lines;
}

const std::string k200 = "HTTP/1.1 200 OK";
const std::string kCut = "Connection Closed Gracefully.";

std::vector<AnswerCase> Cases()
{
    return {
        {"length", {{k200 + "\r\nContent-Length: 5\r\n\r\nhello"}}, "hello", {}, 200, k200},
        {"length 0", {{k200 + "\r\nContent-Length: 0\r\n\r\n"}}, "", {}, 200, k200},
        {"204 has no body", {{"HTTP/1.1 204 No Content\r\n\r\n"}}, "", {}, 204, "HTTP/1.1 204 No Content"},
        {"100 skipped", {{"HTTP/1.1 100 Continue\r\n\r\n" + k200 + "\r\nContent-Length: 2\r\n\r\nok"}}, "ok", {}, 200, k200},
        {"100 twice", {{"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 100 Continue\r\nX: y\r\n\r\n" + k200 + "\r\nContent-Length: 2\r\n\r\nok"}},
            "ok", {}, 200, k200},
        {"LF line ends", {{k200 + "\nContent-Length: 3\n\nabc"}}, "abc", {}, 200, k200},
        {"binary body", {{k200 + "\r\nContent-Length: 4\r\n\r\n" + std::string("\0\r\n\xFF", 4)}}, std::string("\0\r\n\xFF", 4), {},
            200, k200},
        {"chunked", {{k200 + "\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n"}}, "hello world", {},
            200, k200},
        {"chunked, hex sizes", {{k200 + "\r\nTransfer-Encoding: chunked\r\n\r\nA\r\n0123456789\r\n1a\r\n" + std::string(26, 'z')
            + "\r\n0\r\n\r\n"}}, "0123456789" + std::string(26, 'z'), {}, 200, k200},
        {"chunked among other codings", {{k200 + "\r\nTransfer-Encoding: gzip, chunked\r\n\r\n2\r\nab\r\n0\r\n\r\n"}}, "ab", {}, 200,
            k200},
        {"chunk extension and trailer ignored",
            {{k200 + "\r\nTransfer-Encoding: chunked\r\n\r\n3;name=v\r\nabc\r\n0\r\nX-Trailer: t\r\n\r\n"}}, "abc", {}, 200, k200},
        {"length wins over chunked", {{k200 + "\r\nTransfer-Encoding: chunked\r\nContent-Length: 12\r\n\r\n2\r\nab\r\n0\r\n\r\n"}},
            "2\r\nab\r\n0\r\n\r\n", {}, 200, k200},
        {"Chunked in capitals is not chunked", {Closing(k200 + "\r\nTransfer-Encoding: Chunked\r\n\r\n2\r\nab\r\n0\r\n\r\n")},
            "2\r\nab\r\n0\r\n\r\n", {}, 200, k200},
        {"no length: until close", {Closing(k200 + "\r\n\r\nall of it")}, "all of it", {}, 200, k200},
        {"negative length: until close", {Closing(k200 + "\r\nContent-Length: -5\r\n\r\nabc")}, "abc", {}, 200, k200},
        {"length not a number: until close", {Closing(k200 + "\r\nContent-Length: 5x\r\n\r\nabcdefg")}, "abcdefg", {}, 200, k200},
        {"HTTP/1.0 answer", {Closing("HTTP/1.0 200 OK\r\n\r\nold")}, "old", {}, 200, "HTTP/1.0 200 OK"},
        {"404", {{"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found"}}, {}, "HTTP/1.1 404 Not Found", 404,
            "HTTP/1.1 404 Not Found"},
        {"304", {{"HTTP/1.1 304 Not Modified\r\nContent-Length: 0\r\n\r\n"}}, {}, "HTTP/1.1 304 Not Modified", 304,
            "HTTP/1.1 304 Not Modified"},
        {"401 offers no credentials", {{"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\nContent-Length: 0\r\n\r\n"}},
            {}, "HTTP/1.1 401 Unauthorized", 401, "HTTP/1.1 401 Unauthorized"},
        {"500 with a chunked page", {{"HTTP/1.1 500 Internal Server Error\r\nTransfer-Encoding: chunked\r\n\r\n4\r\noops\r\n0\r\n\r\n"}},
            {}, "HTTP/1.1 500 Internal Server Error", 500, "HTTP/1.1 500 Internal Server Error"},
        {"500 whose page never ends", {{"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 100\r\n\r\npart", {}, false, false, true}},
            {}, "HTTP/1.1 500 Internal Server Error", 500, "HTTP/1.1 500 Internal Server Error"},
        {"status without a number", {Closing("HTTP/1.1 abc Odd\r\n\r\n")}, {}, "HTTP/1.1 abc Odd", -1, "HTTP/1.1 abc Odd"},
        {"garbage", {Closing("garbage\r\n\r\n")}, {}, "garbage", -1, "garbage"},
        {"closed before a status line", {Closing("")}, {}, kCut, -1, ""},
        {"closed inside a status line", {Closing("HTTP/1.1 200")}, {}, kCut, -1, ""},
        {"closed inside the headers of a 2xx", {Closing(k200 + "\r\nContent-Length: 5\r\n")}, {}, "Undefined situation", 200, k200},
        {"closed right after a 2xx status line", {Closing(k200 + "\r\n")}, {}, "Undefined situation", 200, k200},
        {"closed inside the headers of a 404", {Closing("HTTP/1.1 404 Not Found\r\nX: y\r\n")}, {}, "HTTP/1.1 404 Not Found", 404,
            "HTTP/1.1 404 Not Found"},
        {"1000 announced, 600 sent", {{k200 + "\r\nContent-Length: 1000\r\n\r\n" + std::string(1000, 'b'), k200.size() + 26 + 600}},
            {}, kCut, 200, k200},
        {"chunked cut short", {Closing(k200 + "\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel")}, {}, kCut, 200, k200},
        {"chunk size not hexadecimal", {{k200 + "\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"}}, {}, "Invalid chunk size \"zz\"", 200,
            k200},
        {"chunk size overflowing", {{k200 + "\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFFFFFF\r\n"}}, {},
            "Invalid chunk size \"FFFFFFFFFFFFFFFFFFFF\"", 200, k200},
        {"chunk longer than its size", {{k200 + "\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n0\r\n\r\n"}}, {},
            "Invalid chunked body: a chunk is longer than its size", 200, k200},
        {"silence after the status line", {{k200 + "\r\n", {}, false, false, true}}, {}, "Read Timeout", 200, k200,
            ShortReadTimeout()},
        {"silence before anything", {{"", {}, false, false, true}}, {}, "Read Timeout", -1, "", ShortReadTimeout()},
        {"silence inside the body", {{k200 + "\r\nContent-Length: 10\r\n\r\nabc", {}, false, false, true}}, {}, "Read Timeout", 200,
            k200, ShortReadTimeout()},
        {"endless header block", {{k200 + "\r\n" + ManyHeaderLines(1200), {}, false, false, true}}, {}, "Answer header too large.",
            200, k200},
        {"endless line", {{std::string(8 << 20, 'x'), {}, false, false, true, false}}, {}, "Answer header too large.", -1,
            std::string(1638400, 'x')},
        {"header line split at the limit", {{k200 + "\r\nX-Long: " + std::string(24, 'a') + "Content-Length: 5\r\n\r\nhello"}},
            "hello", {}, 200, k200, WithLineLimit(32, http::MaxLineAction::Split)},
        {"status line split at the limit", {Closing("HTTP/1.1 200 OK and a long reason\r\n\r\nbody")}, "body", {}, 200,
            "HTTP/1.1 200 OK and", WithLineLimit(19, http::MaxLineAction::Split)},
        {"header line over the fetch client's limit", {{k200 + "\r\nX-Long: " + std::string(16400, 'a') + "\r\n\r\n"}}, {},
            "Max line length exceeded.", 200, k200, ClientSettings::Fetch()},
        {"chunk-size line over the fetch client's limit",
            {{k200 + "\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(16400, '0') + "1\r\n"}}, {},
            "Max line length exceeded.", 200, k200, ClientSettings::Fetch()},
    };
}

TEST(Answer, IsJudgedByItsStatusAndReadByItsFraming)
{
    for (const AnswerCase& row : Cases()) {
        SCOPED_TRACE(row.name);
        ScriptedServer server;
        for (const ScriptedAnswer& answer : row.answers)
            server.Add(answer);
        HttpClient client(row.settings);
        std::string text;
        const auto failure = FailureOf([&] { text = client.HttpGetText(server.Url("/download.php?confirmFile=a.txt")); });
        EXPECT_EQ(failure, row.failure);
        if (row.text) {
            EXPECT_EQ(text, *row.text);
        }
        EXPECT_EQ(client.AnswerCode(), row.code);
        EXPECT_EQ(client.AnswerLine(), row.line);
    }
}

TEST(Answer, StreamKeepsWhatArrivedOfACutBody)
{
    ScriptedServer server;
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n";
    server.Add(ScriptedAnswer {head + std::string(1000, 'b'), head.size() + 600});
    HttpClient client(ClientSettings::Fetch());
    MemoryStream stream;
    EXPECT_EQ(FailureOf([&] { client.HttpGetStream(server.Url("/d.php?getFile=f&size=1000"), stream); }), kCut);
    EXPECT_EQ(stream.m_bytes, std::string(600, 'b'));
    EXPECT_EQ(client.AnswerCode(), 200);
}

TEST(Answer, StreamGetsTheBodyInPiecesNoLargerThanTheReceiveBuffer)
{
    ScriptedServer server;
    std::string body;
    for (int i = 0; i < 10000; ++i)
        body += static_cast<char>('a' + i % 26);
    server.Add(ScriptedAnswer {"HTTP/1.1 200 OK\r\nContent-Length: 10000\r\n\r\n" + body, {}, false, false, false, false});
    ClientSettings settings = ClientSettings::Fetch();
    settings.RecvBufferSize = 1000;
    HttpClient client(settings);
    MemoryStream stream;
    stream.m_bytes = "before:";
    client.HttpGetStream(server.Url("/d.php"), stream);
    EXPECT_EQ(stream.m_bytes, "before:" + body);
    for (const size_t write : stream.m_writes)
        EXPECT_LE(write, 1000u);
}

TEST(Answer, PostFormKeepsThePartOfASuccessfulBodyAfterAFailure)
{
    ScriptedServer server;
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\n";
    server.Add(ScriptedAnswer {head + "Received report.txt.", head.size() + 8});
    server.Add("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 5\r\n\r\nerror");
    HttpClient client;
    MemoryForm form("multipart/form-data; boundary=x", "--x--\r\n");
    std::string answer = "stale";
    EXPECT_EQ(FailureOf([&] { client.HttpPostForm(server.Url("/upload.php"), form, answer); }), kCut);
    EXPECT_EQ(answer, "Received");
    EXPECT_EQ(FailureOf([&] { client.HttpPostForm(server.Url("/upload.php"), form, answer); }),
        "HTTP/1.1 500 Internal Server Error");
    EXPECT_EQ(answer, "");
}

TEST(Answer, FailingStatusCarriesItsCode)
{
    ScriptedServer server;
    server.Add("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n");
    HttpClient client;
    try {
        client.HttpGetText(server.Url("/d.php"));
        ADD_FAILURE() << "no failure";
    } catch (const http::ProtocolError& error) {
        EXPECT_EQ(error.Code(), 503);
        EXPECT_STREQ(error.what(), "HTTP/1.1 503 Service Unavailable");
    }
}

}  // namespace
}  // namespace zsr::test
