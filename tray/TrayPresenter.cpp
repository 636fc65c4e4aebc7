// Following the state, the menu and its commands.
#include "tray/TrayPresenter.h"

#include "platform/file_system.h"
#include "service/state/ServiceStateChannel.h"

namespace zsr::tray {
namespace {

// Clears a flag when the modal window it marks has closed, also by an error.
class OpenWhileInScope {
public:
    explicit OpenWhileInScope(bool& open) : m_open(open) { m_open = true; }
    ~OpenWhileInScope() { m_open = false; }
    OpenWhileInScope(const OpenWhileInScope&) = delete;
    OpenWhileInScope& operator=(const OpenWhileInScope&) = delete;

private:
    bool& m_open;
};

}  // namespace

ServiceStateReader PublishedStateOf(std::string programFolder)
{
    return [folder = std::move(programFolder)] { return ReadServiceState(folder); };
}

TrayPresenter::TrayPresenter(TrayPresenterParts parts) : m_parts(std::move(parts)) {}

void TrayPresenter::Start()
{
    m_parts.view.StartPolling(m_parts.pollIntervalMs);
    Poll();
}

TrayPresenter::ShownIcon& TrayPresenter::Icon(TrayDirection direction)
{
    return direction == TrayDirection::Upload ? m_upload : m_download;
}

void TrayPresenter::Poll()
{
    m_state = m_parts.readState();
    // A host that appeared after the icons were given knows none of them.
    const bool hostThere = m_parts.view.TrayHostThere();
    if (hostThere && !m_hostWasThere)
        ForgetAddedIcons();
    m_hostWasThere = hostThere;
    // Download first: the icons appear in the order the service adds them.
    Follow(TrayDirection::Download);
    Follow(TrayDirection::Upload);
}

void TrayPresenter::TrayHostCreated()
{
    ForgetAddedIcons();
    Follow(TrayDirection::Download);
    Follow(TrayDirection::Upload);
}

void TrayPresenter::ForgetAddedIcons()
{
    m_upload.added = false;
    m_download.added = false;
}

void TrayPresenter::Follow(TrayDirection direction)
{
    ShownIcon& icon = Icon(direction);
    const TrayIconView wanted = TrayIconFor(direction, m_state);
    const bool changed = !(wanted == icon.drawn);
    icon.drawn = wanted;
    if (!wanted.Shown) {
        if (icon.added)
            m_parts.view.RemoveIcon(direction);
        icon.added = false;
        return;
    }
    // An icon the host still knows refuses a second add; changing it then
    // puts it right. When both fail the next poll tries again.
    if (!icon.added)
        icon.added = m_parts.view.AddIcon(direction, wanted) || m_parts.view.ChangeIcon(direction, wanted);
    else if (changed)
        m_parts.view.ChangeIcon(direction, wanted);
}

void TrayPresenter::IconMenuRequested(TrayDirection clicked)
{
    const bool running = m_state.Running;
    const std::vector<TrayMenuItem> items = PopupMenu1Items(
        running && m_state.Upload.SwitchedOn, running && m_state.Download.SwitchedOn, m_parts.versionText);
    const std::optional<size_t> chosen = m_parts.view.ShowMenu(clicked, items);
    if (chosen && *chosen < items.size())
        Run(items[*chosen].Command);
}

void TrayPresenter::IconDoubleClicked() { Run(DefaultTrayCommand()); }

void TrayPresenter::Run(TrayCommand command)
{
    switch (command) {
    case TrayCommand::ShowUploadLog: btnLogUploadClick(); break;
    case TrayCommand::ShowDownloadLog: btnLogDownClick(); break;
    case TrayCommand::Options: Configurare1Click(); break;
    case TrayCommand::None: break;
    }
}

TrayLog TrayPresenter::UploadLog() const { return {"Log upload", m_parts.programFolder + "Upload.log"}; }

TrayLog TrayPresenter::DownloadLog() const { return {"Log download", m_parts.programFolder + "Download.log"}; }

void TrayPresenter::btnLogUploadClick() { ShowLog(UploadLog(), m_uploadLogOpen); }

void TrayPresenter::btnLogDownClick() { ShowLog(DownloadLog(), m_downloadLogOpen); }

void TrayPresenter::ShowLog(const TrayLog& log, bool& open)
{
    if (open) {
        m_parts.view.BringLogWindowToFront(log);
        return;
    }
    const OpenWhileInScope shown(open);
    LogWindowPresenter window(log.Caption, log.Path);
    m_parts.view.OpenLogWindow(window);
}

void TrayPresenter::Configurare1Click()
{
    const std::string program = m_parts.programFolder + m_parts.configProgramFile;
    if (platform::FileExists(program))
        m_parts.view.StartDetached(program, m_parts.programFolder);
}

}  // namespace zsr::tray
