// Reading the body of an answer by the first framing rule that applies:
// Content-Length of 1 or more, chunked transfer coding, no usable length (up
// to the server's close), or a Content-Length of 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/http/AnswerHead.h"
#include "common/http/InputBuffer.h"

namespace zsr::http {

// Receives a body as it arrives.
class BodySink {
public:
    virtual ~BodySink() = default;
    virtual void Write(const char* data, size_t size) = 0;
    // True once the sink takes no more: the reading stops there.
    virtual bool Full() const { return false; }
};

struct Framing {
    enum class Kind { Length, Chunked, UntilClose, Empty } kind;
    uint64_t length = 0;  // Kind::Length
};

Framing FramingOf(const HeaderList& headers);

struct BodyReading {
    LineLimit lineLimit;  // for chunk-size lines
    int waitMs;           // at most per wait for data
    size_t pieceSize;     // largest piece handed to the sink
};

// Reads the whole body into `sink`, or up to where the sink is full (false
// then: the rest of the body is still unread). Fails with "Connection Closed
// Gracefully." when the server closes before a length-framed or chunked body
// is complete.
bool ReadBody(InputBuffer& input, const Framing& framing, BodySink& sink, const BodyReading& reading);

// Reads and drops a body; true when it was read to its end, false when a
// wait ran out, the reading failed, or the body went on past 16 MiB or 30 s.
bool DiscardBody(InputBuffer& input, const Framing& framing, const BodyReading& reading);

}  // namespace zsr::http
