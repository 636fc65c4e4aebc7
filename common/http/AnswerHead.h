// The head of an answer: its status line, status code and header fields, and
// how the answer's body is framed and whether the connection may be kept.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/HttpMessage.h"
#include "common/http/HeaderList.h"
#include "common/http/InputBuffer.h"
#include "common/http/RequestHead.h"

namespace zsr::http {

struct AnswerHead {
    std::string statusLine;
    int32_t code = -1;
    HeaderList headers;
    bool headerCut = false;  // the server closed the connection inside the header block
};

// Limits on one header block, so an endless one ends in a failure.
inline constexpr size_t kMaxHeaderLines = 1000;
inline constexpr size_t kMaxHeaderBytes = 4 * 1024 * 1024;

// Reads status lines (answers with code 100 are skipped) and the header block.
// `onStatusLine` sees the final status line as soon as it has arrived.
// Fails with "Connection Closed Gracefully." when the server closes before a
// status line.
AnswerHead ReadAnswerHead(InputBuffer& input, const LineLimit& limit, int waitMs,
    const std::function<void(const std::string& statusLine, int32_t code)>& onStatusLine);

// 3xx other than 304, or any answer with a Location header.
bool IsRedirect(const AnswerHead& head);

// After a GET the connection stays unless the answer says "close"; after a
// POST only when it says "keep-alive" (Connection or Proxy-Connection).
bool KeepsConnection(Method method, const AnswerHead& head);

// Whether the server promised to keep the connection open: an HTTP/1.1 answer
// without "close", or an explicit "keep-alive".
bool PromisesPersistence(const AnswerHead& head);

}  // namespace zsr::http
