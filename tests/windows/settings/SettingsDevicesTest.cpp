// What Windows may have at the settings file's name besides a file: a device
// name (NUL) and a named pipe whose server never writes, where a read would
// wait for ever. Neither is read: the defaults apply and the reason is given.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "common/settings/Settings.h"

namespace zsr {
namespace {

TEST(SettingsDevices, ADeviceNameIsNoSettingsFile)
{
    std::string why;
    EXPECT_EQ(ReadSettings("NUL", &why).Upload.Format, "*.txt");
    EXPECT_EQ(why, "not a regular file");
}

TEST(SettingsDevices, ANamedPipeThatNeverAnswersIsNotRead)
{
    const std::string name = "\\\\.\\pipe\\zsr-settings-" + std::to_string(GetCurrentProcessId());
    HANDLE server = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    std::string why;
    EXPECT_EQ(ReadSettings(name, &why).Page, 0);
    EXPECT_EQ(why, "not a regular file");
    CloseHandle(server);
}

}  // namespace
}  // namespace zsr
