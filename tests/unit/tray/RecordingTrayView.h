// A tray view that writes down what the presenter tells it, one line per
// call ("add upload 2", "menu on download: Download Log|Options*", "open Log
// upload <folder>Upload.log", ...), and plays the user's part: the item
// chosen in a menu, a tray host that refuses icons, what happens while a
// log window is open.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tray/TrayView.h"

namespace zsr::tray::test {

class RecordingTrayView final : public TrayView {
public:
    explicit RecordingTrayView(std::string folder) : m_folder(std::move(folder)) {}

    bool AddIcon(TrayDirection direction, const TrayIconView& icon) override
    {
        return Draw("add", direction, icon, !refuseAdd);
    }
    bool ChangeIcon(TrayDirection direction, const TrayIconView& icon) override
    {
        return Draw("change", direction, icon, !refuseChange);
    }
    void RemoveIcon(TrayDirection direction) override { calls.push_back("remove " + Name(direction)); }
    bool TrayHostThere() const override { return hostThere; }

    std::optional<size_t> ShowMenu(TrayDirection clicked, const std::vector<TrayMenuItem>& items) override
    {
        lastMenu = items;
        std::string line = "menu on " + Name(clicked) + ":";
        std::optional<size_t> chosen;
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].Separator || !items[i].Enabled)
                continue;
            line += (line.back() == ':' ? " " : "|") + items[i].Caption + (items[i].Default ? "*" : "");
            if (items[i].Caption == choice)
                chosen = i;
        }
        calls.push_back(line);
        return chosen;
    }

    void OpenLogWindow(LogWindowPresenter& window) override
    {
        calls.push_back("open " + window.Caption() + " " + InFolder(window.Path()));
        // The user goes on clicking while the window is open.
        if (const std::function<void()> userActs = std::exchange(whileNextWindowOpen, {}))
            userActs();
        calls.push_back("closed " + window.Caption());
    }
    void BringLogWindowToFront(const TrayLog& log) override { calls.push_back("front " + log.Caption); }

    void StartDetached(const std::string& program, const std::string& folder) override
    {
        calls.push_back("start " + InFolder(program) + " in " + InFolder(folder));
    }
    void StartPolling(int intervalMs) override { pollIntervalMs = intervalMs; }

    std::vector<std::string> calls;
    std::map<TrayDirection, std::string> tooltips;
    std::vector<TrayMenuItem> lastMenu;
    int pollIntervalMs = 0;

    // The user's and the host's part.
    bool hostThere = true;
    bool refuseAdd = false;
    bool refuseChange = false;
    std::string choice;  // the caption chosen in the next menu; none dismisses it
    std::function<void()> whileNextWindowOpen;

private:
    static std::string Name(TrayDirection direction) { return direction == TrayDirection::Upload ? "upload" : "download"; }

    bool Draw(const char* verb, TrayDirection direction, const TrayIconView& icon, bool taken)
    {
        calls.push_back(std::string(verb) + " " + Name(direction) + " " + std::to_string(icon.ImageIndex)
            + (taken ? "" : ": refused"));
        if (taken)
            tooltips[direction] = icon.Tooltip;
        return taken;
    }

    std::string InFolder(const std::string& path) const
    {
        return path.rfind(m_folder, 0) == 0 ? "<folder>" + path.substr(m_folder.size()) : path;
    }

    std::string m_folder;
};

}  // namespace zsr::tray::test
