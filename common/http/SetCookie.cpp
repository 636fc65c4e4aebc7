// A comma ends a cookie except the one inside an "expires" date
// ("Wed, 09 Jun 2100 10:18:14 GMT"), which belongs to the date.
#include "common/http/SetCookie.h"

#include "common/http/CookieDate.h"
#include "common/http/HeaderList.h"
#include "base/Text.h"

namespace zsr::http {
namespace {

// Strips one pair of double quotes, and only when both ends have one. The length check keeps a
// lone quote character as it is, since it would otherwise count as both front and back.
std::string Unquoted(std::string_view text)
{
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return std::string(text);
}

// Takes an optional "-" and 1 to 12 digits, quoted or not: "-5" gives -5, while "", "-", "+5" and
// "1h" give nullopt.
std::optional<int64_t> MaxAge(std::string_view text)
{
    const std::string digits = Unquoted(TrimBlanks(text));
    // A view into `digits`, which therefore has to stay a named local for as long as `rest` is
    // read.
    std::string_view rest(digits);
    const bool negative = !rest.empty() && rest.front() == '-';
    if (negative)
        rest.remove_prefix(1);
    // Twelve digits stay far below the int64_t limit, so the loop below cannot overflow.
    if (rest.empty() || rest.size() > 12)
        return std::nullopt;
    int64_t value = 0;
    for (const char c : rest) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

// One forward pass over the header value, with m_position shared by the reading methods: ReadPair
// stops on a separator without consuming it, and ReadCookie steps over it. The text is only
// viewed, so it must outlive the reader.
class SetCookieReader {
public:
    explicit SetCookieReader(std::string_view text) : m_text(text) {}

    std::vector<SetCookie> Cookies()
    {
        std::vector<SetCookie> cookies;
        while (m_position < m_text.size()) {
            SetCookie cookie;
            // A rejected piece has still been consumed, so the loop moves on: "a=1,,b=2" gives a
            // and b, and the empty piece between the commas is skipped.
            if (ReadCookie(cookie) && !cookie.name.empty())
                cookies.push_back(std::move(cookie));
        }
        return cookies;
    }

private:
    // cookie = name "=" value *( ";" attribute ) ; ends at a comma or the end.
    bool ReadCookie(SetCookie& cookie)
    {
        bool first = true;
        bool any = false;
        while (m_position < m_text.size()) {
            const auto [name, value, hasValue] = ReadPair(first);
            if (first) {
                cookie.name = std::string(TrimBlanks(name));
                cookie.value = std::string(TrimBlanks(value));
                // The first pair alone decides whether this is a cookie; its attributes are read
                // either way, which brings m_position to the next cookie.
                any = hasValue;
                first = false;
            } else {
                ApplyAttribute(cookie, TrimBlanks(name), value);
            }
            if (m_position >= m_text.size())
                break;
            const char separator = m_text[m_position++];
            if (separator == ',')
                break;
        }
        return any;
    }

    struct Pair {
        std::string_view name;
        std::string_view value;
        bool hasValue;
    };

    // Reads up to the next ";" or "," outside double quotes.
    Pair ReadPair(bool cookiePair)
    {
        const size_t begin = m_position;
        while (m_position < m_text.size() && m_text[m_position] != '=' && m_text[m_position] != ';'
            && m_text[m_position] != ',')
            ++m_position;
        const std::string_view name = m_text.substr(begin, m_position - begin);
        // Without "=", a first pair is returned as a value with no name, and the cookie is
        // dropped. A later one keeps its text as the name, so that a bare "secure" is recognised.
        if (m_position >= m_text.size() || m_text[m_position] != '=')
            return {cookiePair ? std::string_view() : name, cookiePair ? name : std::string_view(), false};
        ++m_position;
        // Only an attribute gets the date rule; a cookie that is itself named "expires" ends at
        // its first comma outside quotes.
        const bool expires = !cookiePair && EqualsIgnoringCase(TrimBlanks(name), "expires");
        const size_t valueBegin = m_position;
        bool quoted = false;
        bool dateCommaSeen = false;
        for (; m_position < m_text.size(); ++m_position) {
            const char c = m_text[m_position];
            if (c == '"')
                quoted = !quoted;
            if (quoted || c == '=')
                continue;
            if (c == ';')
                break;
            // In "expires=Wed, 09 Jun 2100 10:18:14 GMT, b=2" the comma after "Wed" is kept and
            // the one after "GMT" ends the cookie. In "expires=0, b=2" the first comma already
            // ends it, as "0" is no word.
            if (c == ',') {
                // "Wdy," at the start of a date: the comma belongs to it.
                if (expires && !dateCommaSeen && IsWeekdayBefore(valueBegin, m_position)) {
                    dateCommaSeen = true;
                    continue;
                }
                break;
            }
        }
        return {name, m_text.substr(valueBegin, m_position - valueBegin), true};
    }

    // Three or more ASCII letters are enough, so "Wed" and "Wednesday" both pass; the word is not
    // compared with real day names.
    bool IsWeekdayBefore(size_t begin, size_t comma) const
    {
        const std::string_view word = TrimBlanks(m_text.substr(begin, comma - begin));
        if (word.size() < 3)
            return false;
        for (const char c : word) {
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
                return false;
        }
        return true;
    }

    // Unknown attributes are ignored and a repeated one replaces the earlier, so a later
    // unreadable max-age clears a good one.
    static void ApplyAttribute(SetCookie& cookie, std::string_view name, std::string_view value)
    {
        if (EqualsIgnoringCase(name, "path"))
            cookie.path = Unquoted(TrimBlanks(value));
        else if (EqualsIgnoringCase(name, "domain"))
            cookie.domain = Unquoted(TrimBlanks(value));
        else if (EqualsIgnoringCase(name, "max-age"))
            cookie.maxAgeSeconds = MaxAge(value);
        else if (EqualsIgnoringCase(name, "expires"))
            cookie.expiresUnixSeconds = ParseCookieDate(Unquoted(TrimBlanks(value)));
        else if (EqualsIgnoringCase(name, "secure"))
            cookie.secure = true;
    }

    std::string_view m_text;
    size_t m_position = 0;
};

}  // namespace

std::vector<SetCookie> ParseSetCookie(std::string_view headerValue)
{
    return SetCookieReader(headerValue).Cookies();
}

}  // namespace zsr::http
