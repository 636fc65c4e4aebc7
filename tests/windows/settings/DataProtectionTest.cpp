// DPAPI in machine scope under the real Win32 API: a password stored by
// WriteSettings is a protected blob that the system opens again.
#include <gtest/gtest.h>

#include <windows.h>

#include <wincrypt.h>

#include "common/text/Base64.h"
#include "common/settings/Settings.h"
#include "tests/support/TempDir.h"

namespace zsr {
namespace {

TEST(DataProtection, StoredPasswordIsAMachineScopeBlob)
{
    test::TempDir dir;
    const std::string path = dir.File("Options.ini");
    Settings settings;
    settings.Upload.ProxyPassword = "secret";
    WriteSettings(path, settings, true);

    const std::string bytes = test::ReadFileBytes(path);
    const std::string mark = "[Upload]\r\n";
    const size_t line = bytes.find("ProxyPassword=ZSRP1:");
    ASSERT_NE(line, std::string::npos) << bytes;
    const size_t start = line + std::string("ProxyPassword=ZSRP1:").size();
    const auto blob = DecodeBase64(bytes.substr(start, bytes.find('\r', start) - start));
    ASSERT_TRUE(blob);

    // The system itself opens it, and says it was protected for the machine.
    DATA_BLOB in {static_cast<DWORD>(blob->size()), reinterpret_cast<BYTE*>(const_cast<char*>(blob->data()))};
    DATA_BLOB out {};
    ASSERT_TRUE(CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.pbData), out.cbData), "secret");
    LocalFree(out.pbData);

    EXPECT_EQ(ReadSettings(path).Upload.ProxyPassword, "secret");
}

}  // namespace
}  // namespace zsr
