// The log's table under the real Win32 API: the system's texts, the file
// index, other programs' handles with their sharing (in the way of a write, a
// read or a rename), and the United States regional settings.
#include "tests/unit/service/logs/LogFileSystem.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace zsr::test {
namespace {

std::string SystemText(DWORD error)
{
    char buffer[512] {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, buffer,
        sizeof buffer, nullptr);
    while (length > 0 && (buffer[length - 1] == '\r' || buffer[length - 1] == '\n' || buffer[length - 1] == ' '))
        --length;
    return std::string(buffer, length);
}

// Another program's handle on the file, for the row's life.
class OtherProgramHandle final : public Undo {
public:
    OtherProgramHandle(const std::string& path, DWORD access, DWORD share)
        : m_handle(CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
        EXPECT_NE(m_handle, INVALID_HANDLE_VALUE) << "the other program could not open " << path;
    }
    ~OtherProgramHandle() override
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
    }

private:
    HANDLE m_handle;
};

std::function<std::unique_ptr<Undo>(const std::string&)> Handle(DWORD access, DWORD share)
{
    return [access, share](const std::string& path) { return std::make_unique<OtherProgramHandle>(path, access, share); };
}

uint64_t FileIndexOf(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    BY_HANDLE_FILE_INFORMATION info {};
    GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    return (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

class NothingToUndo final : public Undo {};

}  // namespace

LogFileSystem ThisSystemsTable()
{
    constexpr DWORD kFullSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const std::string held = SystemText(ERROR_SHARING_VIOLATION);
    return {
        .missingFolderText = SystemText(ERROR_PATH_NOT_FOUND),
        .fileIdentity = FileIndexOf,
        .writeObstacles =
            {
                // A log window's reader: it opens with every kind of sharing.
                {"ReaderThatLetsWritersIn", Handle(GENERIC_READ, kFullSharing), [](const std::string&) { return std::string(); }},
                {"ReaderThatKeepsWritersOut", Handle(GENERIC_READ, FILE_SHARE_READ),
                    [held](const std::string& path) { return CannotCreate(path, held); }},
            },
        .readObstacles =
            {
                {"AnotherProgramWriting", Handle(GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE),
                    [held](const std::string& path) { return CannotOpen(path, held); }},
            },
        .renameObstacles =
            {
                // A reader that lets writers in but not a rename or removal.
                {"ReaderThatKeepsRenamesOut", Handle(GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE), nullptr},
            },
        .timeTexts =
            {
                {"UnitedStatesSettings",
                    []() -> std::unique_ptr<Undo> {
                        if (GetUserDefaultLCID() != 0x0409)
                            return nullptr;
                        return std::make_unique<NothingToUndo>();
                    },
                    {
                        {{2011, 3, 14, 10, 22, 5, 0}, "3/14/2011 10:22:05 AM"},
                        {{2024, 3, 5, 14, 7, 9, 0}, "3/5/2024 2:07:09 PM"},
                        {{2024, 3, 5, 0, 0, 0, 500}, "3/5/2024"},
                    }},
            },
    };
}


// The obstacles here are other programs' handles, which bind every user.
bool GoesOnAsAnOrdinaryUser() { return true; }

}  // namespace zsr::test
