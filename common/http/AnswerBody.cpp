// Bodies pass through in pieces no larger than the receive buffer, so a
// fetched file is never held whole. Chunk extensions are ignored, trailer
// fields skipped, and a chunk not followed by its line end fails rather than
// misplacing bytes.
#include "common/http/AnswerBody.h"

#include <algorithm>
#include <chrono>

#include "base/Error.h"
#include "base/HttpMessage.h"
#include "common/http/HttpErrors.h"
#include "base/Text.h"

namespace zsr::http {
namespace {

// A decimal number with nothing else (an optional sign allowed); nullopt otherwise.
std::optional<int64_t> DecimalNumber(std::string_view text)
{
    text = TrimBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

// False when the sink filled up before the length was read.
bool ReadExactly(InputBuffer& input, uint64_t length, BodySink& sink, const BodyReading& reading)
{
    while (length > 0) {
        if (sink.Full())
            return false;
        const size_t wanted = static_cast<size_t>(std::min<uint64_t>(length, reading.pieceSize));
        const std::string_view piece = input.ReadPiece(wanted, reading.waitMs);
        if (piece.empty())
            throw ConnectionClosedGracefully();
        sink.Write(piece.data(), piece.size());
        length -= piece.size();
    }
    return true;
}

std::string NextLine(InputBuffer& input, const BodyReading& reading)
{
    std::optional<std::string> line = input.ReadLine(reading.lineLimit, reading.waitMs);
    if (!line)
        throw ConnectionClosedGracefully();
    return std::move(*line);
}

uint64_t ChunkSize(const std::string& line)
{
    const std::optional<uint64_t> size = ChunkSizeOf(line);
    if (!size)
        throw Error("Invalid chunk size \"" + line.substr(0, 64) + "\"");
    return *size;
}

bool ReadChunked(InputBuffer& input, BodySink& sink, const BodyReading& reading)
{
    for (;;) {
        const uint64_t size = ChunkSize(NextLine(input, reading));
        if (size == 0)
            break;
        if (!ReadExactly(input, size, sink, reading) || sink.Full())
            return false;
        if (!NextLine(input, reading).empty())
            throw Error("Invalid chunked body: a chunk is longer than its size");
    }
    // Trailer fields, if any, up to the empty line that ends the body.
    for (size_t lines = 0; !NextLine(input, reading).empty(); ++lines) {
        if (lines >= kMaxHeaderLines)
            throw Error("Answer header too large.");
    }
    return true;
}

bool ReadUntilClose(InputBuffer& input, BodySink& sink, const BodyReading& reading)
{
    for (;;) {
        if (sink.Full())
            return false;
        const std::string_view piece = input.ReadPiece(reading.pieceSize, reading.waitMs);
        if (piece.empty())
            return true;
        sink.Write(piece.data(), piece.size());
    }
}

// Drops what it gets, but only so much: the body of a failing or redirect
// answer is a short page, and a server that keeps one flowing must not hold
// the client for ever.
class DroppingSink final : public BodySink {
public:
    void Write(const char*, size_t size) override
    {
        m_dropped += size;
        if (m_dropped > kMaxDiscardedBytes || std::chrono::steady_clock::now() > m_deadline)
            throw Error("Discarded body too long");
    }

private:
    static constexpr uint64_t kMaxDiscardedBytes = 16 * 1024 * 1024;
    uint64_t m_dropped = 0;
    std::chrono::steady_clock::time_point m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
};

}  // namespace

Framing FramingOf(const HeaderList& headers)
{
    const std::optional<std::string> lengthField = headers.Value("Content-Length");
    const std::optional<int64_t> length = lengthField ? DecimalNumber(*lengthField) : std::nullopt;
    if (length && *length >= 1)
        return {Framing::Kind::Length, static_cast<uint64_t>(*length)};
    const std::optional<std::string> coding = headers.Value("Transfer-Encoding");
    if (coding && coding->find("chunked") != std::string::npos)
        return {Framing::Kind::Chunked};
    if (!length || *length < 0)
        return {Framing::Kind::UntilClose};
    return {Framing::Kind::Empty};
}

bool ReadBody(InputBuffer& input, const Framing& framing, BodySink& sink, const BodyReading& reading)
{
    switch (framing.kind) {
    case Framing::Kind::Length: return ReadExactly(input, framing.length, sink, reading);
    case Framing::Kind::Chunked: return ReadChunked(input, sink, reading);
    case Framing::Kind::UntilClose: return ReadUntilClose(input, sink, reading);
    case Framing::Kind::Empty: return true;
    }
    return true;
}

bool DiscardBody(InputBuffer& input, const Framing& framing, const BodyReading& reading)
{
    DroppingSink sink;
    try {
        ReadBody(input, framing, sink, reading);
        return framing.kind != Framing::Kind::UntilClose;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace zsr::http
