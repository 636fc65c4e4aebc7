// The window over the installed layout (the programs' folder's Options.ini is
// a link into the settings folder) when a member of the settings group has
// put something else there: a FIFO is shown as the defaults without hanging
// and Apply replaces it with a regular file behind the same link; a link put
// there is never written through, and Apply says it cannot write.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "tests/unit/config/RecordingView.h"

namespace zsr::config::test {
namespace {

using zsr::test::ReadFileBytes;
using zsr::test::WriteFileBytes;

struct LinkedLayout {
    FormFixture window;
    std::string link = window.File("Options.ini");
    std::string target = window.File("settings") + "/Options.ini";

    LinkedLayout()
    {
        std::filesystem::create_directory(window.File("settings"));
        std::filesystem::create_symlink(target, link);
    }
};

TEST(SettingsLayout, AFifoAtTheTargetShowsTheDefaultsAndApplyReplacesIt)
{
    LinkedLayout layout;
    ASSERT_EQ(::mkfifo(layout.target.c_str(), 0660), 0);
    ASSERT_TRUE(layout.window.form->FormCreate());
    EXPECT_EQ(layout.window.view.Text(Field::EditFormat), "*.txt");

    layout.window.view.Type(Field::EditFormat, "*.csv");
    layout.window.form->btnApplyClick();
    EXPECT_TRUE(layout.window.view.boxes.empty());
    EXPECT_TRUE(std::filesystem::is_symlink(layout.link));
    struct stat info {};
    ASSERT_EQ(::lstat(layout.target.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_NE(ReadFileBytes(layout.target).find("Format=*.csv\r\n"), std::string::npos);
}

TEST(SettingsLayout, ALinkAtTheTargetShowsTheDefaultsAndApplyCannotWrite)
{
    LinkedLayout layout;
    const std::string elsewhere = layout.window.File("elsewhere.ini");
    WriteFileBytes(elsewhere, "[Upload]\r\nFormat=*.log\r\n");
    std::filesystem::create_symlink(elsewhere, layout.target);
    ASSERT_TRUE(layout.window.form->FormCreate());
    EXPECT_EQ(layout.window.view.Text(Field::EditFormat), "*.txt");

    layout.window.view.Type(Field::EditFormat, "*.csv");
    layout.window.form->btnApplyClick();
    ASSERT_EQ(layout.window.view.boxes.size(), 1u);
    EXPECT_EQ(layout.window.view.boxes[0].text, "Unable to write to " + layout.link + ".");
    EXPECT_EQ(ReadFileBytes(elsewhere), "[Upload]\r\nFormat=*.log\r\n");
    EXPECT_TRUE(std::filesystem::is_symlink(layout.target));
}

}  // namespace
}  // namespace zsr::config::test
