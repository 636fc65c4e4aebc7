// Line reading under the line limit, byte by byte and in larger pieces.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/http/InputBuffer.h"
#include "tests/support/ThrownMessage.h"

namespace zsr::http {
namespace {

// Gives its bytes in pieces of a fixed size, then reports the close.
class CannedChannel final : public ByteChannel {
public:
    CannedChannel(std::string bytes, size_t pieceSize) : m_bytes(std::move(bytes)), m_pieceSize(pieceSize) {}
    size_t Receive(char* buffer, size_t capacity, int) override
    {
        const size_t size = std::min({capacity, m_pieceSize, m_bytes.size() - m_position});
        m_bytes.copy(buffer, size, m_position);
        m_position += size;
        return size;
    }

private:
    std::string m_bytes;
    size_t m_pieceSize;
    size_t m_position = 0;
};

std::vector<std::string> LinesOf(const std::string& bytes, size_t pieceSize, LineLimit limit)
{
    CannedChannel channel(bytes, pieceSize);
    InputBuffer input(channel, 16);
    std::vector<std::string> lines;
    while (const std::optional<std::string> line = input.ReadLine(limit, 1000))
        lines.push_back(*line);
    return lines;
}

struct LineCase {
    const char* name;
    std::string bytes;
    size_t maxLength;
    std::vector<std::string> lines;
};

TEST(InputBuffer, SplitsLinesAtTheLimit)
{
    const LineCase cases[] = {
        {"CR LF and LF end lines", "abc\r\ndef\nghi\r\n", 100, {"abc", "def", "ghi"}},
        {"an unfinished last line is no line", "abc\r\nde", 100, {"abc"}},
        {"a lone CR stays", "a\rb\r\n", 100, {"a\rb"}},
        {"exactly the limit", "abcde\r\nf\r\n", 5, {"abcde", "f"}},
        {"over the limit: the rest is the next line", "abcdefgh\r\nx\r\n", 5, {"abcde", "fgh", "x"}},
        {"one over, LF only", "abcdef\nx\n", 5, {"abcde", "f", "x"}},
        {"much longer than the buffer", std::string(40, 'z') + "\r\n", 16, {std::string(16, 'z'), std::string(16, 'z'), std::string(8, 'z')}},
        {"empty lines", "\r\n\n", 5, {"", ""}},
    };
    for (const LineCase& row : cases) {
        for (const size_t pieceSize : {size_t {1}, size_t {3}, size_t {64}}) {
            SCOPED_TRACE(std::string(row.name) + ", pieces of " + std::to_string(pieceSize));
            EXPECT_EQ(LinesOf(row.bytes, pieceSize, {row.maxLength, MaxLineAction::Split}), row.lines);
        }
    }
}

TEST(InputBuffer, FailsOverTheLimitWhenAskedTo)
{
    CannedChannel channel("abcde\r\nabcdef\r\n", 2);
    InputBuffer input(channel, 16);
    const LineLimit limit {5, MaxLineAction::Exception};
    EXPECT_EQ(input.ReadLine(limit, 1000), "abcde");
    EXPECT_EQ(zsr::test::ThrownMessage([&] { input.ReadLine(limit, 1000); }), "Max line length exceeded.");
}

TEST(InputBuffer, HandsOutBodyPiecesNoLargerThanAsked)
{
    CannedChannel channel("line\r\n0123456789", 64);
    InputBuffer input(channel, 8);
    EXPECT_EQ(input.ReadLine({100, MaxLineAction::Split}, 1000), "line");
    std::string body;
    for (;;) {
        const std::string_view piece = input.ReadPiece(3, 1000);
        if (piece.empty())
            break;
        EXPECT_LE(piece.size(), 3u);
        body += piece;
    }
    EXPECT_EQ(body, "0123456789");
}

}  // namespace
}  // namespace zsr::http
