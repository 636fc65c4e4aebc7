// Expiry dates are turned into a remaining lifetime when the answer arrives,
// and counted on the injected clock from there; so tests move time by hand.
#include "common/http/CookieStore.h"

#include <algorithm>
#include <chrono>

#include "common/http/Address.h"
#include "common/http/HostAddress.h"
#include "common/http/SetCookie.h"
#include "base/Text.h"

namespace zsr::http {
namespace {

std::string LowerAscii(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

int64_t UnixNowMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Only the host is lowered here, so cookie.domain must already be in lower case, as
// StoreFromAnswer leaves it.
bool DomainMatches(const std::string& host, const Cookie& cookie)
{
    const std::string name = LowerAscii(host);
    if (name == cookie.domain)
        return true;
    if (cookie.hostOnly || ParseDottedIPv4(name))
        return false;
    return name.size() > cookie.domain.size() && name.ends_with("." + cookie.domain);
}

void CookieStore::StoreFromAnswer(const HeaderList& headers, const std::string& host, const std::string& target)
{
    const int64_t now = ToMilliseconds(m_clock.Now());
    for (const char* field : {"Set-Cookie", "Set-Cookie2"}) {
        for (const std::string& value : headers.Values(field)) {
            for (SetCookie set : ParseSetCookie(value)) {
                Cookie cookie;
                cookie.name = std::move(set.name);
                cookie.value = std::move(set.value);
                cookie.secure = set.secure;
                if (set.domain && !set.domain->empty()) {
                    // One leading dot is dropped, so ".Example.com" is kept as "example.com", the
                    // form DomainMatches compares with.
                    cookie.domain = LowerAscii(set.domain->front() == '.' ? set.domain->substr(1) : *set.domain);
                    cookie.hostOnly = false;
                } else {
                    cookie.domain = LowerAscii(host);
                }
                // A path attribute counts only when it begins with "/"; otherwise the cookie
                // belongs to the directory of the request target.
                cookie.path = set.path && !set.path->empty() && set.path->front() == '/' ? *set.path : DirectoryOf(target);
                // Max-Age wins over expires when both are given. An expires date is wall-clock
                // time, so its distance from the system clock is added to the injected clock's
                // now: a date 60 seconds ahead becomes now + 60000.
                if (set.maxAgeSeconds)
                    cookie.expiresAt = now + *set.maxAgeSeconds * 1000;
                else if (set.expiresUnixSeconds)
                    cookie.expiresAt = now + (*set.expiresUnixSeconds * 1000 - UnixNowMilliseconds());
                // An answer can set cookies only for a domain that covers its own host; others are
                // dropped here.
                if (DomainMatches(host, cookie))
                    Store(std::move(cookie));
            }
        }
    }
}

void CookieStore::Store(Cookie cookie)
{
    // Domain and name identify a kept cookie. A match is overwritten in place and so keeps its
    // position, which decides the order among equal path lengths in CookieHeaderFor.
    const auto same = std::find_if(m_cookies.begin(), m_cookies.end(),
        [&cookie](const Cookie& kept) { return kept.domain == cookie.domain && kept.name == cookie.name; });
    if (same != m_cookies.end())
        *same = std::move(cookie);
    else
        m_cookies.push_back(std::move(cookie));
}

void CookieStore::RemoveExpired()
{
    const int64_t now = ToMilliseconds(m_clock.Now());
    // A cookie that expires exactly now goes too, so Max-Age 0 removes a cookie on the next call.
    // Cookies without an expiry stay.
    std::erase_if(m_cookies, [now](const Cookie& cookie) { return cookie.expiresAt && *cookie.expiresAt <= now; });
}

// Expiry is not checked here, so RemoveExpired has to run first.
std::string CookieStore::CookieHeaderFor(const std::string& host, const std::string& target, bool overTls) const
{
    const std::string directory = DirectoryOf(target);
    std::vector<const Cookie*> chosen;
    // A cookie with an empty value stays in the store but is left out of the header.
    for (const Cookie& cookie : m_cookies) {
        // Secure cookies go out only over https.
        if ((cookie.secure && !overTls) || cookie.value.empty() || !DomainMatches(host, cookie))
            continue;
        // The cookie's path must be a prefix of the directory: "/a/" fits "/a/b/" but not "/",
        // which is shorter and so compares unequal.
        if (directory.compare(0, cookie.path.size(), cookie.path) != 0)
            continue;
        chosen.push_back(&cookie);
    }
    // Longer paths go first; the stable sort leaves equal lengths in stored order.
    std::stable_sort(chosen.begin(), chosen.end(),
        [](const Cookie* a, const Cookie* b) { return a->path.size() > b->path.size(); });
    std::string header;
    for (const Cookie* cookie : chosen) {
        if (!header.empty())
            header += "; ";
        header += cookie->name + "=" + cookie->value;
    }
    return header;
}

}  // namespace zsr::http
