// Large fetches: the file's pages leave the cache as the body arrives, a fetch
// cut short after ranges went to the disk leaves no name, a whole one the
// exact bytes.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/partial_file.h"
#include "platform/posix/write_behind.h"
#include "service/download/FetchToFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/DemoJournal.h"
#include "tests/support/posix/PhpServer.h"

#ifndef SYS_cachestat
#define SYS_cachestat 451
#endif

namespace zsr {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kRange = platform::WriteBehind::kRange;
// The ranges in flight, the one being written, one of slack.
constexpr uint64_t kCacheBound = (platform::WriteBehind::kRangesInFlight + 2) * kRange;

std::string RandomBytes(size_t size)
{
    std::mt19937_64 generator(size);
    std::string bytes(size, '\0');
    for (size_t at = 0; at + 8 <= size; at += 8) {
        const uint64_t value = generator();
        std::copy_n(reinterpret_cast<const char*>(&value), 8, bytes.data() + at);
    }
    return bytes;
}

// A folder on tmpfs keeps its files in memory: there is no disk to write to.
bool KeepsFilesInMemory(const fs::path& folder)
{
    struct statfs info {};
    constexpr long kTmpfsMagic = 0x01021994;
    constexpr long kRamfsMagic = 0x858458f6;
    return statfs(folder.c_str(), &info) == 0 && (info.f_type == kTmpfsMagic || info.f_type == kRamfsMagic);
}

struct CacheState {
    uint64_t size = 0;
    uint64_t resident = 0;
    std::optional<uint64_t> dirty;  // none where the kernel cannot tell
};

// The pages of this one file that the page cache holds (mincore over a
// mapping, which faults nothing in) and those still to be written (cachestat).
CacheState CacheStateOf(int fd)
{
    CacheState state;
    struct stat info {};
    if (fstat(fd, &info) != 0 || info.st_size == 0)
        return state;
    state.size = static_cast<uint64_t>(info.st_size);
    void* map = mmap(nullptr, state.size, PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED)
        return state;
    const long page = sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> pages((state.size + page - 1) / page);
    if (mincore(map, state.size, pages.data()) == 0)
        state.resident = static_cast<uint64_t>(std::count_if(pages.begin(), pages.end(), [](unsigned char p) { return p & 1; })) * page;
    munmap(map, state.size);
    struct {
        uint64_t off, len;
    } range {0, 0};
    struct {
        uint64_t cache, dirty, writeback, evicted, recentlyEvicted;
    } counts {};
    if (syscall(SYS_cachestat, fd, &range, &counts, 0) == 0)
        state.dirty = counts.dirty * page;
    return state;
}

// Samples the unfinished fetch file in `folder` until stopped; keeps the
// largest figures seen.
class PartialFileWatcher {
public:
    explicit PartialFileWatcher(const fs::path& folder) : m_thread([this, folder] { Watch(folder); }) {}
    ~PartialFileWatcher() { Stop(); }
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    CacheState peak;

private:
    void Watch(const fs::path& folder)
    {
        while (!m_stop) {
            std::error_code error;
            for (const auto& entry : fs::directory_iterator(folder, error)) {
                if (!IsFetchTemporaryName(entry.path().filename().string()))
                    continue;
                const int fd = open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
                if (fd < 0)
                    continue;
                const CacheState state = CacheStateOf(fd);
                close(fd);
                peak.size = std::max(peak.size, state.size);
                peak.resident = std::max(peak.resident, state.resident);
                if (state.dirty)
                    peak.dirty = std::max(peak.dirty.value_or(0), *state.dirty);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
};

class WriteBehindTest : public testing::Test {
protected:
    WriteBehindTest() { fs::create_directories(server.DataFolder() + "outbox"); }
    void SetUp() override
    {
        if (KeepsFilesInMemory(dir.Path()))
            GTEST_SKIP() << dir.Path() << " is on a file system held in memory";
    }
    std::string Url(const std::string& name) const
    {
        return server.Url("download.php") + "?getFile=" + name + "&size=0";
    }
    test::PhpServer server;
    test::TempDir dir;
    const std::unique_ptr<platform::HeldFolder> folder = platform::HeldFolder::Open(dir.Folder());
};

TEST_F(WriteBehindTest, TheFilesCachedAndDirtyPagesStayBoundedAndTheBytesArriveExactly)
{
    const std::string bytes = RandomBytes(128u << 20);
    test::WriteFileBytes(server.DataFolder() + "outbox/big.bin", bytes);
    PartialFileWatcher watcher(dir.Path());
    ASSERT_TRUE(FetchToFile(Url("big.bin"), *folder, "big.bin"));
    watcher.Stop();

    // The watcher saw the file well past the bound, so the bound means something.
    EXPECT_GT(watcher.peak.size, 2 * kCacheBound);
    EXPECT_LE(watcher.peak.resident, kCacheBound);
    if (watcher.peak.dirty) {
        EXPECT_LE(*watcher.peak.dirty, kCacheBound);
    }
    EXPECT_TRUE(test::ReadFileBytes(dir.File("big.bin")) == bytes);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST_F(WriteBehindTest, AFetchCutShortAfterRangesWentToTheDiskLeavesNoName)
{
    test::WriteFileBytes(server.DataFolder() + "outbox/big.bin", RandomBytes(10 * kRange));
    test::WriteControl(server.DataFolder(), "getfile-cut", std::to_string((platform::WriteBehind::kRangesInFlight + 3) * kRange + 4097));
    EXPECT_FALSE(FetchToFile(Url("big.bin"), *folder, "big.bin"));
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

// A rewind behind ranges already written out and dropped (a redirect's body
// before the final one): the file still ends up with exactly the last bytes.
TEST_F(WriteBehindTest, ARewindBehindWrittenRangesLeavesTheExactBytes)
{
    std::string expected = RandomBytes((platform::WriteBehind::kRangesInFlight + 3) * kRange + 12345);
    {
        platform::PartialFile file(*folder, ".zsr-partial-rewind", "f.bin");
        file.Write(expected.data(), expected.size());
        file.TruncateTo(kRange + 5);
        expected.resize(kRange + 5);
        const std::string more = RandomBytes(2 * kRange + 3);
        file.Write(more.data(), more.size());
        expected += more;
        file.Flush();
        EXPECT_TRUE(file.Commit());
    }
    EXPECT_TRUE(test::ReadFileBytes(dir.File("f.bin")) == expected);
}

}  // namespace
}  // namespace zsr
