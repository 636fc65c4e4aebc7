// Set-Cookie reading and the cookie store's rules: default domain and path,
// domain matching, replacement, expiry on the injected clock, what is sent back.
#include <gtest/gtest.h>

#include "common/http/CookieStore.h"
#include "common/http/SetCookie.h"

namespace zsr::http {
namespace {

TEST(ParseSetCookie, ReadsNameValueAndAttributes)
{
    const auto cookies = ParseSetCookie("sid=abc; Path=/app; Domain=.example.com; Max-Age=60; Secure; HttpOnly");
    ASSERT_EQ(cookies.size(), 1u);
    EXPECT_EQ(cookies[0].name, "sid");
    EXPECT_EQ(cookies[0].value, "abc");
    EXPECT_EQ(cookies[0].path, "/app");
    EXPECT_EQ(cookies[0].domain, ".example.com");
    EXPECT_EQ(cookies[0].maxAgeSeconds, 60);
    EXPECT_TRUE(cookies[0].secure);
}

TEST(ParseSetCookie, SplitsAtCommasButNotInsideDates)
{
    const auto cookies = ParseSetCookie("a=1; expires=Wed, 09 Jun 2100 10:18:14 GMT, b=2; path=/x, c=\"q, r\"");
    ASSERT_EQ(cookies.size(), 3u);
    EXPECT_EQ(cookies[0].name, "a");
    EXPECT_EQ(cookies[0].expiresUnixSeconds, 4116219494);
    EXPECT_EQ(cookies[1].name, "b");
    EXPECT_EQ(cookies[1].path, "/x");
    EXPECT_EQ(cookies[2].value, "\"q, r\"");
}

TEST(ParseSetCookie, LeavesOutCookiesWithoutName)
{
    EXPECT_TRUE(ParseSetCookie("novalue").empty());
    EXPECT_TRUE(ParseSetCookie("=x").empty());
    ASSERT_EQ(ParseSetCookie("e=; path=/").size(), 1u);
}

HeaderList Answer(std::initializer_list<const char*> lines)
{
    HeaderList headers;
    for (const char* line : lines)
        headers.AddLine(line);
    return headers;
}

TEST(CookieStore, DefaultsToTheAnsweringHostAndTheTargetsDirectory)
{
    ManualClock clock;
    CookieStore store(clock);
    store.StoreFromAnswer(Answer({"Set-Cookie: c=1"}), "script.example", "/app/download.php?getFileList=1");
    EXPECT_EQ(store.CookieHeaderFor("script.example", "/app/download.php?confirmFile=a"), "c=1");
    EXPECT_EQ(store.CookieHeaderFor("script.example", "/app/sub/x.php"), "c=1");
    EXPECT_EQ(store.CookieHeaderFor("script.example", "/other.php"), "");
    EXPECT_EQ(store.CookieHeaderFor("www.script.example", "/app/x.php"), "");
}

TEST(CookieStore, DropsCookiesForOtherDomainsAndMatchesSubdomains)
{
    ManualClock clock;
    CookieStore store(clock);
    store.StoreFromAnswer(Answer({"Set-Cookie: foreign=1; domain=other.example; path=/",
                              "Set-Cookie2: wide=2; domain=.example.com; path=/"}),
        "www.example.com", "/x.php");
    ASSERT_EQ(store.Cookies().size(), 1u);
    EXPECT_EQ(store.CookieHeaderFor("upload.example.com", "/y.php"), "wide=2");
    EXPECT_EQ(store.CookieHeaderFor("example.com", "/y.php"), "wide=2");
    EXPECT_EQ(store.CookieHeaderFor("badexample.com", "/y.php"), "");
}

TEST(CookieStore, ReplacesACookieOfTheSameDomainAndName)
{
    ManualClock clock;
    CookieStore store(clock);
    store.StoreFromAnswer(Answer({"Set-Cookie: sid=old; path=/"}), "h", "/a.php");
    store.StoreFromAnswer(Answer({"Set-Cookie: sid=new; path=/"}), "H", "/b.php");
    ASSERT_EQ(store.Cookies().size(), 1u);
    EXPECT_EQ(store.CookieHeaderFor("h", "/"), "sid=new");
}

TEST(CookieStore, RemovesExpiredCookiesByTheClock)
{
    ManualClock clock;
    CookieStore store(clock);
    store.StoreFromAnswer(Answer({"Set-Cookie: minute=1; max-age=60; path=/",
                              "Set-Cookie: old=1; expires=Thu, 01 Jan 1970 00:00:00 GMT; path=/",
                              "Set-Cookie: far=1; expires=Wed, 09 Jun 2100 10:18:14 GMT; path=/",
                              "Set-Cookie: session=1; path=/"}),
        "h", "/");
    store.RemoveExpired();
    EXPECT_EQ(store.CookieHeaderFor("h", "/"), "minute=1; far=1; session=1");
    clock.AdvanceMilliseconds(59'000);
    store.RemoveExpired();
    EXPECT_EQ(store.CookieHeaderFor("h", "/"), "minute=1; far=1; session=1");
    clock.AdvanceMilliseconds(1'000);
    store.RemoveExpired();
    EXPECT_EQ(store.CookieHeaderFor("h", "/"), "far=1; session=1");
}

TEST(CookieStore, MaxAgeZeroDeletesAKeptCookie)
{
    ManualClock clock;
    CookieStore store(clock);
    store.StoreFromAnswer(Answer({"Set-Cookie: sid=1; path=/"}), "h", "/");
    store.StoreFromAnswer(Answer({"Set-Cookie: sid=gone; max-age=0; path=/"}), "h", "/");
    store.RemoveExpired();
    EXPECT_TRUE(store.Cookies().empty());
}

TEST(CookieStore, SendsSecureCookiesOnlyOverTlsAndNeverEmptyOnesAndPutsLongerPathsFirst)
{
    ManualClock clock;
    CookieStore store(clock);
    store.StoreFromAnswer(Answer({"Set-Cookie: root=1; path=/", "Set-Cookie: deep=3; path=/a/b/",
                              "Set-Cookie: mid=2; path=/a", "Set-Cookie: hidden=1; secure; path=/",
                              "Set-Cookie: empty=; path=/"}),
        "h", "/a/b/c.php");
    EXPECT_EQ(store.CookieHeaderFor("h", "/a/b/c.php"), "deep=3; mid=2; root=1");
    EXPECT_EQ(store.CookieHeaderFor("h", "/a/x.php"), "mid=2; root=1");
    EXPECT_EQ(store.CookieHeaderFor("h", "/a/x.php", true), "mid=2; root=1; hidden=1");
}

}  // namespace
}  // namespace zsr::http
