// A prepared settings file (/set CONFIGFILE) under Wine, judged by the
// system's own security calls: taken while only the system, the
// administrators and this user may change it and its folder; refused when an
// entry lets anyone else write the file or do anything in its folder. Wine
// keeps no DACL or owner of its own: it turns a DACL into the Unix mode and
// shows one made from that mode, so only what the mode can hold (entries for
// Everyone) is tried here.
#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include "config/SetCommand.h"
#include "tests/support/TempDir.h"
#include "tests/unit/config/PreparedFileVerdict.h"

namespace zsr::config {
namespace {

using zsr::test::TempDir;
using zsr::test::WriteFileBytes;

bool SetSecurity(const std::string& path, const char* sddl, SECURITY_INFORMATION what)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    const bool set = SetFileSecurityA(path.c_str(), what, descriptor) != FALSE;
    LocalFree(descriptor);
    return set;
}

struct RightsCase {
    const char* rule;
    bool onFolder;
    const char* sddl;
    SECURITY_INFORMATION what;
    // After "may change it: ", {path} for the file or folder; empty when taken.
    std::string why;
};

void PrintTo(const RightsCase& row, std::ostream* out) { *out << row.rule; }

class PreparedFileRights : public ::testing::TestWithParam<RightsCase> {};

TEST_P(PreparedFileRights, AreJudgedBeforeAnythingIsWritten)
{
    const RightsCase& row = GetParam();
    TempDir root;
    const std::string settings = root.File("Options.ini");
    WriteFileBytes(settings, test::kSettingsBefore);
    const std::string folder = root.File("prepared");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string file = folder + "\\Options.ini";
    WriteFileBytes(file, test::kPreparedSettings);
    const std::string judged = row.onFolder ? folder : file;
    if (row.sddl) {
        ASSERT_TRUE(SetSecurity(judged, row.sddl, row.what)) << GetLastError();
    }

    std::string why = row.why;
    if (const size_t at = why.find("{path}"); at != std::string::npos)
        why.replace(at, 6, judged);
    test::ExpectPreparedFileVerdict(settings, file, why);
}

constexpr SECURITY_INFORMATION kDacl = DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION;

INSTANTIATE_TEST_SUITE_P(Cases, PreparedFileRights,
    ::testing::Values(RightsCase {"AsMadeHere", false, nullptr, 0, ""},
        RightsCase {"EveryoneWritesTheFile", false, "D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x120116;;;WD)", kDacl,
            "Everyone may change {path}"},
        RightsCase {"EveryoneMayDoAnythingInTheFolder", true, "D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FA;;;WD)", kDacl,
            "Everyone may change {path}"}),
    [](const auto& info) { return std::string(info.param.rule); });

}  // namespace
}  // namespace zsr::config
