// Proxy passwords in Options.ini: stored protected for this machine, plain
// values taken as they stand, values that do not open here read as empty.
#include <gtest/gtest.h>

#include "common/text/Base64.h"
#include "common/settings/ProtectedText.h"
#include "common/settings/Settings.h"
#include "tests/support/TempDir.h"

namespace zsr {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

TEST(ProtectedPassword, RoundTripNeverShowsThePassword)
{
    for (const std::string& password : {std::string("secret"), std::string("p@ss word=\"x\""), std::string("\x01\xff\x00z", 4), std::string(300, 'k')}) {
        const auto stored = ProtectPasswordText(password);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->rfind("ZSRP1:", 0), 0u);
        EXPECT_EQ(stored->find(password), std::string::npos);
        EXPECT_EQ(UnprotectPasswordText(*stored), password);
    }
    // A fresh nonce each time: equal passwords do not look equal.
    EXPECT_NE(ProtectPasswordText("secret"), ProtectPasswordText("secret"));
}

TEST(ProtectedPassword, EmptyStaysEmpty)
{
    EXPECT_EQ(ProtectPasswordText(""), std::string());
    EXPECT_EQ(UnprotectPasswordText(""), "");
}

TEST(ProtectedPassword, PlainValueIsThePassword)
{
    EXPECT_EQ(UnprotectPasswordText("hunter2"), "hunter2");
    EXPECT_EQ(UnprotectPasswordText("ZSRP1"), "ZSRP1");
}

TEST(ProtectedPassword, ValueThatDoesNotOpenHereIsEmpty)
{
    const std::string stored = *ProtectPasswordText("secret");
    // Bytes near the end: the sealed data and its tag (Wine's DPAPI leaves
    // some header fields of its blobs unchecked, real Windows does not).
    const std::string sealed = *DecodeBase64(stored.substr(6));
    std::string lastByteChanged = sealed;
    lastByteChanged.back() ^= 0x01;
    std::string dataByteChanged = sealed;
    dataByteChanged[sealed.size() - 30] ^= 0x40;
    const struct {
        const char* rule;
        std::string value;
    } rows[] = {
        {"last byte changed", "ZSRP1:" + EncodeBase64(lastByteChanged)},
        {"a byte of the data changed", "ZSRP1:" + EncodeBase64(dataByteChanged)},
        {"cut short", stored.substr(0, stored.size() - 8)},
        {"not Base64", "ZSRP1:***"},
        {"too short to hold anything", "ZSRP1:AAAA"},
        // "secret" protected on another machine (another machine identity)
        // by this program's format; the DPAPI blob of another machine on Windows.
        {"from another machine", "ZSRP1:YXEypDmeIw0F8cG1sJFqUjJ12BUEwuUyECMmME5JN3NHOWR54kyW9E9W9dkZeQ=="},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rule);
        EXPECT_EQ(UnprotectPasswordText(row.value), "");
    }
}

TEST(ProtectedPassword, PlainPasswordInTheFileIsStoredProtectedByTheNextApply)
{
    TempDir dir;
    const std::string path = dir.File("Options.ini");
    WriteFileBytes(path, "[Upload]\r\nProxyPassword=hunter2\r\n[Download]\r\nProxyPassword=\"quoted pass\"\r\n");
    const Settings settings = ReadSettings(path);
    EXPECT_EQ(settings.Upload.ProxyPassword, "hunter2");
    EXPECT_EQ(settings.Download.ProxyPassword, "quoted pass");

    WriteSettings(path, settings, true);
    const std::string bytes = ReadFileBytes(path);
    EXPECT_EQ(bytes.find("hunter2"), std::string::npos);
    EXPECT_EQ(bytes.find("quoted pass"), std::string::npos);
    EXPECT_NE(bytes.find("[Upload]\r\nProxyPassword=ZSRP1:"), std::string::npos);
    const Settings back = ReadSettings(path);
    EXPECT_EQ(back.Upload.ProxyPassword, "hunter2");
    EXPECT_EQ(back.Download.ProxyPassword, "quoted pass");
}

}  // namespace
}  // namespace zsr
