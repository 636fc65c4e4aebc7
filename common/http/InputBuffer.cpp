// The line reader never holds more than the line limit plus two bytes of one
// line, whatever the peer sends, so hostile answers cannot grow it.
#include "common/http/InputBuffer.h"

#include <algorithm>
#include <cstring>

#include "base/Error.h"

namespace zsr::http {

InputBuffer::InputBuffer(ByteChannel& channel, size_t capacity)
    : m_channel(channel), m_bytes(std::max<size_t>(capacity, 2))
{
}

bool InputBuffer::Fill(int waitMs)
{
    if (m_begin > 0) {
        std::memmove(m_bytes.data(), m_bytes.data() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    const size_t got = m_channel.Receive(m_bytes.data() + m_end, m_bytes.size() - m_end, waitMs);
    m_end += got;
    return got > 0;
}

std::optional<std::string> InputBuffer::ReadLine(const LineLimit& limit, int waitMs)
{
    const size_t maxLength = std::max<size_t>(limit.maxLength, 1);
    std::string line;
    for (;;) {
        const std::string_view available = Buffered();
        const size_t room = maxLength - line.size();
        // Within room + 2 bytes a line that fits has shown its CR LF.
        const size_t scanned = std::min(available.size(), room + 2);
        const size_t lineFeed = available.substr(0, scanned).find('\n');
        if (lineFeed != std::string_view::npos) {
            size_t contentLength = lineFeed;
            if (contentLength > 0 && available[contentLength - 1] == '\r')
                --contentLength;
            if (contentLength <= room) {
                line.append(available.data(), contentLength);
                Consume(lineFeed + 1);
                return line;
            }
        } else if (scanned < room + 2) {
            // Not enough bytes yet to tell; keep what surely belongs to the
            // line. A CR at the end stays buffered until its LF shows.
            size_t taken = std::min(available.size(), room);
            if (taken > 0 && taken == available.size() && available[taken - 1] == '\r')
                --taken;
            line.append(available.data(), taken);
            Consume(taken);
            if (!Fill(waitMs))
                return std::nullopt;
            continue;
        }
        if (limit.action == MaxLineAction::Exception)
            throw Error("Max line length exceeded.");
        line.append(available.data(), room);
        Consume(room);
        return line;
    }
}

std::string_view InputBuffer::ReadPiece(size_t maxSize, int waitMs)
{
    if (!HasBufferedBytes()) {
        m_begin = m_end = 0;
        if (!Fill(waitMs))
            return {};
    }
    const size_t size = std::min(maxSize, m_end - m_begin);
    const std::string_view piece(m_bytes.data() + m_begin, size);
    Consume(size);
    return piece;
}

}  // namespace zsr::http
