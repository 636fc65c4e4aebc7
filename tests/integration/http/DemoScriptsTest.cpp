// The client against the project's demo scripts under php -S: the link test,
// an upload as the upload script decodes it, fetches with encoded names, a
// fetch cut short, confirmations and failing statuses.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/http/HttpClient.h"
#include "tests/support/HttpTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/UploadFormBytes.h"
#include "tests/support/DemoJournal.h"
#include "tests/support/posix/PhpServer.h"

namespace zsr::test {
namespace {

using http::ClientSettings;
using http::EncodeQueryValue;
using http::HttpClient;

using namespace std::string_literals;

// Checks both ends of each exchange: what the client returns or throws, and what the scripts
// stored or noted in their journal. Every test starts its own server, whose data folder is the
// state the two sides share. Control files and outbox files must be put there before the request;
// the journal and the received or delivered files are read after it. The helper here fills the
// outbox for the tests that fetch or confirm, creating the folder first.
void PutInOutbox(const PhpServer& server, const std::string& name, const std::string& bytes)
{
    std::filesystem::create_directories(server.DataFolder() + "outbox");
    WriteFileBytes(server.DataFolder() + "outbox/" + name, bytes);
}

TEST(DemoScripts, LinkTestOfBothScripts)
{
    PhpServer server;
    HttpClient client;
    for (const char* script : {"upload.php", "download.php"}) {
        SCOPED_TRACE(script);
        EXPECT_EQ(client.HttpGetText(server.Url(script) + "?test=1"), "OK");
        EXPECT_EQ(client.AnswerCode(), 200);
        EXPECT_EQ(client.AnswerLine(), "HTTP/1.1 200 OK");
    }
}

TEST(DemoScripts, UploadArrivesAsTheScriptDecodesIt)
{
    PhpServer server;
    HttpClient client;
    // The s suffix keeps the zero byte and the 12 characters after it, 31 bytes in all. A plain
    // literal turned into a string would end after 18, and the test would no longer show that
    // binary content survives.
    const std::string file = "line one\r\nline two\0 with a zero"s;
    MemoryForm form = UploadForm("/var/spool/zsr/up/report.txt", file, "7%x");
    std::string answer;
    client.HttpPostForm(server.Url("upload.php"), form, answer);
    EXPECT_FALSE(answer.empty());
    EXPECT_EQ(client.AnswerCode(), 200);
    // The form carries the full path, but the script stores the file under its last part alone.
    EXPECT_EQ(ReadFileBytes(server.DataFolder() + "received/report.txt"), file);
    const auto posts = JournalOf(server.DataFolder(), "POST");
    ASSERT_EQ(posts.size(), 1u);
    // The percent sign arrives as it was sent: form fields are not percent-decoded the way a query
    // is.
    EXPECT_EQ(posts[0].Get("idHeadquarters"), "7%x");
    EXPECT_EQ(posts[0].Get("filename"), "/var/spool/zsr/up/report.txt");
    EXPECT_EQ(posts[0].Get("size"), std::to_string(file.size()));
}

TEST(DemoScripts, FailingUploadStatusFailsWithItsStatusLine)
{
    PhpServer server;
    // Good for one post; the second post below meets no forced status.
    WriteControl(server.DataFolder(), "upload-status", "500\n");
    HttpClient client;
    MemoryForm form = UploadForm("/up/a.txt", "a", "0");
    // Filled beforehand, so that the check for an empty answer proves the failing call cleared it.
    std::string answer = "stale";
    try {
        client.HttpPostForm(server.Url("upload.php"), form, answer);
        ADD_FAILURE() << "no failure";
    } catch (const std::exception& error) {
        // A post goes out as HTTP/1.0, and php -S answers in kind.
        EXPECT_STREQ(error.what(), "HTTP/1.0 500 Internal Server Error");
    }
    EXPECT_EQ(answer, "");
    EXPECT_EQ(client.AnswerCode(), 500);
    // The form can be posted again.
    client.HttpPostForm(server.Url("upload.php"), form, answer);
    EXPECT_EQ(client.AnswerCode(), 200);
}

TEST(DemoScripts, FetchWithAnEncodedNameReachesTheListedFile)
{
    PhpServer server;
    // Unencoded, the & would end the parameter and the # would start a fragment, so the script
    // would look for another name.
    const std::string name = "a b&c#d.txt";
    PutInOutbox(server, name, "twelve bytes");
    HttpClient fetch(ClientSettings::Fetch());
    MemoryStream stream;
    fetch.HttpGetStream(server.Url("download.php") + "?getFile=" + EncodeQueryValue(name) + "&size=" + EncodeQueryValue("12"),
        stream);
    EXPECT_EQ(stream.m_bytes, "twelve bytes");
    const auto fetches = JournalOf(server.DataFolder(), "getFile");
    ASSERT_EQ(fetches.size(), 1u);
    // The raw query shows the encoding on the wire; the next check shows the name as the script
    // decoded it.
    EXPECT_EQ(fetches[0].Get("query"), "getFile=a%20b%26c%23d.txt&size=12");
    EXPECT_EQ(fetches[0].Get("name"), name);
    EXPECT_EQ(fetches[0].Get("size"), "12");
}

TEST(DemoScripts, FetchCutShortKeepsWhatArrived)
{
    PhpServer server;
    PutInOutbox(server, "big.bin", std::string(1000, 'q'));
    // The script stops after 600 of the 1000 bytes it announced. The status line had come before
    // that, so the code is still 200 although the fetch fails.
    WriteControl(server.DataFolder(), "getfile-cut", "600");
    HttpClient fetch(ClientSettings::Fetch());
    MemoryStream stream;
    EXPECT_EQ(FailureOf([&] { fetch.HttpGetStream(server.Url("download.php") + "?getFile=big.bin&size=1000", stream); }),
        "Connection Closed Gracefully.");
    EXPECT_EQ(stream.m_bytes, std::string(600, 'q'));
    EXPECT_EQ(fetch.AnswerCode(), 200);
}

TEST(DemoScripts, MissingFileFailsWithNotFound)
{
    PhpServer server;
    HttpClient fetch(ClientSettings::Fetch());
    MemoryStream stream;
    EXPECT_EQ(FailureOf([&] { fetch.HttpGetStream(server.Url("download.php") + "?getFile=none.txt&size=1", stream); }),
        "HTTP/1.1 404 Not Found");
    EXPECT_EQ(fetch.AnswerCode(), 404);
    // The body of the error answer must not end up in the stream, where it would pass for file
    // content.
    EXPECT_EQ(stream.m_bytes, "");
}

TEST(DemoScripts, ConfirmationsFollowEachOtherOnOneClient)
{
    PhpServer server;
    PutInOutbox(server, "a.txt", "a");
    PutInOutbox(server, "b.txt", "b");
    HttpClient download;
    EXPECT_EQ(download.HttpGetText(server.Url("download.php") + "?confirmFile=a.txt"), "Confirmed a.txt");
    EXPECT_EQ(download.HttpGetText(server.Url("download.php") + "?confirmFile=b.txt"), "Confirmed b.txt");
    // Confirming twice is no failure: the script answers with another text, so a client may repeat
    // a confirmation.
    EXPECT_EQ(download.HttpGetText(server.Url("download.php") + "?confirmFile=a.txt"), "Already confirmed a.txt");
    EXPECT_EQ(ReadFileBytes(server.DataFolder() + "delivered/b.txt"), "b");
}

TEST(DemoScripts, BackslashesReachTheSameScript)
{
    PhpServer server;
    HttpClient client;
    const std::string address = "http:\\\\127.0.0.1:" + std::to_string(server.Port()) + "\\download.php";
    EXPECT_EQ(client.HttpGetText(address + "?test=1"), "OK");
    EXPECT_EQ(JournalOf(server.DataFolder(), "test").size(), 1u);
}

TEST(DemoScripts, AddressWithoutSchemeFailsBeforeAnyRequest)
{
    PhpServer server;
    HttpClient client;
    const std::string address = "127.0.0.1:" + std::to_string(server.Port()) + "/download.php?test=1";
    EXPECT_EQ(FailureOf([&] { client.HttpGetText(address); }), "Host field is empty");
    // An empty journal shows that the address was refused before anything reached the server.
    EXPECT_TRUE(ReadJournal(server.DataFolder()).empty());
}

}  // namespace
}  // namespace zsr::test
