// Fuzz target: an answer as a server sends it (status line, headers, chunked
// or other framing, Set-Cookie, Location), read the way the client reads it,
// in pieces whose sizes the input also chooses.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/http/Address.h"
#include "common/http/AnswerBody.h"
#include "common/http/AnswerHead.h"
#include "common/http/CookieStore.h"
#include "common/time/Clock.h"

namespace {

// Hands the answer over in pieces of 1 to 16 bytes, then reports the close.
class PiecewiseChannel final : public zsr::http::ByteChannel {
public:
    PiecewiseChannel(std::string_view bytes, uint8_t seed) : m_bytes(bytes), m_seed(seed) {}
    size_t Receive(char* buffer, size_t capacity, int) override
    {
        m_seed = static_cast<uint8_t>(m_seed * 37 + 11);
        const size_t size = std::min({capacity, m_bytes.size(), static_cast<size_t>(1 + m_seed % 16)});
        std::copy_n(m_bytes.data(), size, buffer);
        m_bytes.remove_prefix(size);
        return size;
    }

private:
    std::string_view m_bytes;
    uint8_t m_seed;
};

class CountingSink final : public zsr::http::BodySink {
public:
    void Write(const char*, size_t size) override { m_size += size; }
    bool Full() const override { return m_size > 1024 * 1024; }

private:
    size_t m_size = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    using namespace zsr::http;
    // First byte: the line limit and its action; second: how the pieces fall.
    const LineLimit limit {static_cast<size_t>(16 + (data[0] & 0x7F) * 8),
        (data[0] & 0x80) ? MaxLineAction::Exception : MaxLineAction::Split};
    PiecewiseChannel channel(std::string_view(reinterpret_cast<const char*>(data + 2), size - 2), data[1]);
    InputBuffer input(channel, 64);
    static const zsr::ManualClock clock({2024, 1, 31, 12, 0, 0, 0});
    CookieStore cookies(clock);
    try {
        const AnswerHead head = ReadAnswerHead(input, limit, 0, [](const std::string&, int32_t) {});
        cookies.StoreFromAnswer(head.headers, "127.0.0.1", "/dl/download.php?confirmFile=a");
        (void)cookies.CookieHeaderFor("127.0.0.1", "/dl/x.php");
        (void)KeepsConnection(Method::Get, head);
        (void)PromisesPersistence(head);
        if (IsRedirect(head)) {
            const Address previous = ReadAddress("http://127.0.0.1:8080/dl/download.php?getFileList=1");
            (void)ResolveLocation(previous, head.headers.Value("Location").value_or(""));
        }
        CountingSink sink;
        (void)ReadBody(input, FramingOf(head.headers), sink, {limit, 0, 32});
    } catch (const std::exception&) {
    }
    return 0;
}
