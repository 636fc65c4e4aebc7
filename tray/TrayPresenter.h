// The tray companion's behaviour without a toolkit: it follows the state the
// service publishes with the two icons, builds the shared menu and runs its
// commands (the log windows and "Options"), whichever view draws them.
#pragma once

#include <functional>
#include <string>

#include "common/state/ServiceState.h"
#include "tray/TrayView.h"

namespace zsr::tray {

// How often the published state is read: the icons follow the indications
// within a second.
inline constexpr int kStatePollMs = 250;

using ServiceStateReader = std::function<ServiceState()>;

// The state the service of `programFolder` publishes (not running when its
// process is gone).
ServiceStateReader PublishedStateOf(std::string programFolder);

struct TrayPresenterParts {
    TrayView& view;
    ServiceStateReader readState;
    // The companion's own folder, which is the service's, ending in a separator.
    std::string programFolder;
    // VersionText() of the running program, shown in the menu.
    std::string versionText;
    // The configuration program's file name in that folder:
    // ProgramFileName(kConfigProgram) (common/ProgramFolder.h).
    std::string configProgramFile;
    int pollIntervalMs = kStatePollMs;
};

class TrayPresenter final : public TrayViewListener {
public:
    explicit TrayPresenter(TrayPresenterParts parts);
    TrayPresenter(const TrayPresenter&) = delete;
    TrayPresenter& operator=(const TrayPresenter&) = delete;

    // Starts the view's poll and follows the state right away.
    void Start();

    // Reads the published state and brings the icons in line with it; icons
    // the tray host has not taken yet are offered again.
    void Poll() override;
    // The menu, and the command of the item chosen. Served while a log window
    // is open, like the double click.
    void IconMenuRequested(TrayDirection clicked) override;
    // Runs the menu's default item, "Options".
    void IconDoubleClicked() override;
    // A new tray host knows no icons: the shown ones are added again.
    void TrayHostCreated() override;

    // The menu commands. A log whose window is open already is brought to
    // the front instead of opening a second window.
    void btnLogUploadClick();
    void btnLogDownClick();
    // Starts the configuration program from the companion's folder without
    // waiting; nothing happens when it is not there.
    void Configurare1Click();

private:
    struct ShownIcon {
        TrayIconView drawn;
        bool added = false;  // the tray host took it
    };

    TrayLog UploadLog() const;
    TrayLog DownloadLog() const;
    void Follow(TrayDirection direction);
    void ForgetAddedIcons();
    void Run(TrayCommand command);
    void ShowLog(const TrayLog& log, bool& open);
    ShownIcon& Icon(TrayDirection direction);

    TrayPresenterParts m_parts;
    ServiceState m_state;
    ShownIcon m_upload;
    ShownIcon m_download;
    bool m_hostWasThere = false;
    bool m_uploadLogOpen = false;
    bool m_downloadLogOpen = false;
};

}  // namespace zsr::tray
