// Buffered reading of an answer: lines (LF ends a line, a CR before it is
// dropped) under the client's line limit, and body pieces straight from the
// buffer. Bytes beyond one answer stay buffered with the connection.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/http/ByteChannel.h"
#include "common/http/ClientSettings.h"

namespace zsr::http {

struct LineLimit {
    size_t maxLength;
    MaxLineAction action;  // cut at the limit, or fail with "Max line length exceeded."
};

class InputBuffer {
public:
    InputBuffer(ByteChannel& channel, size_t capacity);

    // The next line without its line end; nullopt when the peer closed before
    // the line was complete. A line over the limit is cut there (the rest is
    // read as the next line) or fails, by the limit's action.
    std::optional<std::string> ReadLine(const LineLimit& limit, int waitMs);

    // The next bytes, at most `maxSize`, taken from the buffer or, when it is
    // empty, received; empty when the peer closed. Valid until the next call.
    std::string_view ReadPiece(size_t maxSize, int waitMs);

    bool HasBufferedBytes() const { return m_begin < m_end; }

private:
    std::string_view Buffered() const { return {m_bytes.data() + m_begin, m_end - m_begin}; }
    void Consume(size_t count) { m_begin += count; }
    // Keeps what is buffered and receives more after it; false when closed.
    bool Fill(int waitMs);

    ByteChannel& m_channel;
    std::vector<char> m_bytes;
    size_t m_begin = 0;
    size_t m_end = 0;
};

}  // namespace zsr::http
