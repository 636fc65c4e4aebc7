// The bytes of an HTTP message that both clients share: status codes, header
// fields, chunk sizes, the tunnel request.
#include "base/HttpMessage.h"

#include <gtest/gtest.h>

namespace zsr {
namespace {

TEST(StatusCodeOf, ReadsTheSecondWordAsADecimalNumber)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"HTTP/1.1 200 OK", 200}, {"HTTP/1.0 404 Not Found", 404}, {"HTTP/1.1 204", 204},
        {"HTTP/1.1 abc OK", -1}, {"HTTP/1.1  200 OK", -1}, {"garbage", -1}, {"", -1}, {"HTTP/1.1 2x0 OK", -1},
    };
    for (const auto& [line, code] : cases)
        EXPECT_EQ(StatusCodeOf(line), code) << line;
}

TEST(HeaderFieldOf, SplitsAtTheFirstColonWithoutTheBlanksAround)
{
    const struct {
        const char* line;
        std::optional<std::pair<std::string_view, std::string_view>> field;
    } rows[] = {
        {"Location: /next", std::pair {"Location", "/next"}},
        {"  Content-Length :\t12 ", std::pair {"Content-Length", "12"}},
        {"Location: http://h:8080/x", std::pair {"Location", "http://h:8080/x"}},
        {"Empty:", std::pair {"Empty", ""}},
        {"no colon at all", std::nullopt},
    };
    for (const auto& row : rows) {
        const std::optional<HeaderField> field = HeaderFieldOf(row.line);
        ASSERT_EQ(field.has_value(), row.field.has_value()) << row.line;
        if (field) {
            EXPECT_EQ(field->name, row.field->first) << row.line;
            EXPECT_EQ(field->value, row.field->second) << row.line;
        }
    }
}

TEST(ChunkSizeOf, ReadsHexadecimalDigitsUpToTheExtensions)
{
    const std::pair<const char*, std::optional<uint64_t>> cases[] = {
        {"1a", 0x1a}, {"1A", 0x1a}, {"0", 0}, {" 10 ", 0x10}, {"ff;name=value", 0xff}, {"7fffffffffffff", 0x7fffffffffffff},
        {"", std::nullopt}, {";ext", std::nullopt}, {"0x1a", std::nullopt}, {"zz", std::nullopt}, {"+1", std::nullopt},
        {"1000000000000000", std::nullopt},
    };
    for (const auto& [line, size] : cases)
        EXPECT_EQ(ChunkSizeOf(line), size) << line;
}

TEST(TunnelRequest, AsksForTheAuthorityWithCredentialsOnlyWhenGiven)
{
    EXPECT_EQ(TunnelRequest("example.org:443", "XMLPartner"),
        "CONNECT example.org:443 HTTP/1.0\r\nHost: example.org:443\r\nUser-Agent: XMLPartner\r\n\r\n");
    EXPECT_EQ(TunnelRequest("h:8443", "UA", "Basic dTpw"),
        "CONNECT h:8443 HTTP/1.0\r\nHost: h:8443\r\nUser-Agent: UA\r\nProxy-Authorization: Basic dTpw\r\n\r\n");
}

}  // namespace
}  // namespace zsr
