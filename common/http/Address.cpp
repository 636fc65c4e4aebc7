// Address reading follows what users type into the settings: backslashes
// count as slashes, user information is accepted but never sent, and the
// fragment never leaves the machine.
#include "common/http/Address.h"

#include <algorithm>

#include "base/Error.h"
#include "base/HttpMessage.h"
#include "base/Text.h"

namespace zsr::http {
namespace {

// Cuts a typed address into scheme, host, port and target, and turns a redirect's Location into
// the next address to ask. Both entry points first unify the slashes and cut the fragment, so the
// later searches meet one separator. ReadAddress then works from left to right; ResolveLocation
// hands a full address to it and otherwise joins the reference to the previous directory and
// removes its dot segments. Both finish with TargetOf, so a target is never empty.
const char* const kHostFieldIsEmpty = "Host field is empty";

std::string WithSlashes(std::string_view text)
{
    std::string result(text);
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

std::string WithoutFragment(std::string text)
{
    const size_t hash = text.find('#');
    if (hash != std::string::npos)
        text.erase(hash);
    return text;
}

// The limit of five digits comes before std::stoul, so the conversion cannot overflow. "99999"
// passes it and fails on the range, as "0" does, while "080" gives 80.
uint16_t PortNumber(const std::string& portText)
{
    unsigned long value = 0;
    const bool digitsOnly = !portText.empty() && portText.size() <= 5
        && std::all_of(portText.begin(), portText.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digitsOnly)
        value = std::stoul(portText);
    if (!digitsOnly || value == 0 || value > 65535)
        throw Error("Invalid port number \"" + portText + "\"");
    return static_cast<uint16_t>(value);
}

// A target always starts with "/", also when the address goes straight from
// its host to a query.
std::string TargetOf(std::string_view pathAndQuery)
{
    if (pathAndQuery.empty())
        return "/";
    if (pathAndQuery.front() != '/')
        return "/" + std::string(pathAndQuery);
    return std::string(pathAndQuery);
}

}  // namespace

Address ReadAddress(std::string_view text)
{
    const std::string address = WithoutFragment(WithSlashes(text));
    const size_t schemeEnd = address.find("://");
    if (schemeEnd == std::string::npos)
        throw Error(kHostFieldIsEmpty);

    Address result;
    result.scheme = address.substr(0, schemeEnd);
    const size_t authorityBegin = schemeEnd + 3;
    // When neither character follows the host, std::min turns npos into the size, so the later
    // substr yields an empty target instead of throwing.
    const size_t authorityEnd = std::min(address.find_first_of("/?", authorityBegin), address.size());
    std::string authority = address.substr(authorityBegin, authorityEnd - authorityBegin);
    // The last "@" ends the user information, so a password may contain one: "u:p@q@host" leaves
    // "host". This must precede the search for the port, which would otherwise stop at the colon
    // in "u:p".
    const size_t at = authority.rfind('@');
    if (at != std::string::npos)
        authority.erase(0, at + 1);

    // An IPv6 address is written in brackets: its colons are no port's.
    const size_t colon = authority.find(':', BracketedHostLength(authority));
    result.host = authority.substr(0, colon);
    if (result.host.empty())
        throw Error(kHostFieldIsEmpty);
    const std::string writtenPort = colon == std::string::npos ? std::string() : authority.substr(colon + 1);

    const bool http = EqualsIgnoringCase(result.scheme, "http");
    result.secure = EqualsIgnoringCase(result.scheme, "https");
    if (!writtenPort.empty())
        result.portText = writtenPort;
    else if (http)
        result.portText = "80";
    else if (result.secure)
        result.portText = "443";
    else
        throw Error("");
    result.port = PortNumber(result.portText);
    result.target = TargetOf(std::string_view(address).substr(authorityEnd));
    return result;
}

Address ResolveLocation(const Address& previous, std::string_view location)
{
    const std::string written = WithoutFragment(WithSlashes(location));
    if (written.find("://") != std::string::npos)
        return ReadAddress(written);

    // After "/a/b.php?x=1", "c.php" becomes "/a/c.php"; an empty Location names the directory
    // itself.
    std::string reference = written.empty() || written.front() != '/' ? DirectoryOf(previous.target) + written : written;
    // The query is set aside so that dots and slashes in it are not taken for path segments.
    const size_t query = reference.find('?');
    const std::string path = reference.substr(0, query);
    const std::string rest = query == std::string::npos ? std::string() : reference.substr(query);

    Address result = previous;
    result.target = TargetOf(RemoveDotSegments(path) + rest);
    return result;
}

std::string DirectoryOf(std::string_view target)
{
    // Without this cut a slash in the query would win: "/a/b?p=/c" must give "/a/".
    const std::string_view path = target.substr(0, target.find('?'));
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return "/";
    return std::string(path.substr(0, slash + 1));
}

std::string RemoveDotSegments(std::string_view path)
{
    std::string input(path);
    std::string output;
    // With no segment left to drop, this leaves the output empty, so surplus ".." segments cannot
    // climb above the root.
    auto dropLastSegment = [&output] {
        const size_t slash = output.rfind('/');
        output.erase(slash == std::string::npos ? 0 : slash);
    };
    while (!input.empty()) {
        if (input.rfind("../", 0) == 0)
            input.erase(0, 3);
        else if (input.rfind("./", 0) == 0)
            input.erase(0, 2);
        else if (input.rfind("/./", 0) == 0)
            input.erase(0, 2);
        else if (input == "/.")
            input = "/";
        else if (input.rfind("/../", 0) == 0) {
            // Three of the four characters go; the closing slash stays to begin the next segment.
            // In "/a/b/../c" the output "/a/b" shrinks to "/a", and "/c" follows.
            input.erase(0, 3);
            dropLastSegment();
        } else if (input == "/..") {
            input = "/";
            dropLastSegment();
        } else if (input == "." || input == "..")
            input.clear();
        else {
            // The search skips the segment's own leading slash; finding that one would move
            // nothing and the loop would not end.
            const size_t next = input.find('/', input.front() == '/' ? 1 : 0);
            const size_t length = next == std::string::npos ? input.size() : next;
            output += input.substr(0, length);
            input.erase(0, length);
        }
    }
    return output;
}

}  // namespace zsr::http
