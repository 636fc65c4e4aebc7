// Reference resolution in the manner of RFC 3986, section 5.2, for http and
// https, and the check that the result stays on the list's origin.
#include "service/filelist/xml/ExternalAddress.h"

#include <vector>

#include "base/Error.h"
#include "platform/system_http.h"

namespace zsr::xml {
namespace {

// The scheme of an absolute reference ("http" in "http://h/x"), or empty.
std::string SchemeOf(const std::string& reference)
{
    for (size_t i = 0; i < reference.size(); ++i) {
        const char c = reference[i];
        if (c == ':')
            return i > 0 ? reference.substr(0, i) : std::string();
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!letter && !(i > 0 && other))
            return {};
    }
    return {};
}

// RFC 3986, 5.2.4: "." and ".." segments removed from a path.
std::string RemoveDotSegments(const std::string& path)
{
    std::vector<std::string> segments;
    size_t start = 1;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        const std::string segment = path.substr(start, slash - start);
        const bool last = slash == path.size();
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
            if (last)
                segments.emplace_back();
        } else if (segment == ".") {
            if (last)
                segments.emplace_back();
        } else {
            segments.push_back(segment);
        }
        start = slash + 1;
    }
    std::string result;
    for (const std::string& segment : segments)
        result += "/" + segment;
    return result.empty() ? "/" : result;
}

// The address of `systemId` relative to `base`, an http or https address.
std::string Resolve(const std::string& base, const std::string& systemId)
{
    if (!SchemeOf(systemId).empty())
        return systemId;
    const size_t schemeLength = platform::ListSchemeLength(base);
    if (systemId.rfind("//", 0) == 0)
        return base.substr(0, schemeLength - 2) + systemId;
    const size_t authorityEnd = base.find_first_of("/?#", schemeLength);
    const std::string origin = base.substr(0, authorityEnd);
    std::string basePath = authorityEnd == std::string::npos ? "/" : base.substr(authorityEnd);
    basePath = basePath.substr(0, basePath.find_first_of("?#"));
    if (basePath.empty() || basePath[0] != '/')
        basePath = "/" + basePath;

    const size_t suffixAt = systemId.find_first_of("?#");
    const std::string refPath = systemId.substr(0, suffixAt);
    const std::string suffix = suffixAt == std::string::npos ? "" : systemId.substr(suffixAt);
    if (refPath.empty())
        return origin + basePath + suffix;
    if (refPath[0] == '/')
        return origin + RemoveDotSegments(refPath) + suffix;
    const std::string merged = basePath.substr(0, basePath.rfind('/') + 1) + refPath;
    return origin + RemoveDotSegments(merged) + suffix;
}

}  // namespace

std::string ResolveExternalAddress(const std::string& listAddress, const std::string& base, const std::string& systemId)
{
    const std::string origin = platform::ListOrigin(listAddress);
    // `base` is the list's address or one already on its origin.
    const std::string address = origin.empty() ? systemId : Resolve(base, systemId);
    if (origin.empty() || platform::ListOrigin(address) != origin)
        throw Error("External resource '" + address + "' refused: it is not on the list's origin " + origin);
    return address;
}

}  // namespace zsr::xml
