// Read token by token, in the manner of RFC 6265 section 5.1.1: the first
// time, day, month and year found make the date, whatever their order.
#include "common/http/CookieDate.h"

#include <array>

#include "base/LocalDateTime.h"
#include "base/Text.h"

namespace zsr::http {
namespace {

// Turns a cookie's date text into a count of seconds, without applying any time zone.
// ParseCookieDate cuts the text at these delimiters and offers each token to time, day, month and
// year in that order; the first field that is still unset and accepts the token takes it. Tokens
// that fit nowhere, such as a weekday or "GMT", are passed over. Ranges are checked once at the
// end.
bool IsDelimiter(char c)
{
    return c == ' ' || c == '\t' || c == ',' || c == '-' || c == '/' || c == ';';
}

bool AllDigits(std::string_view text)
{
    if (text.empty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Does not check for overflow: the callers pass digits only, four at most.
int ToNumber(std::string_view digits)
{
    int value = 0;
    for (const char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

// "hh:mm:ss" with one or two digits each.
bool ReadTime(std::string_view token, int& hour, int& minute, int& second)
{
    std::array<int, 3> parts {};
    size_t index = 0;
    size_t begin = 0;
    // Runs one step past the last character so that the final part, which no colon follows, is
    // handled too; the size test must come first to keep the index in range.
    for (size_t i = 0; i <= token.size(); ++i) {
        if (i == token.size() || token[i] == ':') {
            const std::string_view part = token.substr(begin, i - begin);
            if (index >= 3 || part.size() > 2 || !AllDigits(part))
                return false;
            parts[index++] = ToNumber(part);
            begin = i + 1;
        }
    }
    if (index != 3)
        return false;
    // The results are written only once all three parts are good, so after a failed token the
    // caller's hour is still negative and a later token can supply the time.
    hour = parts[0];
    minute = parts[1];
    second = parts[2];
    return true;
}

int MonthOf(std::string_view token)
{
    static const char* const names[] = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    if (token.size() < 3)
        return 0;
    for (int month = 0; month < 12; ++month) {
        // Three letters decide, so "November" gives 11 just as "Nov" does.
        if (EqualsIgnoringCase(token.substr(0, 3), names[month]))
            return month + 1;
    }
    return 0;
}

}  // namespace

std::optional<int64_t> ParseCookieDate(std::string_view text)
{
    int hour = -1, minute = 0, second = 0, day = -1, month = 0, year = -1;
    size_t position = 0;
    while (position < text.size()) {
        while (position < text.size() && IsDelimiter(text[position]))
            ++position;
        size_t end = position;
        while (end < text.size() && !IsDelimiter(text[end]))
            ++end;
        const std::string_view token = text.substr(position, end - position);
        position = end;
        if (token.empty())
            continue;
        if (hour < 0 && token.find(':') != std::string_view::npos && ReadTime(token, hour, minute, second))
            continue;
        // Day is tried before year, so of two short numbers the first is the day: "06-Nov-94"
        // gives day 6 and year 94.
        if (day < 0 && token.size() <= 2 && AllDigits(token)) {
            day = ToNumber(token);
            continue;
        }
        if (month == 0 && MonthOf(token) != 0) {
            month = MonthOf(token);
            continue;
        }
        if (year < 0 && (token.size() == 2 || token.size() == 4) && AllDigits(token))
            year = ToNumber(token);
    }
    // Two-digit years turn at 70: 69 becomes 2069 and 70 becomes 1970.
    if (year >= 0 && year < 70)
        year += 2000;
    else if (year >= 70 && year < 100)
        year += 1900;
    // The starting values fail these tests as well, so a missing time, day, month or year also
    // ends in nullopt.
    if (hour < 0 || day < 1 || day > 31 || month == 0 || year < 1601 || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const int64_t days = CalendarDay(year, month, day).time_since_epoch().count();
    return days * 86400 + hour * 3600 + minute * 60 + second;
}

}  // namespace zsr::http
