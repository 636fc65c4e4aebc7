// PopupMenu1: all its items, then the separator rule.
#include "tray/TrayMenu.h"

namespace zsr::tray {
namespace {

// An item of the menu and whether it shows in this state.
struct Candidate {
    TrayMenuItem Item;
    bool Shown;
};

TrayMenuItem Separator(const char* name) { return {name, "", true, true, false, TrayCommand::None}; }

// Disabled and without a command, so the line is only read, never run.
TrayMenuItem Info(const char* name, std::string caption) { return {name, std::move(caption), false, false, false, TrayCommand::None}; }

}  // namespace

std::vector<TrayMenuItem> PopupMenu1Items(bool uploadOn, bool downloadOn, const std::string& versionText)
{
    // Table order is menu order. N1 comes first, so the loop below always drops it.
    const Candidate candidates[] = {
        {Separator("N1"), true},
        {Info("", "ZOFA Sentrel"), true},
        {Info("", "by Kelbrook"), true},
        {Info("ppVersion", versionText), true},
        {Separator("N3"), true},
        {{"btnLogUpload", "Upload Log ", false, true, false, TrayCommand::ShowUploadLog}, uploadOn},
        {{"btnLogDown", "Download Log", false, true, false, TrayCommand::ShowDownloadLog}, downloadOn},
        {Separator("N2"), true},
        {{"Configurare1", "Options", false, true, true, TrayCommand::Options}, true},
    };
    std::vector<TrayMenuItem> items;
    for (const Candidate& entry : candidates) {
        if (!entry.Shown)
            continue;
        // Hidden entries are skipped before this test, so it compares with the last item kept:
        // with both flags false, N3 stays and N2 is dropped.
        if (entry.Item.Separator && (items.empty() || items.back().Separator))
            continue;
        items.push_back(entry.Item);
    }
    // One removal is enough, since the loop never keeps two separators in a row.
    if (!items.empty() && items.back().Separator)
        items.pop_back();
    return items;
}

// Must agree with the entry flagged as default in the table above, or a double click would run
// something other than the bold item.
TrayCommand DefaultTrayCommand() { return TrayCommand::Options; }

}  // namespace zsr::tray
