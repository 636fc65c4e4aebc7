// The log's table on Linux: the C library's texts, the inode, rights that
// refuse the write, the read or the rename, a file size limit that makes the
// disk take fewer bytes than given, and the POSIX and United States locales.
#include "tests/unit/service/logs/LogFileSystem.h"

#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/posix/Unprivileged.h"

namespace zsr::test {
namespace {

mode_t ModeOf(const std::string& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Rights of a file, and of its folder, for the row's life.
class Rights final : public Undo {
public:
    Rights(const std::string& path, mode_t file, bool readOnlyFolder)
        : m_path(path), m_folder(std::filesystem::path(path).parent_path().string()), m_fileBefore(ModeOf(m_path)),
          m_folderBefore(ModeOf(m_folder))
    {
        ::chmod(m_path.c_str(), file);
        if (readOnlyFolder) {
            ::chmod(m_folder.c_str(), 0555);
            ::unlink(m_path.c_str());  // impossible in a read-only folder: still there
        }
    }
    ~Rights() override
    {
        ::chmod(m_folder.c_str(), m_folderBefore);
        ::chmod(m_path.c_str(), m_fileBefore);
    }

private:
    std::string m_path;
    std::string m_folder;
    mode_t m_fileBefore;
    mode_t m_folderBefore;
};

// A file size limit a few bytes past the file as it stands: the disk takes
// fewer bytes than given.
class FileSizeLimit final : public Undo {
public:
    explicit FileSizeLimit(const std::string& path)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = std::filesystem::file_size(path) + 10;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() override
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_previous {};
    void (*m_handler)(int) = nullptr;
};

class Locale final : public Undo {
public:
    explicit Locale(const std::string& previous) : m_previous(previous) {}
    ~Locale() override { std::setlocale(LC_ALL, m_previous.c_str()); }

private:
    std::string m_previous;
};

// The locale `name` until the Undo goes; nullptr when it is not installed.
std::unique_ptr<Undo> EnterLocale(const char* name)
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, name) == nullptr)
        return nullptr;
    return std::make_unique<Locale>(previous);
}

}  // namespace

LogFileSystem ThisSystemsTable()
{
    const auto refused = [](const std::string& path) { return CannotCreate(path, "Permission denied"); };
    return {
        .missingFolderText = "No such file or directory",
        .fileIdentity =
            [](const std::string& path) {
                struct stat status {};
                EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
                return static_cast<uint64_t>(status.st_ino);
            },
        .writeObstacles =
            {
                {"ReadOnlyFile", [](const std::string& path) { return std::make_unique<Rights>(path, 0444, false); },
                    refused, true},
                {"ReadOnlyFileInAReadOnlyFolder",
                    [](const std::string& path) { return std::make_unique<Rights>(path, 0444, true); }, refused, true},
                {"FileSizeLimit", [](const std::string& path) { return std::make_unique<FileSizeLimit>(path); },
                    [](const std::string&) { return std::string("Stream write error"); }},
            },
        .readObstacles =
            {
                {"WriteOnlyFile", [](const std::string& path) { return std::make_unique<Rights>(path, 0200, false); },
                    [](const std::string& path) { return CannotOpen(path, "Permission denied"); }, true},
            },
        .renameObstacles =
            {
                // The file may be written, its folder not: no rename there.
                {"ReadOnlyFolder", [](const std::string& path) { return std::make_unique<Rights>(path, ModeOf(path), true); },
                    nullptr, true},
            },
        .timeTexts =
            {
                // d_fmt "%m/%d/%y" and t_fmt "%H:%M:%S"; midnight shows the date alone.
                {"PosixLocale", [] { return EnterLocale("C"); },
                    {
                        {{2011, 3, 14, 10, 22, 5, 0}, "03/14/11 10:22:05"},
                        {{2011, 3, 14, 0, 0, 0, 0}, "03/14/11"},
                        {{2011, 3, 14, 0, 0, 0, 999}, "03/14/11"},
                        {{2011, 3, 14, 0, 0, 1, 0}, "03/14/11 00:00:01"},
                        {{2024, 12, 31, 23, 59, 59, 0}, "12/31/24 23:59:59"},
                    }},
                // glibc's en_US: d_fmt "%m/%d/%Y", t_fmt "%r" (12-hour clock with AM/PM).
                {"UnitedStatesLocale", [] { return EnterLocale("en_US.UTF-8"); },
                    {
                        {{2011, 3, 14, 10, 22, 5, 0}, "03/14/2011 10:22:05 AM"},
                        {{2011, 3, 14, 14, 7, 9, 0}, "03/14/2011 02:07:09 PM"},
                    }},
            },
    };
}


bool GoesOnAsAnOrdinaryUser()
{
    if (PermissionsApply())
        return true;
    const int status = RerunCurrentTestUnprivileged();
    if (status < 0)
        [] { GTEST_SKIP() << "running as root and setpriv is not available"; }();
    else
        EXPECT_EQ(status, 0) << "the run as user nobody failed";
    return false;
}

}  // namespace zsr::test
