// The publishing thread: it wakes on a change or each second, writes when a
// change waits (a second after the last write at the earliest), when a pause
// has run out, or when a minute has passed; and counts the backlog once a
// minute. The files are written whole by a temporary file and a rename,
// readable by every local account; a failed write is tried again at the next.
#include "service/health/HealthPublisher.h"

#include "base/Text.h"
#include "platform/event_log.h"
#include "platform/paths.h"
#include "platform/safe_file.h"
#include "service/health/MetricsText.h"

namespace zsr {
namespace {

using Steady = std::chrono::steady_clock;

constexpr std::chrono::seconds kChangeSpacing {1};
constexpr std::chrono::seconds kRewriteInterval {60};
constexpr std::chrono::seconds kLook {1};

}  // namespace

HealthPublisher::HealthPublisher(HealthRecorder& recorder, HealthOutlets outlets)
    : m_recorder(recorder), m_outlets(std::move(outlets))
{
}

HealthPublisher::~HealthPublisher()
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    m_recorder.SetChangeObserver(nullptr);
}

void HealthPublisher::Start()
{
    m_recorder.SetChangeObserver([this] { Notify(); });
    Publish(true);
    m_thread = std::thread([this] { Run(); });
}

void HealthPublisher::Stop()
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        if (m_stopping)
            return;
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    m_recorder.SetChangeObserver(nullptr);
    Publish(false, false);
}

void HealthPublisher::Notify()
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_changed = true;
    }
    m_wake.notify_all();
}

bool HealthPublisher::ModesChanged() const
{
    const HealthSnapshot snapshot = m_recorder.Snapshot();
    return snapshot.Upload.Mode != m_modes[0] || snapshot.Download.Mode != m_modes[1];
}

void HealthPublisher::Run()
{
    Steady::time_point lastWrite = Steady::now();
    Steady::time_point lastCount = lastWrite;
    std::unique_lock<std::mutex> lock(m_lock);
    while (!m_stopping) {
        m_wake.wait_for(lock, kLook, [this] { return m_stopping || m_changed; });
        if (m_stopping)
            break;
        if (m_changed && Steady::now() < lastWrite + kChangeSpacing) {
            m_wake.wait_until(lock, lastWrite + kChangeSpacing, [this] { return m_stopping; });
            if (m_stopping)
                break;
        }
        const Steady::time_point now = Steady::now();
        const bool countDue = now - lastCount >= kRewriteInterval;
        const bool changed = m_changed;
        m_changed = false;
        lock.unlock();
        if (changed || countDue || now - lastWrite >= kRewriteInterval || ModesChanged()) {
            Publish(countDue);
            lastWrite = Steady::now();
            if (countDue)
                lastCount = lastWrite;
        }
        lock.lock();
    }
}

void HealthPublisher::Publish(bool countBacklog, bool up)
{
    const HealthPlaces places = m_recorder.Places();
    if (countBacklog && m_outlets.CountBacklog) {
        const BacklogNames names = m_outlets.CountBacklog(places, m_recorder.ListedNames());
        m_recorder.BacklogCounted(HealthDirection::Upload, names.Upload);
        m_recorder.BacklogCounted(HealthDirection::Download, names.Download);
    }
    const HealthSnapshot snapshot = m_recorder.Snapshot();
    m_modes[0] = snapshot.Upload.Mode;
    m_modes[1] = snapshot.Download.Mode;
    // Whether anyone reads it is no concern of the transfers: a failure is
    // tried again with the next write.
    platform::ReplaceWholeFile(m_outlets.HealthPath, FormatHealth(snapshot), platform::FileRights::EveryoneReads);
    if (!places.MetricsFolder.empty())
        WriteMetrics(places.MetricsFolder, snapshot, up);
    if (up && m_outlets.StatusLine) {
        const std::string line = ServiceStatusLine(snapshot, m_outlets.LocalTime);
        if (line != m_statusLine) {
            m_outlets.StatusLine(line);
            m_statusLine = line;
        }
    }
}

void HealthPublisher::WriteMetrics(const std::string& folder, const HealthSnapshot& snapshot, bool up)
{
    const std::string path = IncludeTrailingSeparator(folder, platform::kPathSeparator) + kMetricsFileName;
    // The folder is often the exporter's: a link at the name is replaced, never followed.
    const platform::FileResult result = platform::ReplaceWholeFile(path, FormatMetrics(snapshot, up, m_outlets.Version),
        platform::FileRights::EveryoneReads, platform::Durability::SurvivesPowerCut, platform::LinkAtName::Replace);
    if (result.status == platform::FileStatus::Ok || m_metricsFailureReported)
        return;
    m_metricsFailureReported = true;
    m_recorder.Report({platform::EventNumber::MetricsFolder,
        "The metrics file \"" + path + "\" cannot be written: " + result.systemText, ""});
}

}  // namespace zsr
