// WinINet as the file list's system HTTP client, under the real Win32 API
// (Wine in the test run), against listeners of the test's own on 127.0.0.1
// and ::1, directly and through a proxy of the caller's; and the ANSI code
// page the list's names are turned into.
#include <gtest/gtest.h>

#include "platform/code_page.h"
#include "platform/system_http.h"
#include "service/filelist/FileListDocument.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/ThrownMessage.h"
#include "tests/windows/filelist/LoopbackListener.h"

namespace zsr {
namespace {

// Fetches only for the error: the document itself is dropped and the text of the exception is what
// the tests compare.
std::string MessageOf(const std::string& address)
{
    return test::ThrownMessage([&] { platform::FetchListDocument(address); });
}

std::string Authority(const test::LoopbackListener& server) { return "127.0.0.1:" + std::to_string(server.Port()); }

TEST(SystemHttpWin, LoadsTheListWithAPlainHttp10Get)
{
    // The answer has no Content-Length, so the body ends where the listener closes the connection.
    // The blanks in the size and the UTF-8 bytes of the second name must come through the parser
    // unchanged, as the checks below show.
    test::LoopbackListener server("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n"
                                  "<files><file size=' 1 '>a.txt</file><file>caf\xC3\xA9.txt</file></files>");
    ASSERT_TRUE(server.Listening());
    FileListDocument document;
    document.LoadFileList("http://" + Authority(server) + "/dl/download.php?getFileList=1");
    const FileEntryList entries = document.FileEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(FileListDocument::EntryName(entries[0]), "a.txt");
    EXPECT_EQ(FileListDocument::EntrySize(entries[0]), " 1 ");
    EXPECT_EQ(FileListDocument::EntryName(entries[1]), "caf\xC3\xA9.txt");

    // Exactly one request: the load neither probes the address first nor fetches it twice.
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string request = server.Requests()[0];
    EXPECT_EQ(request.substr(0, request.find("\r\n")), "GET /dl/download.php?getFileList=1 HTTP/1.0");
    EXPECT_NE(request.find("\r\nUser-Agent: XMLPartner\r\n"), std::string::npos) << request;
    EXPECT_NE(request.find("\r\nHost: " + Authority(server) + "\r\n"), std::string::npos) << request;
    // No header lines of its own beyond these two.
    size_t lines = 0;
    // Counts line ends: one each for the request line, User-Agent and Host, and one for the empty
    // line that closes the head, which makes 4. A further header would make it 5. Searching on
    // from at + 2 steps over the pair just found.
    for (size_t at = request.find("\r\n"); at != std::string::npos; at = request.find("\r\n", at + 2))
        ++lines;
    EXPECT_EQ(lines, 4u) << request;
}

TEST(SystemHttpWin, FailuresGiveTheirMessages)
{
    // The 404 page has a body, yet the status alone decides: the body is not handed on as a list.
    test::LoopbackListener notFound("HTTP/1.0 404 Not Found\r\n\r\n<html><title>404 Not Found</title></html>");
    EXPECT_EQ(MessageOf("http://" + Authority(notFound) + "/list.php?getFileList=1"), "Http data not available");

    // A 200 answer with an empty body counts as a file that is not there. The message drops the
    // scheme and doubles the quote inside its quoted address, so it's.php appears as it''s.php.
    test::LoopbackListener empty("HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(MessageOf("http://" + Authority(empty) + "/it's.php?getFileList=1"),
        "File '" + Authority(empty) + "/it''s.php?getFileList=1' could not be found");

    int closedPort = 0;
    {
        // Borrows a free port and gives it back at the end of the block, so that the connection
        // below finds no listener there.
        test::LoopbackListener gone("");
        closedPort = gone.Port();
    }
    EXPECT_EQ(MessageOf("http://127.0.0.1:" + std::to_string(closedPort) + "/list.php"),
        "File '127.0.0.1:" + std::to_string(closedPort) + "/list.php' could not be found");
}

TEST(SystemHttpWin, AnErrorPageThatIsNoXmlFailsTheLoad)
{
    // Unlike the 404, a 500 answer passes its body on, and the failure comes from the XML parser.
    // Column 17 is where </html> starts: <html> takes columns 1 to 6, <body> 7 to 12 and oops 13
    // to 16.
    test::LoopbackListener server("HTTP/1.0 500 Internal Server Error\r\n\r\n<html><body>oops</html>");
    FileListDocument document;
    EXPECT_EQ(test::ThrownMessage([&] { document.LoadFileList("http://" + Authority(server) + "/list.php?getFileList=1"); }),
        "Mismatched end tag: expected </body>, found </html> (line 1, column 17)");
    // A load that fails in the parser leaves no half-read list in the document.
    EXPECT_FALSE(document.HasFileList());
}

TEST(SystemHttpWin, ReachesAnIPv6AddressInBrackets)
{
    test::ScriptedServer server(test::Loopback::V6);
    server.Add(test::ScriptedAnswer {"HTTP/1.0 200 OK\r\n\r\n<files><file size='1'>a.txt</file></files>", {}, true});
    EXPECT_EQ(platform::FetchListDocument(server.Url("/dl/download.php?getFileList=1")),
        "<files><file size='1'>a.txt</file></files>");
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string request = server.Requests()[0].bytes;
    EXPECT_EQ(request.substr(0, request.find("\r\n")), "GET /dl/download.php?getFileList=1 HTTP/1.0");
    // The brackets belong to the Host header too; without them the port could not be told from the
    // address's own colons.
    EXPECT_NE(request.find("\r\nHost: [::1]:" + std::to_string(server.Port()) + "\r\n"), std::string::npos) << request;
}

// A proxy of the caller's own takes every request, loopback included, in
// absolute form; the credentials go only when asked for, on the same request
// sent again after the proxy's challenge.
TEST(SystemHttpWin, TakesTheCallersProxyAndItsCredentialsOnlyWhenTheyAreOn)
{
    const std::string challenge =
        "HTTP/1.0 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"p\"\r\nContent-Length: 0\r\n\r\n";
    // The target needs no listener on port 9, since the proxy gives the answers itself. A client
    // that went round the proxy for loopback would leave proxy.Requests() empty.
    const std::string address = "http://127.0.0.1:9/dl/download.php?getFileList=1";
    for (const bool credentialsOn : {true, false}) {
        SCOPED_TRACE(credentialsOn ? "credentials on" : "credentials off");
        test::ScriptedServer proxy;
        // The answers are used in order: the challenge first, then the list. With credentials off
        // the client stops at the challenge, so the second answer stays unused and one request is
        // recorded.
        proxy.Add(test::ScriptedAnswer {challenge, {}, true});
        proxy.Add(test::ScriptedAnswer {"HTTP/1.0 200 OK\r\n\r\n<files/>", {}, true});
        const platform::ListProxy given {"127.0.0.1", proxy.Port(), "zsr", "s3cret", credentialsOn};
        const auto fetch = [&] { return platform::FetchListDocument(address, {}, platform::ListRedirects::Any, given); };
        if (credentialsOn) {
            EXPECT_EQ(fetch(), "<files/>");
        } else {
            EXPECT_EQ(test::ThrownMessage(fetch), "File '127.0.0.1:9/dl/download.php?getFileList=1' could not be found");
        }

        const auto requests = proxy.Requests();
        ASSERT_EQ(requests.size(), credentialsOn ? 2u : 1u);
        for (const auto& request : requests)
            EXPECT_EQ(request.bytes.substr(0, request.bytes.find("\r\n")), "GET " + address + " HTTP/1.0");
        // Even with credentials on, the first request goes without them; they are sent only in
        // reply to the 407.
        EXPECT_EQ(requests[0].bytes.find("Proxy-Authorization"), std::string::npos);
        if (credentialsOn) {
            // Basic authentication sends user and password joined by a colon, in Base64, so this
            // value changes with the two strings given to ListProxy above.
            EXPECT_NE(requests[1].bytes.find("\r\nProxy-Authorization: Basic enNyOnMzY3JldA==\r\n"), std::string::npos);
        }
    }
}

// A multi-byte UTF-8 sequence becomes a single byte of the code page: C3 A9 turns into E9, and E2
// 82 AC into 80.
TEST(SystemHttpWin, NamesBecomeAnsiText)
{
    // Wine's default ANSI code page is 1252 (Western European).
    EXPECT_EQ(platform::Utf8ToSystemCodePage("caf\xC3\xA9 \xE2\x82\xAC.txt"), "caf\xE9 \x80.txt");
    // A character the code page lacks becomes one question mark for all three of its bytes, and
    // the conversion does not fail.
    EXPECT_EQ(platform::Utf8ToSystemCodePage("\xE4\xB8\xAD.txt"), "?.txt");
    EXPECT_EQ(platform::Utf8ToSystemCodePage(""), "");
}

}  // namespace
}  // namespace zsr
