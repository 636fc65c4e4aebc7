// PopupMenu1: the shown items, their order, states and the separator rule.
#include "tray/TrayMenu.h"

#include <gtest/gtest.h>

namespace zsr::tray {
namespace {

// One line per shown item: "-" for a separator, the caption in brackets,
// "(off)" for a disabled item, "*" for the default item.
std::vector<std::string> Outline(const std::vector<TrayMenuItem>& items)
{
    std::vector<std::string> lines;
    for (const TrayMenuItem& item : items) {
        // Handled before the caption is looked at, so whatever else a separator item carries does
        // not enter the outline.
        if (item.Separator) {
            lines.push_back("-");
            continue;
        }
        // The brackets make blanks at the end of a caption visible: "[Upload Log ]" has one,
        // "[Download Log]" has none.
        lines.push_back("[" + item.Caption + "]" + (item.Enabled ? "" : "(off)") + (item.Default ? "*" : ""));
    }
    return lines;
}

TEST(TrayMenu, ShownItemsFollowTheSwitchedOnDirections)
{
    // A switched-off direction loses its log item, and the other items keep their order. With both
    // off the group between the two separators is empty, so one separator goes as well and Options
    // follows the remaining one directly.
    const struct {
        const char* rule;
        bool upload;
        bool download;
        std::vector<std::string> outline;
    } rows[] = {
        {"both directions", true, true,
            {"[ZOFA Sentrel](off)", "[by Kelbrook](off)", "[1.2.1](off)", "-", "[Upload Log ]", "[Download Log]", "-",
                "[Options]*"}},
        {"upload switched off", false, true,
            {"[ZOFA Sentrel](off)", "[by Kelbrook](off)", "[1.2.1](off)", "-", "[Download Log]", "-", "[Options]*"}},
        {"download switched off", true, false,
            {"[ZOFA Sentrel](off)", "[by Kelbrook](off)", "[1.2.1](off)", "-", "[Upload Log ]", "-", "[Options]*"}},
        {"both off: no two separators in a row", false, false,
            {"[ZOFA Sentrel](off)", "[by Kelbrook](off)", "[1.2.1](off)", "-", "[Options]*"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rule);
        EXPECT_EQ(Outline(PopupMenu1Items(row.upload, row.download, "1.2.1")), row.outline);
    }
}

TEST(TrayMenu, ItemsCarryTheirNamesAndCommands)
{
    // Both directions are on so that all eight items are present and the indexes below hold: 4 and
    // 5 are the logs, 7 is Options. A switched-off direction would shift them.
    const std::vector<TrayMenuItem> items = PopupMenu1Items(true, true, "");
    std::vector<std::string> names;
    for (const TrayMenuItem& item : items)
        names.push_back(item.Name);
    EXPECT_EQ(names, (std::vector<std::string> {"", "", "ppVersion", "N3", "btnLogUpload", "btnLogDown", "N2", "Configurare1"}));
    // The version item keeps its place even without text; dropping it would move every later
    // index.
    EXPECT_EQ(items[2].Caption, "") << "no version information gives an empty version item";
    EXPECT_EQ(items[4].Command, TrayCommand::ShowUploadLog);
    EXPECT_EQ(items[5].Command, TrayCommand::ShowDownloadLog);
    EXPECT_EQ(items[7].Command, TrayCommand::Options);
    // The outlines above mark Options as the default item. This function gives the default command
    // apart from the list, so the two must be kept in step.
    EXPECT_EQ(DefaultTrayCommand(), TrayCommand::Options);
    // The three heading lines are disabled and carry no command.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(items[i].Command, TrayCommand::None);
}

}  // namespace
}  // namespace zsr::tray
