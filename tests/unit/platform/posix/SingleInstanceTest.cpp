// Linux: the one-copy lock of the windows without a session runtime folder
// falls back to /tmp, where anyone may have put something under its name
// first. Only a regular file of the user is locked; anything else leaves the
// window unguarded, and is neither followed nor changed.
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/single_instance.h"
#include "tests/support/TempDir.h"
#include "tests/support/posix/ScopedEnvironment.h"

namespace zsr {
namespace {

namespace fs = std::filesystem;

enum class Planted { Nothing, OwnFile, OthersFile, LinkToOwnFile, DanglingLink, Fifo, Folder };

TEST(SingleInstanceInTmp, LocksOnlyARegularFileOfTheUser)
{
    const test::ScopedEnvironment noRuntimeFolder("XDG_RUNTIME_DIR", nullptr);
    test::TempDir elsewhere;
    const std::string target = elsewhere.File("target");
    const struct {
        const char* label;
        Planted planted;
        bool guarded;  // a second copy is told that one runs
    } rows[] = {
        {"nothing there yet", Planted::Nothing, true},
        {"the user's own file from an earlier run", Planted::OwnFile, true},
        {"another user's file", Planted::OthersFile, false},
        {"a link to a file of the user", Planted::LinkToOwnFile, false},
        {"a link to nothing", Planted::DanglingLink, false},
        {"a pipe", Planted::Fifo, false},
        {"a folder", Planted::Folder, false},
    };
    int number = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const std::string name = "zsr-lock-test-" + std::to_string(getpid()) + "-" + std::to_string(++number);
        const std::string path = "/tmp/" + name + "-" + std::to_string(getuid());
        fs::remove(target);
        switch (row.planted) {
        case Planted::Nothing:
            break;
        case Planted::OwnFile:
            test::WriteFileBytes(path, "");
            break;
        case Planted::OthersFile:
            if (geteuid() != 0)
                continue;  // only root can give a file to another user
            test::WriteFileBytes(path, "");
            ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
            break;
        case Planted::LinkToOwnFile:
            test::WriteFileBytes(target, "kept");
            fs::create_symlink(target, path);
            break;
        case Planted::DanglingLink:
            fs::create_symlink(target, path);
            break;
        case Planted::Fifo:
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
            break;
        case Planted::Folder:
            fs::create_directory(path);
            break;
        }

        EXPECT_FALSE(platform::AnotherInstanceHolds(name)) << "the first copy always runs";
        EXPECT_EQ(platform::AnotherInstanceHolds(name), row.guarded);
        if (row.planted == Planted::LinkToOwnFile) {
            EXPECT_EQ(test::ReadFileBytes(target), "kept");
        }
        if (row.planted == Planted::DanglingLink) {
            EXPECT_FALSE(fs::exists(target)) << "nothing made where the link leads";
        }
        fs::remove(path);
    }
}

}  // namespace
}  // namespace zsr
