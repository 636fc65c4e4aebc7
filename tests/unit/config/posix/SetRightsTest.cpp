// Who /set lets in on Linux. A prepared file (CONFIGFILE) is refused when
// anyone but root, the caller and the settings' group may change it or its
// folder; and the program itself, in the package's layout, writes for a
// member of the settings' group without a display, refuses anyone else with
// exit code 2 and the file unchanged, and takes a password from standard
// input. Other users' files and runs as another user need root.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>

#include "common/settings/IniDocument.h"
#include "common/settings/ProtectedText.h"
#include "config/SetCommand.h"
#include "tests/support/TempDir.h"
#include "tests/unit/config/PreparedFileVerdict.h"

namespace zsr::config {
namespace {

using zsr::test::ReadFileBytes;
using zsr::test::TempDir;
using zsr::test::WriteFileBytes;

// The expected texts spell these numbers out ("uid 4242", "gid 4244") and the runs further down
// pass --groups=4243. Whoever changes a number here has to change those strings too.
constexpr uid_t kOtherUser = 4242;
constexpr gid_t kSettingsGroup = 4243;
// Differs from kSettingsGroup so that the same mode can be tried with a group that may write the
// settings and with one that may not.
constexpr gid_t kOtherGroup = 4244;

// A macro because GTEST_SKIP returns from the function it stands in. Inside a helper function it
// would leave only the helper, and the test would carry on without the rights it needs.
#define NEEDS_ROOT()                                                     \
    if (::geteuid() != 0)                                                \
        GTEST_SKIP() << "needs root to give files to other users";

// An access ACL that lets one more user write (system.posix_acl_access).
bool GrantUserWrite(const std::string& path, uint32_t user)
{
    // Two 16-bit fields and one 32-bit field make 8 bytes without padding, the layout the
    // attribute expects, so each entry can be appended as raw memory.
    struct Entry {
        uint16_t tag;
        uint16_t permissions;
        uint32_t id;
    };
    // Only the entry with user names an id; the other four carry UINT32_MAX because they refer to
    // nobody in particular. The kernel rejects a list with a named user when one of the required
    // entries is missing or the order is wrong, so all five are needed as they stand.
    const Entry entries[] = {{0x01, 6, UINT32_MAX}, {0x02, 6, user}, {0x04, 4, UINT32_MAX}, {0x10, 6, UINT32_MAX},
        {0x20, 4, UINT32_MAX}};
    // The attribute begins with a 4-byte version, followed by the entries: 4 + 5 * 8 = 44 bytes in
    // all.
    std::string bytes(4, '\0');
    const uint32_t version = 2;
    std::memcpy(bytes.data(), &version, 4);
    for (const Entry& entry : entries)
        bytes.append(reinterpret_cast<const char*>(&entry), sizeof entry);
    // Fails where the file system keeps no ACLs. The false then reaches the test through arrange,
    // which skips the case instead of failing it.
    return ::setxattr(path.c_str(), "system.posix_acl_access", bytes.data(), bytes.size(), 0) == 0;
}

struct PreparedCase {
    const char* rule;
    // Sets the folder and the prepared file up; false when the system cannot.
    std::function<bool(const std::string& folder, const std::string& file)> arrange;
    // What follows "may change it: ", with {file} and {folder}; empty when taken.
    std::string why;
};

void PrintTo(const PreparedCase& row, std::ostream* out) { *out << row.rule; }

// Fills in the paths of this run, both of which are unknown when the cases are listed. With the
// folder /t/prepared, "{folder}-open" becomes "/t/prepared-open".
std::string Expanded(std::string text, const std::string& folder, const std::string& file)
{
    for (const auto& [mark, value] : {std::pair<std::string, std::string> {"{file}", file}, {"{folder}", folder}}) {
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
            text.replace(at, mark.size(), value);
    }
    return text;
}

class PreparedFileRights : public ::testing::TestWithParam<PreparedCase> {};

// Starts from a folder and file that are accepted, as RootsAndReadableByAll shows, and lets each
// case change its rights from there. A refusal can then be put down to that change.
TEST_P(PreparedFileRights, AreJudgedBeforeAnythingIsWritten)
{
    NEEDS_ROOT();
    TempDir root;
    const std::string settings = root.File("Options.ini");
    WriteFileBytes(settings, test::kSettingsBefore);
    // Gives the settings file the group that the cases treat as the settings' group. It must be
    // done before the verdict, or TheSettingsGroupWritesTheFile would have no matching group.
    ASSERT_EQ(::chown(settings.c_str(), 0, kSettingsGroup), 0);
    const std::string folder = root.File("prepared");
    // The mode of a new folder depends on the umask of whoever runs the tests, so it is set
    // outright afterwards. The same is done for the file.
    std::filesystem::create_directory(folder);
    ::chmod(folder.c_str(), 0755);
    const std::string file = folder + "/Options.ini";
    WriteFileBytes(file, test::kPreparedSettings);
    ::chmod(file.c_str(), 0644);
    if (!GetParam().arrange(folder, file))
        GTEST_SKIP() << "this file system cannot do it";
    // An empty text means that the file must be taken; otherwise the text is the reason expected
    // in the refusal.
    test::ExpectPreparedFileVerdict(settings, file, Expanded(GetParam().why, folder, file));
}

// In the modes the last digit is for everyone else and its 2 is the right to write: 0646 has it,
// the initial 0644 does not. The rules also serve as test names, so they may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PreparedFileRights,
    ::testing::Values(
        PreparedCase {"RootsAndReadableByAll", [](auto&, auto&) { return true; }, ""},
        PreparedCase {"EveryUserWritesTheFile",
            [](auto&, const std::string& file) { return ::chmod(file.c_str(), 0646) == 0; }, "every user may write to {file}"},
        PreparedCase {"AnotherGroupWritesTheFile",
            [](auto&, const std::string& file) {
                return ::chown(file.c_str(), 0, kOtherGroup) == 0 && ::chmod(file.c_str(), 0664) == 0;
            },
            "the group gid 4244 may write to {file}"},
        PreparedCase {"TheSettingsGroupWritesTheFile",
            [](auto&, const std::string& file) {
                // The same mode 0664 as in the case before, yet accepted. The pair shows that the
                // group decides, not the write bit alone.
                return ::chown(file.c_str(), 0, kSettingsGroup) == 0 && ::chmod(file.c_str(), 0664) == 0;
            },
            ""},
        PreparedCase {"AnotherUserOwnsTheFile",
            [](auto&, const std::string& file) { return ::chown(file.c_str(), kOtherUser, 0) == 0; },
            "{file} belongs to uid 4242"},
        PreparedCase {"AnotherUserOwnsTheFolder",
            [](const std::string& folder, auto&) { return ::chown(folder.c_str(), kOtherUser, 0) == 0; },
            "{folder} belongs to uid 4242"},
        PreparedCase {"EveryUserWritesTheFolder",
            [](const std::string& folder, auto&) { return ::chmod(folder.c_str(), 0777) == 0; },
            "every user may write to {folder}"},
        // As /tmp: only the file's owner, the folder's owner and root may
        // remove or rename a file there.
        PreparedCase {"AStickyFolderEveryUserWrites",
            [](const std::string& folder, auto&) { return ::chmod(folder.c_str(), 01777) == 0; }, ""},
        PreparedCase {"AnAclLetsAnotherUserWrite",
            [](auto&, const std::string& file) { return GrantUserWrite(file, kOtherUser); },
            "uid 4242 may write to {file}"},
        PreparedCase {"ALinkToAFileInAFolderEveryUserWrites",
            [](const std::string& folder, const std::string& file) {
                // The file moves to a second folder and a link takes its place, while the first
                // folder keeps mode 0755. Only a check that follows the link and judges the folder
                // of its target can find the reason expected here.
                const std::string open = folder + "-open";
                std::filesystem::create_directory(open);
                std::filesystem::rename(file, open + "/Options.ini");
                std::filesystem::create_symlink(open + "/Options.ini", file);
                return ::chmod(open.c_str(), 0777) == 0;
            },
            "every user may write to {folder}-open"}),
    [](const auto& info) { return std::string(info.param.rule); });

// The program as the package lays it out: a link beside the program into
// a settings folder of root and the settings' group.
class PackagedProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running. The mode set next lets user
        // nobody pass through the temporary folder, without which the program could not even be
        // started.
        NEEDS_ROOT();
        ::chmod(m_root.Folder().c_str(), 0755);
        m_programs = m_root.File("programs");
        m_settingsFolder = m_root.File("settings");
        std::filesystem::create_directory(m_programs);
        std::filesystem::create_directory(m_settingsFolder);
        std::filesystem::copy_file(ZSR_CONFIG_PROGRAM, m_programs + "/ZOFASentrelConfig");
        m_settings = m_settingsFolder + "/Options.ini";
        // The link may point to a file that does not exist yet; the settings are written in the
        // next step, under their real path.
        std::filesystem::create_symlink(m_settings, m_programs + "/Options.ini");
        WriteFileBytes(m_settings, kSettings);
        ASSERT_EQ(::chown(m_settingsFolder.c_str(), 0, kSettingsGroup), 0);
        // The leading 2 gives files made in this folder its group, even when the process that
        // makes them runs with group 65534. The final 0 shuts out everyone who is neither root nor
        // in the group.
        ASSERT_EQ(::chmod(m_settingsFolder.c_str(), 02770), 0);
        ASSERT_EQ(::chown(m_settings.c_str(), 0, kSettingsGroup), 0);
        ASSERT_EQ(::chmod(m_settings.c_str(), 0660), 0);
    }

    struct Run {
        int exitCode;
        std::string output;
    };

    // The program run as user nobody, with the given groups, no display and
    // `input` on its standard input.
    Run SetAsNobody(const std::string& groups, const std::string& arguments, const std::string& input = "")
    {
        // Written even when input is empty, because the shell's redirection needs an existing
        // file.
        WriteFileBytes(m_root.File("input"), input);
        // The shell opens the input and output files while still root, so nobody needs no rights
        // to them. setpriv insists on an option for the supplementary groups when it changes the
        // group, so groups must not be empty. The arguments reach the shell unquoted and are split
        // at blanks, which is how one string carries several names.
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM setpriv --reuid=65534 --regid=65534 "
            + groups + " " + m_programs + "/ZOFASentrelConfig /set " + arguments + " <" + m_root.File("input") + " >"
            + m_root.File("output") + " 2>&1";
        const int status = std::system(command.c_str());
        // std::system returns a wait status, not the exit code, hence the macros. -1 marks a run
        // that did not end by exiting, a value no real exit code can have.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFileBytes(m_root.File("output"))};
    }

    // Reads the file anew on every call, so it shows the state after the run. A missing key gives
    // an empty string, just like an empty value.
    std::string Value(const char* section, const char* key) const
    {
        return IniDocument(ReadFileBytes(m_settings)).Value(section, key).value_or("");
    }

    static constexpr char kSettings[] = "[Upload]\r\nPhp=http://old/u.php\r\n";
    TempDir m_root;
    std::string m_programs;
    std::string m_settingsFolder;
    std::string m_settings;
};

TEST_F(PackagedProgram, AMemberOfTheGroupWritesWithoutADisplay)
{
    const Run run = SetAsNobody("--groups=4243", "UPLOADURL=https://new/u.php SITEID=0421");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(ReadFileBytes(m_settings), "[Upload]\r\nPhp=https://new/u.php\r\nidHeadquarters=0421\r\n");
    struct stat info {};
    ASSERT_EQ(::stat(m_settings.c_str(), &info), 0);
    // The program ran with 65534 as its own group and had 4243 only as a supplementary one. A file
    // left with group 65534 would lock the other members out.
    EXPECT_EQ(info.st_gid, kSettingsGroup);
    // The mask removes the file type but keeps the special bits, so the comparison covers all of
    // the permissions.
    EXPECT_EQ(info.st_mode & 07777, 0660u);
    // The link has to survive the write. If a regular file took its place, the settings folder and
    // the program would each have their own Options.ini.
    EXPECT_TRUE(std::filesystem::is_symlink(m_programs + "/Options.ini"));
}

TEST_F(PackagedProgram, AnyoneElseIsRefusedAndTheFileStaysAsItWas)
{
    // Without supplementary groups, uid and gid 65534 match neither the owner nor the group of the
    // settings folder.
    const Run run = SetAsNobody("--clear-groups", "UPLOADURL=https://new/u.php");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.output, "The settings need administrator rights !\n");
    EXPECT_EQ(ReadFileBytes(m_settings), kSettings);
}

TEST_F(PackagedProgram, APasswordComesThroughStandardInput)
{
    // The lines are handed out in the order of the names, so "first" belongs to [Upload] and
    // "second" to [Download].
    const Run run = SetAsNobody("--groups=4243", "UPLOADPROXYPASSWORD=- DOWNLOADPROXYPASSWORD=-", "first\nsecond\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(IsProtectedPasswordText(Value("Upload", "ProxyPassword")));
    // Protected by a process running as nobody and opened here as root, so the protection must not
    // depend on the user who wrote the value.
    EXPECT_EQ(UnprotectPasswordText(Value("Upload", "ProxyPassword")), "first");
    EXPECT_EQ(UnprotectPasswordText(Value("Download", "ProxyPassword")), "second");
    EXPECT_EQ(ReadFileBytes(m_settings).find("first"), std::string::npos);
}

}  // namespace
}  // namespace zsr::config
