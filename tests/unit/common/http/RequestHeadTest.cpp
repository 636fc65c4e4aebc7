// The request head as bytes, and the folding of long header lines.
#include <gtest/gtest.h>

#include "common/http/HeaderFolding.h"
#include "common/http/RequestHead.h"

namespace zsr::http {
namespace {

// Checks whole request heads byte for byte, then the folding of a single header line as a separate
// step. The WriteRequestHead tests start from one shared request, a plain GET to port 80, returned
// by value, so each test changes its own copy. Fields not set here keep the defaults of
// RequestHeadFields, and the expected heads rely on those defaults to leave lines out.
// FoldHeaderLine is given finished lines without their line end, so its tests need no request.
RequestHeadFields GetFields()
{
    RequestHeadFields fields;
    fields.method = Method::Get;
    fields.target = "/download.php?confirmFile=a.txt";
    fields.contentType = "text/html";
    fields.host = "example.com";
    fields.portText = "80";
    fields.accept = "text/html, */*";
    fields.userAgent = "Mozilla/3.0 (compatible; Indy Library)";
    return fields;
}

TEST(WriteRequestHead, PutsTheHeadersInTheirOrder)
{
    RequestHeadFields post = GetFields();
    post.method = Method::Post;
    // The target goes into the request line as it stands. The absolute form is therefore supplied
    // by the caller and not put together from host and port.
    post.target = "http://example.com:8080/upload.php";
    post.viaProxy = true;
    post.contentType = "multipart/form-data; boundary=--------013124120000000";
    post.contentLength = 1234;
    // This request is not secure, so 8080 is not its default port and the Host line must carry it.
    post.portText = "8080";
    post.proxyAuthorization = "Basic dXNlcjpwYXNz";
    post.cookie = "sid=1; theme=dark";
    EXPECT_EQ(WriteRequestHead(post),
        "POST http://example.com:8080/upload.php HTTP/1.0\r\n"
        "Content-Type: multipart/form-data; boundary=--------013124120000000\r\n"
        "Content-Length: 1234\r\n"
        "Proxy-Connection: keep-alive\r\n"
        "Host: example.com:8080\r\n"
        "Accept: text/html, */*\r\n"
        "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
        "Proxy-Authorization: Basic dXNlcjpwYXNz\r\n"
        "Cookie: sid=1; theme=dark\r\n"
        "\r\n");
    // Optional lines vanish as a whole when their field is unset: no Content-Length, Cookie or
    // proxy lines with empty values. The blank line that ends the head stays.
    EXPECT_EQ(WriteRequestHead(GetFields()),
        "GET /download.php?confirmFile=a.txt HTTP/1.1\r\n"
        "Content-Type: text/html\r\n"
        "Host: example.com\r\n"
        "Accept: text/html, */*\r\n"
        "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
        "\r\n");
}

TEST(WriteRequestHead, HostLeavesOutOnlyTheDefaultPortOfTheScheme)
{
    struct Row {
        bool secure;
        const char* port;
        const char* host;
    };
    // Each expected text ends in CR LF. Without it "Host: example.com" would also match "Host:
    // example.com:80", and the rows that expect no port could not fail. Port 80 is left out only
    // without TLS and 443 only with it, so swapping the two brings the number back.
    for (const Row& row : {Row {false, "80", "Host: example.com\r\n"}, Row {true, "443", "Host: example.com\r\n"},
             Row {true, "80", "Host: example.com:80\r\n"}, Row {false, "443", "Host: example.com:443\r\n"},
             Row {true, "8443", "Host: example.com:8443\r\n"}}) {
        RequestHeadFields fields = GetFields();
        fields.secure = row.secure;
        fields.portText = row.port;
        EXPECT_NE(WriteRequestHead(fields).find(row.host), std::string::npos) << row.secure << " " << row.port;
    }
}

TEST(BasicCredentials, IsTheBase64OfUserColonPassword)
{
    EXPECT_EQ(BasicCredentials("Aladdin", "open sesame"), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");  // RFC 7617
    // The colon is encoded even between two empty texts: the single byte 0x3A becomes "Og==".
    EXPECT_EQ(BasicCredentials("", ""), "Basic Og==");
}

struct FoldCase {
    const char* name;
    std::string line;
    // The number of characters before the colon, such as 6 for "Cookie" and 3 for "X-Q".
    size_t nameLength;
    std::string folded;
};

TEST(FoldHeaderLine, BreaksOutsideQuotesAtBlanksTabsAndCommas)
{
    const std::string a1020(1020, 'a');
    const std::string a600(600, 'a');
    const std::string b600(600, 'b');
    const std::string quoted = "\"" + std::string(500, 'q') + " " + std::string(600, 'q') + "\"";
    // In the first row the name, colon, blank, 1020 letters and semicolon make 1029 characters, so
    // no break fits within 1024 and the next blank is used. A blank or tab is replaced by CR LF
    // and one blank, while a comma is kept and the break added after it. The blank after the colon
    // is no break point, as the X-Long row shows.
    const FoldCase cases[] = {
        {"first blank after the limit", "Cookie: " + a1020 + "; b=1", 6, "Cookie: " + a1020 + ";\r\n b=1"},
        {"comma stays on the first line", "X-List: " + a600 + "," + b600, 6, "X-List: " + a600 + ",\r\n " + b600},
        {"tab", "X-List: " + a600 + "\t" + b600, 6, "X-List: " + a600 + "\r\n " + b600},
        {"no break point", "X-Long: " + std::string(2000, 'x'), 6, "X-Long: " + std::string(2000, 'x')},
        {"not inside quotes", "X-Q: " + quoted + " tail", 3, "X-Q: " + quoted + "\r\n tail"},
        {"short enough", "X-Short: a b c", 7, "X-Short: a b c"},
    };
    for (const FoldCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FoldHeaderLine(row.line, row.nameLength), row.folded);
    }
}

TEST(FoldHeaderLine, KeepsEveryPieceWithinTheLimitWhenItCan)
{
    // The 300 cookies make a line of 4996 characters with a blank at least every 17, so a break
    // within the limit can always be found.
    std::string value;
    for (int i = 0; i < 300; ++i)
        value += (i == 0 ? "" : "; ") + std::string("cookie") + std::to_string(i) + "=value";
    const std::string line = "Cookie: " + value;
    const std::string folded = FoldHeaderLine(line, 6);

    std::string unfolded;
    size_t pieces = 0;
    // The test is <= so that a line break at the very end of the folded text would show up as an
    // empty last piece, which then fails the check for a leading blank.
    for (size_t begin = 0; begin <= folded.size();) {
        size_t end = folded.find("\r\n", begin);
        if (end == std::string::npos)
            end = folded.size();
        const std::string piece = folded.substr(begin, end - begin);
        EXPECT_LE(piece.size(), 1024u);
        if (pieces > 0) {
            // ASSERT ends the test before piece[1] is read from an empty piece.
            ASSERT_EQ(piece.substr(0, 1), " ");
            EXPECT_NE(piece[1], ' ');
        }
        unfolded += piece;  // a blank was replaced by the line break
        ++pieces;
        begin = end + 2;
    }
    EXPECT_GT(pieces, 1u);
    // Joining the pieces restores the line only because its breaks all fall at blanks. A break
    // after a comma would leave an extra blank, and a tab would come back as a blank.
    EXPECT_EQ(unfolded, line);
}

}  // namespace
}  // namespace zsr::http
