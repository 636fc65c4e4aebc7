// The tray icons from the published state, and the state's text.
#include "tray/TrayIcons.h"

#include <gtest/gtest.h>

namespace zsr::tray {
namespace {

TEST(TrayIcons, ShownWhileRunningAndSwitchedOnWithTheIndicationAsImage)
{
    const struct {
        const char* rule;
        ServiceState state;
        TrayIconView upload;
        TrayIconView download;
    } rows[] = {
        {"running, both on, initial", {true, {true, 2}, {true, 2}},
            {true, 2, "ZOFA - Upload - by Kelbrook"}, {true, 2, "ZOFA - Download - by Kelbrook"}},
        {"busy upload, idle download", {true, {true, 1}, {true, 0}},
            {true, 1, "ZOFA - Upload - by Kelbrook"}, {true, 0, "ZOFA - Download - by Kelbrook"}},
        {"upload switched off", {true, {false, 2}, {true, 0}},
            {false, 2, "ZOFA - Upload - by Kelbrook"}, {true, 0, "ZOFA - Download - by Kelbrook"}},
        {"not running", {false, {true, 0}, {true, 1}},
            {false, 0, "ZOFA - Upload - by Kelbrook"}, {false, 1, "ZOFA - Download - by Kelbrook"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rule);
        EXPECT_EQ(TrayIconFor(TrayDirection::Upload, row.state), row.upload);
        EXPECT_EQ(TrayIconFor(TrayDirection::Download, row.state), row.download);
    }
}

TEST(ServiceStateText, ReadsBackWhatWasWrittenAndRefusesAnythingElse)
{
    const ServiceState states[] = {{}, {true, {true, 1}, {false, 0}}, {true, {false, 2}, {true, 2}}};
    for (const ServiceState& state : states)
        EXPECT_EQ(ParseServiceState(FormatServiceState(state)), state);

    const std::string good = FormatServiceState({true, {true, 1}, {true, 0}});
    const struct {
        const char* rule;
        std::string text;
    } bad[] = {
        {"empty", ""},
        {"another header", "Other 1\nrunning=1\nupload=1,1\ndownload=1,0\n"},
        {"cut short", good.substr(0, good.size() - 6)},
        {"indication out of range", "ZSRServiceState 1\nrunning=1\nupload=1,3\ndownload=1,0\n"},
        {"flag not 0 or 1", "ZSRServiceState 1\nrunning=2\nupload=1,1\ndownload=1,0\n"},
        {"lines swapped", "ZSRServiceState 1\nrunning=1\ndownload=1,0\nupload=1,1\n"},
    };
    for (const auto& row : bad) {
        SCOPED_TRACE(row.rule);
        EXPECT_FALSE(ParseServiceState(row.text).has_value());
    }
}

}  // namespace
}  // namespace zsr::tray
