// A header block the server cut off by closing is kept as far as it came; the
// caller decides what that means for the answer.
#include "common/http/AnswerHead.h"

#include "base/Error.h"
#include "common/http/HttpErrors.h"
#include "base/Text.h"

namespace zsr::http {
namespace {

// Reads an answer's head from the input buffer and judges from it whether the answer redirects and
// whether its connection can serve again. ReadAnswerHead takes the status line, lets this function
// fill the header fields, and starts over with a fresh head after code 100. An empty line is the
// regular end of a block; no line at all sets headerCut. Both bounds are tested before a line is
// stored.
void ReadHeaderBlock(InputBuffer& input, const LineLimit& limit, int waitMs, AnswerHead& head)
{
    size_t lines = 0;
    size_t bytes = 0;
    for (;;) {
        const std::optional<std::string> line = input.ReadLine(limit, waitMs);
        if (!line) {
            head.headerCut = true;
            return;
        }
        if (line->empty())
            return;
        ++lines;
        bytes += line->size();
        if (lines > kMaxHeaderLines || bytes > kMaxHeaderBytes)
            throw Error("Answer header too large.");
        head.headers.AddLine(*line);
    }
}

// Compares the whole trimmed value, ignoring case, so a list such as "keep-alive, Upgrade" does
// not match "keep-alive". An absent field matches nothing.
bool HeaderIs(const AnswerHead& head, std::string_view name, std::string_view value)
{
    const std::optional<std::string> field = head.headers.Value(name);
    return field && EqualsIgnoringCase(TrimBlanks(*field), value);
}

}  // namespace

AnswerHead ReadAnswerHead(InputBuffer& input, const LineLimit& limit, int waitMs,
    const std::function<void(const std::string& statusLine, int32_t code)>& onStatusLine)
{
    for (;;) {
        AnswerHead head;
        std::optional<std::string> statusLine = input.ReadLine(limit, waitMs);
        if (!statusLine)
            throw ConnectionClosedGracefully();
        head.statusLine = std::move(*statusLine);
        head.code = StatusCodeOf(head.statusLine);
        // Called before the header block is read, so the caller has the code even when reading the
        // fields fails.
        if (head.code != 100)
            onStatusLine(head.statusLine, head.code);
        ReadHeaderBlock(input, limit, waitMs, head);
        if (head.code != 100)
            return head;
        // After a 100 the real answer is still due, so a close here is a failure; a final head
        // that was cut is returned with its flag.
        if (head.headerCut)
            throw ConnectionClosedGracefully();
    }
}

bool IsRedirect(const AnswerHead& head)
{
    return (head.code >= 300 && head.code <= 399 && head.code != 304) || head.headers.Has("Location");
}

bool KeepsConnection(Method method, const AnswerHead& head)
{
    if (method == Method::Get)
        return !HeaderIs(head, "Connection", "close") && !HeaderIs(head, "Proxy-Connection", "close");
    return HeaderIs(head, "Connection", "keep-alive") || HeaderIs(head, "Proxy-Connection", "keep-alive");
}

bool PromisesPersistence(const AnswerHead& head)
{
    if (HeaderIs(head, "Connection", "keep-alive") || HeaderIs(head, "Proxy-Connection", "keep-alive"))
        return true;
    // The blank in the prefix ends the version: "HTTP/1.1 200 OK" matches, while an HTTP/1.0
    // answer needs the explicit "keep-alive" above.
    return head.statusLine.rfind("HTTP/1.1 ", 0) == 0 && !HeaderIs(head, "Connection", "close")
        && !HeaderIs(head, "Proxy-Connection", "close");
}

}  // namespace zsr::http
