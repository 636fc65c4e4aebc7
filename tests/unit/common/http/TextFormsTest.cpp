// Small text forms of the protocol: query encoding, Base64, socket error
// messages, host addresses, cookie dates.
#include <gtest/gtest.h>

#include "common/text/Base64.h"
#include "common/http/CookieDate.h"
#include "common/http/HostAddress.h"
#include "common/http/HttpClient.h"
#include "common/http/HttpErrors.h"
#include "common/http/SocketErrorText.h"

namespace zsr::http {
namespace {

TEST(EncodeQueryValue, KeepsUnreservedBytesAndEncodesTheRest)
{
    // Bytes are encoded one at a time with no character set involved, so the single byte 0xE9
    // becomes %E9. A blank becomes %20 and not a plus sign, and a percent sign is always encoded,
    // so encoding a value twice changes it twice.
    const std::pair<std::string, std::string> cases[] = {
        {"a b&c#d.txt", "a%20b%26c%23d.txt"},
        {"Report_2024-01.final~v2.TXT", "Report_2024-01.final~v2.TXT"},
        {"100%", "100%25"},
        {"a/b\\c+d=e?f", "a%2Fb%5Cc%2Bd%3De%3Ff"},
        {"\xE9t\xE9.txt", "%E9t%E9.txt"},
        {"", ""},
    };
    for (const auto& [value, encoded] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(EncodeQueryValue(value), encoded);
    }
}

// Inputs of one to six bytes go through each padding case twice: one byte over a group of three
// ends in "==", two bytes over in "=", and a full group in neither.
TEST(Base64Encode, MatchesTheRfcVectors)
{
    // RFC 4648, section 10.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}, {":", "Og=="},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(EncodeBase64(bytes), text) << bytes;
}

TEST(SocketErrorMessage, IsTheNumberALineBreakAndTheText)
{
    // An unknown number such as 12345 still gives the number and the line break, with nothing
    // after them. The texts are compared exactly, including the blank that ends 10035 and the
    // missing full stop of 10066.
    const std::pair<int, const char*> cases[] = {
        {10061, "Socket Error # 10061\r\nConnection refused."},
        {11001, "Socket Error # 11001\r\nHost not found."},
        {10054, "Socket Error # 10054\r\nConnection reset by peer."},
        {10060, "Socket Error # 10060\r\nConnection timed out."},
        {10035, "Socket Error # 10035\r\nOperation would block. "},
        {10066, "Socket Error # 10066\r\nDirectory not empty"},
        {10004, "Socket Error # 10004\r\nInterrupted system call."},
        {12345, "Socket Error # 12345\r\n"},
    };
    for (const auto& [number, message] : cases)
        EXPECT_EQ(SocketErrorMessage(number), message) << number;
}

TEST(ParseDottedIPv4, TakesFourNumbersOnly)
{
    EXPECT_EQ(ParseDottedIPv4("127.0.0.1"), 0x7F000001u);
    EXPECT_EQ(ParseDottedIPv4("10.1.2.255"), 0x0A0102FFu);
    EXPECT_FALSE(ParseDottedIPv4("256.0.0.1"));
    EXPECT_FALSE(ParseDottedIPv4("1.2.3"));
    EXPECT_FALSE(ParseDottedIPv4("1.2.3.4.5"));
    EXPECT_FALSE(ParseDottedIPv4("example.com"));
}

// A stand-in resolver: it answers every name with the two addresses it holds
// and remembers what it was asked.
struct ResolverStandIn {
    std::vector<platform::IpAddress> answer;
    std::vector<std::string> asked;
    HostResolver Resolver()
    {
        // The lambda keeps a pointer to this object, so the object must outlive the resolver it
        // hands out. The answer is returned as a copy.
        return [this](const std::string& name) {
            asked.push_back(name);
            return answer;
        };
    }
};

platform::IpAddress V6Loopback()
{
    platform::IpAddress address;
    address.family = platform::IpAddress::Family::V6;
    // The loopback address ::1 is fifteen zero bytes and a final 1, so only the last byte is set
    // here.
    address.bytes[15] = 1;
    return address;
}

TEST(AddressesOfHost, AsksTheResolverOnlyForNamesAndIPv6Addresses)
{
    const std::vector<platform::IpAddress> both {V6Loopback(), platform::IpAddress::V4(0x0A000001)};
    struct Case {
        const char* host;
        std::vector<platform::IpAddress> addresses;
        std::vector<std::string> asked;
    };
    // An empty last column means the host was answered without a lookup, which covers localhost in
    // any letter case and dotted IPv4. Brackets around an IPv6 address are removed before the
    // resolver sees it.
    const Case cases[] = {
        {"LocalHost", {platform::IpAddress::V4(0x7F000001)}, {}},
        {"127.0.0.1", {platform::IpAddress::V4(0x7F000001)}, {}},
        {"scripts.example", both, {"scripts.example"}},
        {"[::1]", both, {"::1"}},
        {"::1", both, {"::1"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.host);
        ResolverStandIn resolver {both, {}};
        EXPECT_EQ(AddressesOfHost(row.host, resolver.Resolver()), row.addresses);
        EXPECT_EQ(resolver.asked, row.asked);
    }
}

TEST(AddressesOfHost, HostWithoutAddressIsNotFound)
{
    // Holds no addresses, and is shared by all the hosts so that the check after the loop sees
    // every lookup in order.
    ResolverStandIn none;
    for (const char* host : {"nothing.example", "[scripts.example]", "[]", "[::1"}) {
        SCOPED_TRACE(host);
        try {
            AddressesOfHost(host, none.Resolver());
            ADD_FAILURE() << "found";
        } catch (const SocketError& error) {
            EXPECT_STREQ(error.what(), "Socket Error # 11001\r\nHost not found.");
        }
    }
    // A name in brackets and empty brackets fail without a lookup. "[::1" has no closing bracket,
    // so it is passed on unchanged as a name and fails only because the answer is empty.
    EXPECT_EQ(none.asked, (std::vector<std::string> {"nothing.example", "[::1"}));
}

TEST(ParseCookieDate, ReadsTheThreeDateForms)
{
    // 784111777 is Sun, 06 Nov 1994 08:49:37 GMT (RFC 9110, section 5.6.7).
    EXPECT_EQ(ParseCookieDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
    EXPECT_EQ(ParseCookieDate("Sunday, 06-Nov-94 08:49:37 GMT"), 784111777);
    EXPECT_EQ(ParseCookieDate("Sun Nov  6 08:49:37 1994"), 784111777);
    // Zero is a valid date here and must stay distinct from the empty result for unreadable text.
    EXPECT_EQ(ParseCookieDate("Thu, 01 Jan 1970 00:00:00 GMT"), 0);
    // Beyond 2147483647, so the seconds do not fit a signed 32-bit number.
    EXPECT_EQ(ParseCookieDate("Wed, 09 Jun 2100 10:18:14 GMT"), 4116219494);
    EXPECT_FALSE(ParseCookieDate("tomorrow"));
    EXPECT_FALSE(ParseCookieDate("Sun, 06 Nov 1994"));
}

}  // namespace
}  // namespace zsr::http
