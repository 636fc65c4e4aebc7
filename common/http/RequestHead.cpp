// GET goes out as HTTP/1.1 and POST as HTTP/1.0. No header beyond these:
// no Authorization, no Accept-Encoding, no Expect, and neither Connection nor
// Proxy-Connection on a GET.
#include "common/http/RequestHead.h"

#include "common/text/Base64.h"
#include "common/http/HeaderFolding.h"

namespace zsr::http {
namespace {

void AddHeader(std::string& head, const std::string& name, const std::string& value)
{
    const std::string line = name + ": " + value;
    // A line of exactly 1024 characters is still sent whole. The name's length tells the folding
    // where the value begins, so the name itself is not broken.
    head += line.size() > kFoldLength ? FoldHeaderLine(line, name.size()) : line;
    head += "\r\n";
}

}  // namespace

std::string WriteRequestHead(const RequestHeadFields& fields)
{
    const bool post = fields.method == Method::Post;
    std::string head = (post ? "POST " : "GET ") + fields.target + (post ? " HTTP/1.0\r\n" : " HTTP/1.1\r\n");
    // HTTP/1.0 closes the connection after each answer unless asked otherwise, so a POST has to
    // request keep-alive; through a proxy the request is made with Proxy-Connection below.
    if (post && !fields.viaProxy)
        AddHeader(head, "Connection", "keep-alive");
    AddHeader(head, "Content-Type", fields.contentType);
    if (post)
        AddHeader(head, "Content-Length", std::to_string(fields.contentLength));
    if (post && fields.viaProxy)
        AddHeader(head, "Proxy-Connection", "keep-alive");
    // The port is compared as text and by scheme: "443" is left out for https but written for
    // http, as in "example.com:443".
    const bool defaultPort = fields.portText == (fields.secure ? "443" : "80");
    AddHeader(head, "Host", defaultPort ? fields.host : fields.host + ":" + fields.portText);
    AddHeader(head, "Accept", fields.accept);
    AddHeader(head, "User-Agent", fields.userAgent);
    if (fields.proxyAuthorization)
        AddHeader(head, "Proxy-Authorization", *fields.proxyAuthorization);
    if (!fields.cookie.empty())
        AddHeader(head, "Cookie", fields.cookie);
    // The empty line ends the head; every optional header has to be added before it.
    head += "\r\n";
    return head;
}

std::string BasicCredentials(const std::string& userName, const std::string& password)
{
    // "user" and "pass" give "Basic dXNlcjpwYXNz".
    return "Basic " + EncodeBase64(userName + ":" + password);
}

}  // namespace zsr::http
