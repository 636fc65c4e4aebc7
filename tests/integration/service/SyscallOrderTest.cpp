// The order of the system calls of real ticks, recorded with strace while a
// program drives TZSRService against the demo scripts (php -S): every move
// into the archive is made durable (fsync of UsedFiles and of the upload
// folder) before the next post; every fetched file's data is flushed, then
// renamed, then the download folder flushed, before its confirmation goes
// out; and the state file is replaced without a flush, the settings file with one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/integration/service/ServiceFixture.h"
#include "tests/support/posix/PhpServer.h"

namespace zsr::test {
namespace {

namespace fs = std::filesystem;

struct Call {
    std::string name;
    std::string args;  // as strace prints them, descriptors with their paths (-y)
    long long result = -1;
};

// The calls of a trace written by strace -f -y, in the order they ended; a
// call that another thread's line cut in two is joined again.
std::vector<Call> ReadTrace(const std::string& path)
{
    std::vector<Call> calls;
    std::map<std::string, std::string> unfinished;  // by process id
    std::istringstream lines(ReadFileBytes(path));
    for (std::string line; std::getline(lines, line);) {
        const size_t space = line.find(' ');
        if (space == std::string::npos)
            continue;
        const std::string pid = line.substr(0, space);
        std::string text = line.substr(line.find_first_not_of(' ', space));
        if (const size_t cut = text.find(" <unfinished ...>"); cut != std::string::npos) {
            unfinished[pid] = text.substr(0, cut);
            continue;
        }
        if (text.starts_with("<... ")) {
            const size_t resumed = text.find(" resumed>");
            if (resumed == std::string::npos)
                continue;
            text = unfinished[pid] + text.substr(resumed + 9);
            unfinished.erase(pid);
        }
        const size_t open = text.find('(');
        const size_t equals = text.rfind(") = ");
        if (open == std::string::npos || equals == std::string::npos || equals < open)
            continue;
        Call call {text.substr(0, open), text.substr(open + 1, equals - open - 1)};
        const std::string result = text.substr(equals + 4);
        if (!result.empty() && (std::isdigit(static_cast<unsigned char>(result[0])) || result[0] == '-'))
            call.result = std::stoll(result);
        calls.push_back(std::move(call));
    }
    return calls;
}

// Runs the tick driver under strace; the trace's calls.
std::vector<Call> TraceDriver(const std::string& programFolder, const std::vector<std::string>& request, const std::string& trace)
{
    std::vector<std::string> arguments {"strace", "-f", "-y", "-qq", "-s", "128", "-o", trace, "-e",
        "trace=renameat2,rename,renameat,linkat,fsync,fdatasync,sendto", "--", ZSR_TICK_DRIVER, programFolder};
    arguments.insert(arguments.end(), request.begin(), request.end());
    const pid_t child = fork();
    if (child == 0) {
        // In a sanitizer build: the leak check cannot run under ptrace.
        const char* asan = std::getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS", ((asan && *asan ? std::string(asan) + ":" : std::string()) + "detect_leaks=0").c_str(), 1);
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execvp("strace", argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "strace and the driver: status " << status;
    return ReadTrace(trace);
}

bool StraceAvailable()
{
    return std::system("strace -V >/dev/null 2>&1") == 0;
}

// The descriptor's path as strace -y prints it: "7</srv/up/UsedFiles>".
bool IsDescriptorOf(const std::string& args, const std::string& path)
{
    const size_t open = args.find('<');
    return open != std::string::npos && args.substr(open) == "<" + path + ">";
}

std::string WithoutSeparator(const std::string& folder) { return fs::canonical(folder).string(); }

// The program folder the driver starts the service in, and the two transfer folders.
struct DriverFolders {
    TempDir program;
    TempDir upload;
    TempDir download;

    void WriteOptions(const std::string& text) const { WriteFileBytes(program.File("Options.ini"), text); }
    std::string Archive() const { return upload.Folder() + "UsedFiles/"; }
};

// The first call at or after `from` that `matches`, or calls.size().
size_t Next(const std::vector<Call>& calls, size_t from, const std::function<bool(const Call&)>& matches)
{
    for (size_t i = from; i < calls.size(); ++i) {
        if (matches(calls[i]))
            return i;
    }
    return calls.size();
}

TEST(SyscallOrder, EveryArchiveMoveIsMadeDurableBeforeTheNextPost)
{
    ASSERT_TRUE(StraceAvailable()) << "strace is needed (scripts/tools/install-deps.sh)";
    PhpServer server;
    DriverFolders folders;
    folders.WriteOptions("[Upload]\r\nRoot=" + folders.upload.Folder() + "\r\nPhp=" + server.Url("upload.php")
        + "\r\n[Download]\r\ndisable=1\r\n");
    // Three go in the first tick, the fourth in the second.
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        WriteFileBytes(folders.upload.File(name), std::string("content of ") + name);

    const std::vector<Call> calls = TraceDriver(folders.program.Folder(), {"upload", "2"}, folders.program.File("trace"));
    ASSERT_EQ(FileNames(folders.Archive()).size(), 4u) << "all four posted and archived";

    const std::string upload = WithoutSeparator(folders.upload.Folder());
    const std::string archive = upload + "/UsedFiles";
    const auto isPost = [](const Call& call) { return call.name == "sendto" && call.args.find("\"POST /") != std::string::npos; };
    const auto isMove = [&](const Call& call) {
        return call.name == "renameat2" && call.result == 0 && call.args.find("<" + archive + ">, \"") != std::string::npos;
    };
    const auto isFsyncOf = [](const std::string& folder) {
        return [folder](const Call& call) { return call.name == "fsync" && call.result == 0 && IsDescriptorOf(call.args, folder); };
    };
    size_t moves = 0;
    for (size_t move = Next(calls, 0, isMove); move < calls.size(); move = Next(calls, move + 1, isMove)) {
        ++moves;
        SCOPED_TRACE(calls[move].args);
        const size_t nextPost = Next(calls, move, isPost);
        EXPECT_LT(Next(calls, move, isFsyncOf(archive)), nextPost) << "fsync of UsedFiles after the move, before the next post";
        EXPECT_LT(Next(calls, move, isFsyncOf(upload)), nextPost) << "fsync of the upload folder after the move, before the next post";
        EXPECT_LT(Next(calls, 0, isPost), move) << "posted before it was moved";
    }
    EXPECT_EQ(moves, 4u);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), isPost), 4);
}

TEST(SyscallOrder, EveryFetchedFileIsFlushedRenamedAndItsFolderFlushedBeforeTheConfirmation)
{
    ASSERT_TRUE(StraceAvailable()) << "strace is needed (scripts/tools/install-deps.sh)";
    PhpServer server;
    DriverFolders folders;
    folders.WriteOptions("[Upload]\r\ndisable=1\r\n[Download]\r\nRoot=" + folders.download.Folder() + "\r\nPhp="
        + server.Url("download.php") + "\r\n");
    Publish(server.DataFolder(), "a.bin", std::string(300'000, 'a'));
    Publish(server.DataFolder(), "b.txt", "the second file");

    // The list, a fetch, another fetch, and the list again.
    const std::vector<Call> calls = TraceDriver(folders.program.Folder(), {"download", "4"}, folders.program.File("trace"));
    ASSERT_EQ(FileNames(folders.download.Folder()), (std::vector<std::string> {"a.bin", "b.txt"}));

    const std::string download = WithoutSeparator(folders.download.Folder());
    for (const std::string name : {"a.bin", "b.txt"}) {
        SCOPED_TRACE(name);
        const size_t rename = Next(calls, 0, [&](const Call& call) {
            return call.name == "renameat2" && call.result == 0 && call.args.ends_with(", \"" + name + "\", RENAME_NOREPLACE");
        });
        ASSERT_LT(rename, calls.size()) << "renamed to its listed name";
        // The temporary name the data was written under: the rename's second argument.
        const std::string& args = calls[rename].args;
        const size_t quote = args.find('"');
        const std::string temporary = args.substr(quote + 1, args.find('"', quote + 1) - quote - 1);
        ASSERT_TRUE(temporary.starts_with(".zsr-partial-")) << args;

        const size_t dataFlush = Next(calls, 0, [&](const Call& call) {
            return call.name == "fsync" && call.result == 0 && IsDescriptorOf(call.args, download + "/" + temporary);
        });
        const size_t folderFlush = Next(calls, rename, [&](const Call& call) {
            return call.name == "fsync" && call.result == 0 && IsDescriptorOf(call.args, download);
        });
        const size_t confirmation = Next(calls, 0, [&](const Call& call) {
            return call.name == "sendto" && call.args.find("\"GET /download.php?confirmFile=" + name + " ") != std::string::npos;
        });
        EXPECT_LT(dataFlush, rename) << "the data's fsync";
        EXPECT_LT(rename, folderFlush) << "the rename";
        EXPECT_LT(folderFlush, confirmation) << "the folder's fsync";
        EXPECT_LT(confirmation, calls.size()) << "the confirmation";
    }
}

TEST(SyscallOrder, TheStateFileIsReplacedWithoutAFlushAndTheSettingsFileWithOne)
{
    ASSERT_TRUE(StraceAvailable()) << "strace is needed (scripts/tools/install-deps.sh)";
    TempDir program;
    const std::vector<Call> calls = TraceDriver(program.Folder(), {"state"}, program.File("trace"));
    const std::string folder = WithoutSeparator(program.Folder()) + "/";
    const auto flushesA = [&](const std::string& name) {
        return std::count_if(calls.begin(), calls.end(), [&](const Call& call) {
            return (call.name == "fsync" || call.name == "fdatasync") && call.args.find("<" + folder + name) != std::string::npos;
        });
    };
    const auto renamesTo = [&](const std::string& name) {
        return std::count_if(calls.begin(), calls.end(), [&](const Call& call) {
            return call.name == "rename" && call.result == 0 && call.args.ends_with(", \"" + program.Folder() + name + "\"");
        });
    };
    EXPECT_EQ(renamesTo("ZSRService.state"), 2) << "each state replaced the file whole";
    EXPECT_EQ(flushesA("ZSRService.state"), 0);
    EXPECT_EQ(renamesTo("Options.ini"), 1);
    EXPECT_EQ(flushesA("Options.ini"), 1) << "the settings are flushed before their rename";
}

}  // namespace
}  // namespace zsr::test
