// Publishing TZSRService's state on every change of an indication.
#include "service/frame/ServiceStateFollower.h"

namespace zsr {
namespace {

DirectionState StateOf(const ActivityIndication& indication) { return {indication.Shown(), indication.Value()}; }

}  // namespace

ServiceStateFollower::ServiceStateFollower(TZSRService& service, ServiceStatePublisher& publisher)
    : m_service(service), m_publisher(publisher)
{
    // Both observers are set before the first Publish, so a change in between is not missed.
    m_service.UploadActivity.SetObserver([this] { Publish(); });
    m_service.DownloadActivity.SetObserver([this] { Publish(); });
    Publish();
}

ServiceStateFollower::~ServiceStateFollower()
{
    // The observers hold `this`, and the service may go on changing its indications after the
    // follower is gone.
    m_service.UploadActivity.SetObserver(nullptr);
    m_service.DownloadActivity.SetObserver(nullptr);
}

void ServiceStateFollower::SetRunning(bool running)
{
    // Stored first, because Publish reads it back.
    m_running = running;
    Publish();
}

void ServiceStateFollower::Publish()
{
    // Sends the whole state each time, whichever part of it changed.
    m_publisher.Publish({m_running.load(), StateOf(m_service.UploadActivity), StateOf(m_service.DownloadActivity)});
}

}  // namespace zsr
