// What else than a settings file may stand at its name on Linux, put there by
// whoever may write the settings folder: a FIFO (a blocking read would hang the
// service at its start), a socket, a link to a device without end, a link to
// a link. Each reads as a missing file with its reason, and an Apply puts a
// regular file in place of a FIFO or a socket.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "common/settings/Settings.h"
#include "tests/support/TempDir.h"

namespace zsr {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

const std::string kPageOne = "[ZSR]\r\nPage=1\r\n";

// Keeps a descriptor open for the test's time.
struct HeldDescriptor {
    int fd = -1;
    ~HeldDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

void MakeFifo(const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0660), 0); }

void BindSocket(const std::string& path, HeldDescriptor& held)
{
    held.fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(held.fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
}

struct SpecialCase {
    const char* name;
    // Puts something at `settings` (the programs' folder's Options.ini), in
    // `dir` when it needs other names.
    std::function<void(const TempDir& dir, const std::string& settings, HeldDescriptor& held)> plant;
    int page;
    std::string why;
};

std::vector<SpecialCase> SpecialCases()
{
    return {
        {"FifoWithoutWriter", [](const TempDir&, const std::string& settings, HeldDescriptor&) { MakeFifo(settings); }, 0,
            "not a regular file"},
        {"FifoWhoseWriterWritesNothing",
            [](const TempDir&, const std::string& settings, HeldDescriptor& held) {
                MakeFifo(settings);
                held.fd = ::open(settings.c_str(), O_RDWR);  // a writer that never writes
                ASSERT_GE(held.fd, 0);
            },
            0, "not a regular file"},
        {"Socket", [](const TempDir&, const std::string& settings, HeldDescriptor& held) { BindSocket(settings, held); },
            0, "not a regular file"},
        {"LinkToDevZero",
            [](const TempDir&, const std::string& settings, HeldDescriptor&) {
                std::filesystem::create_symlink("/dev/zero", settings);
            },
            0, "not a regular file"},
        {"LinkToFifo",
            [](const TempDir& dir, const std::string& settings, HeldDescriptor&) {
                MakeFifo(dir.File("target.ini"));
                std::filesystem::create_symlink(dir.File("target.ini"), settings);
            },
            0, "not a regular file"},
        {"LinkToALinkToAFile",
            [](const TempDir& dir, const std::string& settings, HeldDescriptor&) {
                WriteFileBytes(dir.File("real.ini"), kPageOne);
                std::filesystem::create_symlink(dir.File("real.ini"), dir.File("target.ini"));
                std::filesystem::create_symlink(dir.File("target.ini"), settings);
            },
            0, "a link to another link"},
        {"LinkToAFileIsFollowed",
            [](const TempDir& dir, const std::string& settings, HeldDescriptor&) {
                WriteFileBytes(dir.File("target.ini"), kPageOne);
                std::filesystem::create_symlink("target.ini", settings);
            },
            1, ""},
    };
}

class SettingsSpecialFile : public testing::TestWithParam<SpecialCase> {};

TEST_P(SettingsSpecialFile, ReadsAsMissingWithItsReason)
{
    TempDir dir;
    const std::string settings = dir.File("Options.ini");
    HeldDescriptor held;
    GetParam().plant(dir, settings, held);
    std::string why = "stale";
    const Settings read = ReadSettings(settings, &why);
    EXPECT_EQ(read.Page, GetParam().page);
    EXPECT_EQ(read.Upload.Format, "*.txt");
    EXPECT_EQ(why, GetParam().why);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SettingsSpecialFile, testing::ValuesIn(SpecialCases()),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsSpecialFile, ApplyReplacesAFifoOrASocketWithARegularFile)
{
    for (const bool socket : {false, true}) {
        SCOPED_TRACE(socket ? "socket" : "FIFO");
        TempDir dir;
        const std::string path = dir.File("Options.ini");
        HeldDescriptor held;
        if (socket)
            BindSocket(path, held);
        else
            MakeFifo(path);
        Settings settings;
        settings.Page = 1;
        WriteSettings(path, settings, true);
        struct stat info {};
        ASSERT_EQ(::lstat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(ReadSettings(path).Page, 1);
    }
}

}  // namespace
}  // namespace zsr
