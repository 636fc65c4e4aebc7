// The state channel: the service publishes on change only; a companion reads
// the current state, and "not running" once the service process is gone.
#include "common/state/ServiceStateChannel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "tests/support/TempDir.h"

namespace zsr {
namespace {

// A ServiceStatePublisher writes the service's state and its process identity to a file in a
// folder, and ReadServiceState turns that file back into a state. The reader hands the published
// identity to a callback that says whether the process lives, so the tests can play a live or dead
// service without starting one. A file that is absent, malformed or from a dead process reads as
// not running. The publisher remembers what it last wrote, which decides whether a further Publish
// touches the file.
TEST(ServiceStateChannel, ACompanionSeesTheStateWhileTheProcessLives)
{
    test::TempDir folder;
    const platform::ProcessIdentity service {4242, 987654321};
    bool alive = true;
    std::vector<platform::ProcessIdentity> asked;
    const auto read = [&] {
        return ReadServiceState(folder.Folder(), [&](const platform::ProcessIdentity& publisher) {
            asked.push_back(publisher);
            return alive;
        });
    };
    EXPECT_FALSE(read().Running) << "nothing published yet";
    EXPECT_TRUE(asked.empty()) << "no process to ask about";

    ServiceStatePublisher publisher(folder.Folder(), service);
    const ServiceState running {true, {true, 1}, {false, 2}};
    publisher.Publish(running);
    EXPECT_EQ(read(), running);
    EXPECT_EQ(asked, std::vector<platform::ProcessIdentity> {service}) << "the publisher is the one asked about";

    publisher.Publish({false, {true, 1}, {false, 2}});
    EXPECT_FALSE(read().Running) << "stopped";

    publisher.Publish(running);
    alive = false;
    EXPECT_FALSE(read().Running) << "the process is gone, the file still says running";
}

// What a companion makes of the file's text, with the publishing process alive.
TEST(ServiceStateChannel, OnlyAWholeStateOfThisVersionShowsRunning)
{
    test::TempDir folder;
    // The head stops before the process line so that each row can supply its own ending. Here
    // upload=1,1 stands for {true, 1} and download=0,2 for {false, 2}.
    const std::string head = "ZSRServiceState 2\nrunning=1\nupload=1,1\ndownload=0,2\n";
    const ServiceState shown {true, {true, 1}, {false, 2}};
    // An expected {} is the default state, not running. The stopped row expects it too, although
    // its file carries upload and download values: these are dropped when running=0.
    const struct {
        const char* rule;
        std::string text;
        ServiceState expected;
    } rows[] = {
        {"version 2, whole", head + "process=4242,77\n", shown},
        {"version 2, no final line end", head + "process=4242,77", shown},
        {"version 2, stopped", "ZSRServiceState 2\nrunning=0\nupload=1,1\ndownload=0,2\nprocess=4242,77\n", {}},
        {"version 1, as an earlier service wrote it", "ZSRServiceState 1\nrunning=1\nupload=1,1\ndownload=0,2\n", {}},
        {"no process line", head, {}},
        {"a garbled process line", head + "process=4242;77\n", {}},
        {"a process line without its start", head + "process=4242\n", {}},
        {"an extra line", head + "process=4242,77\nextra=1\n", {}},
        {"Windows line ends", "ZSRServiceState 2\r\nrunning=1\r\nupload=1,1\r\ndownload=0,2\r\nprocess=4242,77\r\n", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rule);
        test::WriteFileBytes(ServiceStatePath(folder.Folder()), row.text);
        std::optional<platform::ProcessIdentity> asked;
        EXPECT_EQ(ReadServiceState(folder.Folder(),
                      [&](const platform::ProcessIdentity& publisher) {
                          asked = publisher;
                          return true;
                      }),
            row.expected);
        // The identity is checked only where the state is shown; for the other rows it is left
        // open whether the callback was called.
        if (row.expected.Running) {
            EXPECT_EQ(asked, (platform::ProcessIdentity {4242, 77}));
        }
    }
}

TEST(ServiceStateChannel, NothingIsWrittenWhenNothingChanged)
{
    test::TempDir folder;
    ServiceStatePublisher publisher(folder.Folder());
    const std::string path = ServiceStatePath(folder.Folder());
    publisher.Publish({true, {true, 0}, {true, 0}});
    // The marker replaces the file behind the publisher's back. It survives the equal Publish that
    // follows, because the comparison is with the state last published and not with the file's
    // content.
    test::WriteFileBytes(path, "marker");
    publisher.Publish({true, {true, 0}, {true, 0}});
    EXPECT_EQ(test::ReadFileBytes(path), "marker");
    publisher.Publish({true, {true, 1}, {true, 0}});
    // The publisher was built without an identity, so the file must name the current process.
    EXPECT_EQ(ParseServiceState(test::ReadFileBytes(path)),
        (PublishedServiceState {{true, {true, 1}, {true, 0}}, platform::CurrentProcessIdentity()}));
}

TEST(ServiceStateChannel, AFailedWriteIsTriedAgainWithTheNextChange)
{
    test::TempDir folder;
    // The last character of Folder() is its path separator, so this yields the path of a subfolder
    // that does not exist yet, in the same form.
    const std::string missing = folder.Folder() + "gone" + folder.Folder().back();
    ServiceStatePublisher publisher(missing);
    publisher.Publish({true, {true, 0}, {true, 0}});
    std::filesystem::create_directory(folder.Path() / "gone");
    // The state equals the one before, yet it must be written now: a failed write does not count
    // as published, or this call would be skipped as unchanged.
    publisher.Publish({true, {true, 0}, {true, 0}});
    EXPECT_TRUE(std::filesystem::exists(ServiceStatePath(missing)));
}

}  // namespace
}  // namespace zsr
