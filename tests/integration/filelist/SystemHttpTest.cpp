// The Linux system HTTP client of the file list against real peers: php -S
// with the peer scripts beside this test (on 127.0.0.1 and on ::1), and a raw
// listener where the exact request bytes or a proxy's part matter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/system_http.h"
#include "service/filelist/FileListDocument.h"
#include "tests/integration/filelist/OneShotServer.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/ThrownMessage.h"
#include "tests/support/posix/PhpServer.h"
#include "tests/support/posix/ScopedEnvironment.h"

namespace zsr {
namespace {

using test::ScopedEnvironment;

// The scripts are served straight from the source tree, whose path is set at compile time.
const std::string kPeer = std::string(ZSR_SOURCE_DIR) + "/tests/integration/filelist/peer";

// No proxy of the machine's own between the test and its loopback peers.
class SystemHttpTest : public testing::Test {
protected:
    ScopedEnvironment m_noProxy {"http_proxy", nullptr};
    // Both spellings are cleared before each test body, so a proxy is in play only where a test
    // sets http_proxy itself or passes a ListProxy.
    ScopedEnvironment m_noProxyUpper {"HTTP_PROXY", nullptr};
};

// The fetched text is dropped: only the message of the exception matters here.
std::string MessageOf(const std::string& address)
{
    return test::ThrownMessage([&] { platform::FetchListDocument(address); });
}

using Entries = std::vector<std::pair<std::string, std::string>>;

// The names and sizes of the list that `address` loads.
Entries Loaded(const std::string& address)
{
    FileListDocument document;
    // An exception from the load is not caught here, so a failed fetch or parse fails the calling
    // test instead of giving an empty list.
    document.LoadFileList(address);
    Entries entries;
    for (const FileEntry& entry : document.FileEntries())
        entries.emplace_back(FileListDocument::EntryName(entry), FileListDocument::EntrySize(entry));
    return entries;
}

TEST_F(SystemHttpTest, LoadsTheListFromTheScript)
{
    test::PhpServer server(kPeer);
    // The name holds é as its two UTF-8 bytes and a plain ampersand, and the size " 3 " keeps its
    // blanks: values are expected untrimmed.
    EXPECT_EQ(Loaded(server.Url("list.php?getFileList=1")), (Entries {{"report.txt", "12"}, {"caf\xC3\xA9 & co.txt", " 3 "}}));
}

TEST_F(SystemHttpTest, FetchesTheExternalDtdBesideTheList)
{
    test::PhpServer server(kPeer);
    EXPECT_EQ(Loaded(server.Url("typed.php?getFileList=1")), (Entries {{"day-a.txt", "0"}, {"b.txt", "5"}}));
}

TEST_F(SystemHttpTest, FollowsARedirect)
{
    test::PhpServer server(kPeer);
    // This checks the raw text without parsing it; finding the file name shows that the document
    // arrived, not the redirect's own answer.
    EXPECT_NE(platform::FetchListDocument(server.Url("moved.php?getFileList=1")).find("report.txt"), std::string::npos);
}

TEST_F(SystemHttpTest, FailuresGiveTheirMessages)
{
    test::PhpServer server(kPeer);
    const std::string base = server.Url("");
    const std::string shown = base.substr(7);
    EXPECT_EQ(MessageOf(base + "missing.php?getFileList=1"), "Http data not available");
    EXPECT_EQ(MessageOf(base + "no-such-file.xml"), "Http data not available") << "php -S's own 404 page";
    EXPECT_EQ(MessageOf(base + "empty.php?getFileList=1"), "File '" + shown + "empty.php?getFileList=1' could not be found");
    // With no listener on this port the connection fails, which gives the same message as an empty
    // answer.
    const int closed = test::FreeLoopbackPort();
    EXPECT_EQ(MessageOf("http://127.0.0.1:" + std::to_string(closed) + "/d.php?getFileList=1"),
        "File '127.0.0.1:" + std::to_string(closed) + "/d.php?getFileList=1' could not be found");
    // An apostrophe in the address is doubled inside the quoted name: it's.php is reported as
    // it''s.php.
    EXPECT_EQ(MessageOf("http://127.0.0.1:" + std::to_string(closed) + "/it's.php"),
        "File '127.0.0.1:" + std::to_string(closed) + "/it''s.php' could not be found");
}

TEST_F(SystemHttpTest, AnHtmlErrorPageFailsAsBadXml)
{
    test::PhpServer server(kPeer);
    FileListDocument document;
    // The fetch itself lets this page through; the XML parser is what rejects it, and the document
    // must then hold no list.
    EXPECT_EQ(test::ThrownMessage([&] { document.LoadFileList(server.Url("error.php?getFileList=1")); }),
        "Mismatched end tag: expected </br>, found </p> (line 1, column 34)");
    EXPECT_FALSE(document.HasFileList());
}

TEST_F(SystemHttpTest, SendsAPlainHttp10GetAndReadsToTheClose)
{
    // The answer has no Content-Length, so only the closing of the connection marks the end of the
    // body.
    test::OneShotServer server("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n<l><file>a</file></l>");
    const std::string authority = "127.0.0.1:" + std::to_string(server.Port());
    EXPECT_EQ(platform::FetchListDocument("http://" + authority + "/dl/download.php?getFileList=1"), "<l><file>a</file></l>");
    ASSERT_EQ(server.Requests().size(), 1u);
    // The whole head is compared, so an added, missing or reordered header fails the test.
    EXPECT_EQ(server.Requests()[0],
        "GET /dl/download.php?getFileList=1 HTTP/1.0\r\nHost: " + authority + "\r\nUser-Agent: XMLPartner\r\n\r\n");
}

TEST_F(SystemHttpTest, OnlyTheFirstBlockIsSearchedForTheNotFoundText)
{
    // The filler pushes the text more than 9000 bytes into the body, beyond the part that is
    // searched, so the fetch must return the document instead of throwing.
    const std::string filler(9000, 'x');
    test::OneShotServer late("HTTP/1.0 200 OK\r\n\r\n<l>" + filler + "404 Not Found</l>");
    EXPECT_NE(platform::FetchListDocument("http://127.0.0.1:" + std::to_string(late.Port()) + "/x"), "");
    // The length is given because the text holds a zero byte. The 42 bytes are 19 of head and 23
    // of body, the last being the literal's own terminator. A size of 23 shows that the zero hides
    // the text from the search but does not cut the result.
    test::OneShotServer afterZero(std::string("HTTP/1.0 200 OK\r\n\r\n<l>\0 404 Not Found</l>", 42));
    EXPECT_EQ(platform::FetchListDocument("http://127.0.0.1:" + std::to_string(afterZero.Port()) + "/x").size(), 23u);
    test::OneShotServer early("HTTP/1.0 200 OK\r\n\r\n<p>404 Not Found</p>");
    EXPECT_EQ(MessageOf("http://127.0.0.1:" + std::to_string(early.Port()) + "/x"), "Http data not available");
}

TEST_F(SystemHttpTest, GoesThroughTheProxyOfTheEnvironment)
{
    test::OneShotServer proxy("HTTP/1.0 200 OK\r\n\r\n<l><file>via proxy</file></l>");
    ScopedEnvironment viaProxy("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy.Port()) + "/").c_str());
    // A no_proxy setting of the machine could send the request past the proxy, so both spellings
    // are cleared.
    ScopedEnvironment noBypass("no_proxy", nullptr);
    ScopedEnvironment noBypassUpper("NO_PROXY", nullptr);
    // Nothing has to listen at the target, since the proxy answers in its place. The request line
    // carries the full address, and Host names the target, not the proxy.
    EXPECT_EQ(platform::FetchListDocument("http://127.0.0.2:81/download.php?getFileList=1"), "<l><file>via proxy</file></l>");
    ASSERT_EQ(proxy.Requests().size(), 1u);
    EXPECT_EQ(proxy.Requests()[0],
        "GET http://127.0.0.2:81/download.php?getFileList=1 HTTP/1.0\r\nHost: 127.0.0.2:81\r\nUser-Agent: XMLPartner\r\n\r\n");
}

// A proxy of the caller's own stands in for the environment's: the request in
// absolute form, with Basic credentials only when they are on; none at all
// (an empty host) goes direct whatever the environment says.
TEST_F(SystemHttpTest, TakesTheCallersProxyInPlaceOfTheEnvironments)
{
    const std::string address = "http://127.0.0.2:81/download.php?getFileList=1";
    const std::string request =
        "GET " + address + " HTTP/1.0\r\nHost: 127.0.0.2:81\r\nUser-Agent: XMLPartner\r\n";
    // The environment names a proxy that refuses connections, so a fetch that used it would fail.
    // Each success below therefore shows that the caller's choice won.
    const std::string closedProxy = "http://127.0.0.1:" + std::to_string(test::FreeLoopbackPort());
    ScopedEnvironment environmentProxy("http_proxy", closedProxy.c_str());
    for (const bool credentialsOn : {true, false}) {
        SCOPED_TRACE(credentialsOn ? "credentials on" : "credentials off");
        // A new listener each round starts with no recorded requests, so the count of one holds
        // for both rounds.
        test::OneShotServer proxy("HTTP/1.0 200 OK\r\n\r\n<l/>");
        // The name and password are given in both rounds; only the last flag decides whether the
        // Proxy-Authorization line is sent.
        const platform::ListProxy given {"127.0.0.1", proxy.Port(), "zsr", "s3cret", credentialsOn};
        EXPECT_EQ(platform::FetchListDocument(address, {}, platform::ListRedirects::Any, given), "<l/>");
        ASSERT_EQ(proxy.Requests().size(), 1u);
        EXPECT_EQ(proxy.Requests()[0],
            request + (credentialsOn ? "Proxy-Authorization: Basic enNyOnMzY3JldA==\r\n" : "") + "\r\n");
    }

    test::PhpServer server(kPeer);
    // http_proxy still points at the closed port here, so the list can only arrive by a direct
    // connection.
    const platform::ListProxy none {};
    EXPECT_NE(platform::FetchListDocument(server.Url("list.php?getFileList=1"), {}, platform::ListRedirects::Any, none)
                  .find("report.txt"),
        std::string::npos);
}

TEST_F(SystemHttpTest, ReachesAnIPv6AddressInBracketsAlsoThroughAProxy)
{
    test::PhpServer server(kPeer, test::Loopback::V6);
    EXPECT_EQ(Loaded(server.Url("list.php?getFileList=1")), (Entries {{"report.txt", "12"}, {"caf\xC3\xA9 & co.txt", " 3 "}}));

    // The proxy's host may be written with or without brackets, and both must reach the same
    // loopback listener.
    for (const char* proxyHost : {"::1", "[::1]"}) {
        SCOPED_TRACE(proxyHost);
        test::ScriptedServer proxy(test::Loopback::V6);
        proxy.Add(test::ScriptedAnswer {"HTTP/1.0 200 OK\r\n\r\n<l/>", {}, true});
        const platform::ListProxy given {proxyHost, proxy.Port(), "", "", false};
        EXPECT_EQ(platform::FetchListDocument("http://[2001:db8::7]:8080/d.php?getFileList=1", {},
                      platform::ListRedirects::Any, given),
            "<l/>");
        ASSERT_EQ(proxy.Requests().size(), 1u);
        // The target keeps its brackets in the request line and in Host, where they separate the
        // address from the port.
        EXPECT_EQ(proxy.Requests()[0].bytes,
            "GET http://[2001:db8::7]:8080/d.php?getFileList=1 HTTP/1.0\r\nHost: [2001:db8::7]:8080\r\n"
            "User-Agent: XMLPartner\r\n\r\n");
    }

    // The environment's proxy is passed by for an IPv6 address named there.
    const std::string closedProxy = "http://127.0.0.1:" + std::to_string(test::FreeLoopbackPort());
    // Set only after the loop above; from here on a fetch succeeds only if no_proxy makes it go
    // direct.
    ScopedEnvironment viaProxy("http_proxy", closedProxy.c_str());
    for (const char* bypass : {"::1", "[::1]", "[::1]:8080"}) {
        SCOPED_TRACE(bypass);
        ScopedEnvironment noProxy("no_proxy", bypass);
        EXPECT_NE(platform::FetchListDocument(server.Url("list.php?getFileList=1")).find("report.txt"), std::string::npos);
    }
}

TEST_F(SystemHttpTest, NoProxyEntriesBypassTheProxy)
{
    test::PhpServer server(kPeer);
    const std::string closedProxy = "http://127.0.0.1:" + std::to_string(test::FreeLoopbackPort());
    ScopedEnvironment viaProxy("http_proxy", closedProxy.c_str());
    // The forms that must match are a lone address, a list with a blank after the comma, the star
    // for every host, and an entry with a port.
    for (const char* bypass : {"127.0.0.1", "localhost, 127.0.0.1", "*", "example.org,127.0.0.1:8080"}) {
        SCOPED_TRACE(bypass);
        ScopedEnvironment noProxy("no_proxy", bypass);
        EXPECT_NE(platform::FetchListDocument(server.Url("list.php?getFileList=1")).find("report.txt"), std::string::npos);
    }
    // With no matching entry the closed proxy is used and the fetch fails, which proves that the
    // successes above came from the bypass. The message still names the target, not the proxy.
    ScopedEnvironment unrelated("no_proxy", "example.org");
    EXPECT_EQ(MessageOf(server.Url("list.php")), "File '" + server.Url("list.php").substr(7) + "' could not be found");
}

}  // namespace
}  // namespace zsr
