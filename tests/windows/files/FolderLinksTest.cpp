// The folder link rule on the real Win32 API (under Wine in CI): which owners
// may set a junction or symbolic link on the way to a configured folder, and
// a real junction walked with owners from a table (only an administrator can
// make a link that another account owns) and with the system's own.
#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/held_folder.h"
#include "platform/win32/folder_walk.h"
#include "tests/support/TempDir.h"

namespace zsr {
namespace {

using test::TempDir;

const std::string kAdministrators = "S-1-5-32-544";
const std::string kSystem = "S-1-5-18";
const std::string kService = "S-1-5-21-1-2-3-500";
const std::string kUser1 = "S-1-5-21-1-2-3-1001";
const std::string kUser2 = "S-1-5-21-1-2-3-1002";

TEST(WindowsFolderLinks, OnlyAdministratorsTheSystemTheServiceOrTheTargetsOwnerVouchForALink)
{
    const struct {
        const char* label;
        std::string linkOwner;
        std::string targetOwner;
        bool follow;
    } rows[] = {
        {"the Administrators group's link", kAdministrators, kUser1, true},
        {"the system's link", kSystem, kAdministrators, true},
        {"TrustedInstaller's link", "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464", kSystem, true},
        {"the service account's link", kService, kAdministrators, true},
        {"a user's link to their own folder", kUser1, kUser1, true},
        {"a user's link to an administrators' folder", kUser1, kAdministrators, false},
        {"a user's link to the system's folder", kUser1, kSystem, false},
        {"a user's link to another user's folder", kUser1, kUser2, false},
        {"a link whose owner cannot be read", "", "", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(platform::MayFollowLink(row.linkOwner, row.targetOwner, kService), row.follow);
    }
}

// A junction `link` to the folder `target`, as mklink /J makes it; false
// where the system makes none.
bool MakeJunction(const std::string& link, const std::string& target)
{
    if (!CreateDirectoryA(link.c_str(), nullptr))
        return false;
    const HANDLE handle = CreateFileA(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
        FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    std::wstring substitute = L"\\??\\", print;
    for (const char c : target)
        print += static_cast<wchar_t>(c);
    substitute += print;
    const USHORT substituteBytes = static_cast<USHORT>(substitute.size() * sizeof(wchar_t));
    const USHORT printBytes = static_cast<USHORT>(print.size() * sizeof(wchar_t));
    // Tag, data length, reserved; four name offsets and lengths; the names with their nulls.
    std::vector<BYTE> buffer(8 + 8 + substituteBytes + 2 + printBytes + 2, 0);
    const ULONG tag = IO_REPARSE_TAG_MOUNT_POINT;
    const USHORT header[6] = {static_cast<USHORT>(buffer.size() - 8), 0, 0, substituteBytes,
        static_cast<USHORT>(substituteBytes + 2), printBytes};
    std::memcpy(buffer.data(), &tag, sizeof tag);
    std::memcpy(buffer.data() + 4, header, sizeof header);
    std::memcpy(buffer.data() + 16, substitute.data(), substituteBytes);
    std::memcpy(buffer.data() + 16 + substituteBytes + 2, print.data(), printBytes);
    DWORD returned = 0;
    const BOOL made = DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, buffer.data(), static_cast<DWORD>(buffer.size()),
        nullptr, 0, &returned, nullptr);
    CloseHandle(handle);
    return made && (GetFileAttributesA(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
}

TEST(WindowsFolderLinks, ARealJunctionIsFollowedOrRefusedByItsOwner)
{
    TempDir dir;
    const std::string target = dir.File("target");
    ASSERT_TRUE(CreateDirectoryA(target.c_str(), nullptr));
    if (!MakeJunction(dir.File("in"), target))
        GTEST_SKIP() << "this system makes no junctions (Wine); the rule is tested above";

    std::map<std::string, std::string> owners {{dir.File("in"), kUser1}, {target, kAdministrators}};
    const platform::OwnerOf table = [&](const std::string& path) { return owners[path]; };
    try {
        platform::ResolveFolderPath(dir.File("in\\"), table, kService);
        FAIL() << "a user's junction to an administrators' folder was followed";
    } catch (const platform::HeldFolder::Refused& refusal) {
        EXPECT_EQ(std::string(refusal.what()),
            "Not following the link \"" + dir.File("in") + "\" of " + kUser1 + ": it leads to a folder of BUILTIN\\Administrators");
    }
    owners[target] = kUser1;
    EXPECT_EQ(platform::ResolveFolderPath(dir.File("in\\"), table, kService), target + "\\");
    owners[target] = kUser2;
    owners[dir.File("in")] = kAdministrators;
    EXPECT_EQ(platform::ResolveFolderPath(dir.File("in\\"), table, kService), target + "\\");

    // With the system's owners: this process made both, so it is followed,
    // and the folder held is the target.
    const auto held = platform::HeldFolder::Open(dir.File("in\\"));
    ASSERT_TRUE(held);
    EXPECT_EQ(held->Path(), dir.File("in\\"));
    ASSERT_TRUE(CreateDirectoryA((target + "\\marker").c_str(), nullptr));
    EXPECT_EQ(held->TypeOf("marker"), platform::HeldFolder::EntryType::Folder);
}

TEST(WindowsFolderLinks, APlainFolderIsHeldAndAMissingOneIsNot)
{
    TempDir dir;
    const auto held = platform::HeldFolder::Open(dir.Folder());
    ASSERT_TRUE(held);
    EXPECT_EQ(held->Path(), dir.Folder());
    EXPECT_EQ(held->TypeOf("absent"), platform::HeldFolder::EntryType::Missing);
    EXPECT_FALSE(platform::HeldFolder::Open(dir.File("absent\\")));
    EXPECT_FALSE(platform::HeldFolder::Open(""));
    // Held without delete sharing: the folder cannot be renamed away meanwhile.
    EXPECT_FALSE(MoveFileA(dir.Path().string().c_str(), (dir.Path().string() + "-moved").c_str()));
}

}  // namespace
}  // namespace zsr
