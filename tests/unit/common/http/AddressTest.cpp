// Reading script addresses and redirect locations.
#include <gtest/gtest.h>

#include "base/Error.h"
#include "common/http/Address.h"

namespace zsr::http {
namespace {

struct AddressCase {
    const char* address;
    const char* host;
    const char* portText;
    uint16_t port;
    const char* target;
    bool secure;
};

TEST(ReadAddress, TakesHostPortAndTarget)
{
    const AddressCase cases[] = {
        {"http://example.com/upload.php", "example.com", "80", 80, "/upload.php", false},
        {"http://example.com", "example.com", "80", 80, "/", false},
        {"http://example.com:8080/a/b.php?x=1#part", "example.com", "8080", 8080, "/a/b.php?x=1", false},
        {"http:\\\\example.com\\dir\\up.php", "example.com", "80", 80, "/dir/up.php", false},
        {"https://example.com/x", "example.com", "443", 443, "/x", true},
        {"http://user:secret@example.com/x", "example.com", "80", 80, "/x", false},
        {"ftp://example.com:2121/x", "example.com", "2121", 2121, "/x", false},
        {"HTTP://Example.com/x", "Example.com", "80", 80, "/x", false},
        {"http://127.0.0.1:80/d.php?getFile=a%20b&size=12", "127.0.0.1", "80", 80, "/d.php?getFile=a%20b&size=12", false},
        {"http://example.com?test=1", "example.com", "80", 80, "/?test=1", false},
        {"http://example.com/a@b", "example.com", "80", 80, "/a@b", false},
        {"http://[::1]:8080/download.php?getFileList=1", "[::1]", "8080", 8080, "/download.php?getFileList=1", false},
        {"http://[::1]/x", "[::1]", "80", 80, "/x", false},
        {"https://user:pw@[2001:db8::7]:8443", "[2001:db8::7]", "8443", 8443, "/", true},
    };
    for (const AddressCase& row : cases) {
        SCOPED_TRACE(row.address);
        const Address address = ReadAddress(row.address);
        EXPECT_EQ(address.host, row.host);
        EXPECT_EQ(address.portText, row.portText);
        EXPECT_EQ(address.port, row.port);
        EXPECT_EQ(address.target, row.target);
        EXPECT_EQ(address.secure, row.secure);
    }
}

TEST(ReadAddress, FailsWithTheMessagesUsersSee)
{
    const std::pair<const char*, const char*> cases[] = {
        {"example.com/upload.php", "Host field is empty"},
        {"http:/example.com/x", "Host field is empty"},
        {"http:///x", "Host field is empty"},
        {"ftp://example.com/x", ""},
        {"gopher://example.com", ""},
        {"http://::1:8080/x", "Host field is empty"},
    };
    for (const auto& [address, message] : cases) {
        SCOPED_TRACE(address);
        try {
            ReadAddress(address);
            ADD_FAILURE() << "no failure";
        } catch (const Error& error) {
            EXPECT_STREQ(error.what(), message);
        }
    }
}

TEST(ResolveLocation, ResolvesAgainstThePreviousTarget)
{
    const Address previous = ReadAddress("http://example.com:8080/a/b/c.php?x=1");
    const std::pair<const char*, const char*> cases[] = {
        {"/new.php", "/new.php"},
        {"d.php?y=1", "/a/b/d.php?y=1"},
        {"../e.php", "/a/e.php"},
        {"./f/../g.php", "/a/b/g.php"},
        {"sub\\x.php", "/a/b/sub/x.php"},
        {"/p/../../q.php#frag", "/q.php"},
    };
    for (const auto& [location, target] : cases) {
        SCOPED_TRACE(location);
        const Address next = ResolveLocation(previous, location);
        EXPECT_EQ(next.host, "example.com");
        EXPECT_EQ(next.port, 8080);
        EXPECT_EQ(next.target, target);
    }
    const Address elsewhere = ResolveLocation(previous, "http://other.example/z.php");
    EXPECT_EQ(elsewhere.host, "other.example");
    EXPECT_EQ(elsewhere.portText, "80");
    EXPECT_EQ(elsewhere.target, "/z.php");
}

TEST(RemoveDotSegments, FollowsTheRfcExamples)
{
    // RFC 3986, section 5.2.4.
    EXPECT_EQ(RemoveDotSegments("/a/b/c/./../../g"), "/a/g");
    EXPECT_EQ(RemoveDotSegments("mid/content=5/../6"), "mid/6");
    EXPECT_EQ(RemoveDotSegments("/a/b/.."), "/a/");
    EXPECT_EQ(RemoveDotSegments("/../x"), "/x");
}

TEST(DirectoryOf, KeepsThePathUpToItsLastSlash)
{
    EXPECT_EQ(DirectoryOf("/a/b.php?x=/y/z"), "/a/");
    EXPECT_EQ(DirectoryOf("/"), "/");
    EXPECT_EQ(DirectoryOf("/b.php"), "/");
}

}  // namespace
}  // namespace zsr::http
