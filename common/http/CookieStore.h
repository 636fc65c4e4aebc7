// A client's cookies, in memory for the client's life: stored from every
// answer, expired ones removed before each request, and sent back as one
// Cookie header to the hosts and paths they belong to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/http/HeaderList.h"
#include "common/time/Clock.h"

namespace zsr::http {

struct Cookie {
    std::string name;
    std::string value;
    std::string domain;     // lower case, without a leading "."
    bool hostOnly = true;   // no domain attribute: this very host only
    std::string path;
    std::optional<int64_t> expiresAt;  // local time in the clock's milliseconds; none: lives with the client
    bool secure = false;
};

class CookieStore {
public:
    explicit CookieStore(const Clock& clock) : m_clock(clock) {}

    // Takes the Set-Cookie and Set-Cookie2 fields of an answer from `host` to
    // a request for `target`.
    void StoreFromAnswer(const HeaderList& headers, const std::string& host, const std::string& target);
    void RemoveExpired();
    // "n=v; n2=v2" for a request to `host` and `target`; empty when none
    // applies. Cookies marked secure only when the request goes `overTls`.
    std::string CookieHeaderFor(const std::string& host, const std::string& target, bool overTls = false) const;

    const std::vector<Cookie>& Cookies() const { return m_cookies; }

private:
    void Store(Cookie cookie);

    const Clock& m_clock;
    std::vector<Cookie> m_cookies;
};

// The host is the cookie's domain, or, for a cookie with a domain attribute,
// a name within it.
bool DomainMatches(const std::string& host, const Cookie& cookie);

}  // namespace zsr::http
