// The private bus and systemd's stand-in.
#include "tests/qt/SystemdStandIn.h"

#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QThread>

#include "tests/qt/QtTestSupport.h"

extern char** environ;

namespace zsr::test {
namespace {

// systemd writes the dot of a unit name as _2e in object paths. LoadUnit hands out this path
// whatever unit was named.
const QString kUnitPath = QStringLiteral("/org/freedesktop/systemd1/unit/ZSRService_2eservice");

class StandInObject final : public QDBusVirtualObject {
public:
    explicit StandInObject(std::shared_ptr<SystemdStandIn::Shared> shared) : m_shared(std::move(shared)) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const std::lock_guard<std::mutex> guard(m_shared->lock);
        const QString member = message.member();
        const QList<QVariant> arguments = message.arguments();
        if (message.interface() == u"org.freedesktop.systemd1.Manager" && member == u"LoadUnit") {
            m_shared->calls.push_back({"LoadUnit", arguments.value(0).toString().toStdString(), "", false});
            return connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(kUnitPath))));
        }
        // Starting or stopping leaves the unit's state as it was; a test that wants ActiveState to
        // follow calls SetUnit.
        if (member == u"StartUnit" || member == u"StopUnit") {
            m_shared->calls.push_back({member.toStdString(), arguments.value(0).toString().toStdString(),
                arguments.value(1).toString().toStdString(), message.isInteractiveAuthorizationAllowed()});
            return connection.send(message.createReply(
                QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/freedesktop/systemd1/job/1")))));
        }
        // Get takes the interface first and the property second, hence index 1, and must answer
        // with a variant.
        if (message.interface() == u"org.freedesktop.DBus.Properties" && member == u"Get" &&
            message.path() == kUnitPath) {
            const QString property = arguments.value(1).toString();
            const std::string value = property == u"LoadState" ? m_shared->loadState
                : property == u"ActiveState"                    ? m_shared->activeState
                                                                : std::string();
            return connection.send(
                message.createReply(QVariant::fromValue(QDBusVariant(QString::fromStdString(value)))));
        }
        return false;
    }

private:
    std::shared_ptr<SystemdStandIn::Shared> m_shared;
};

}  // namespace

PrivateBus::PrivateBus()
{
    const std::string socket = m_folder.File("bus");
    const std::string config = m_folder.File("bus.conf");
    WriteFileBytes(config,
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig><type>custom</type><listen>unix:path=" + socket + "</listen><auth>EXTERNAL</auth>\n"
        "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
        "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    const std::string configArgument = "--config-file=" + config;
    // --nofork keeps the daemon in the spawned process, so m_pid is the one the destructor signals
    // and reaps.
    const char* argv[] = {"dbus-daemon", configArgument.c_str(), "--nofork", "--nopidfile", nullptr};
    if (::posix_spawnp(&m_pid, "dbus-daemon", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        m_pid = -1;
    // The socket appears once the daemon listens; 200 waits of 25 ms allow it five seconds.
    for (int i = 0; i < 200 && !std::filesystem::exists(socket); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    m_address = QString::fromStdString("unix:path=" + socket);
}

PrivateBus::~PrivateBus()
{
    // kill with -1 would signal every process the user may signal, so a failed spawn is kept out.
    // waitpid returns before m_folder, which holds the socket, is destroyed.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
}

SystemdStandIn::SystemdStandIn(const QString& busAddress) : m_shared(std::make_shared<Shared>())
{
    TestApplication();  // the thread's event loop needs the application
    m_thread = new QThread;
    m_thread->start();
    // The connection and the object belong to the stand-in's thread, which
    // serves the calls while the test's thread waits for their answers.
    auto shared = m_shared;
    bool ready = false;
    std::mutex readyLock;
    std::condition_variable readyChanged;
    auto* anchor = new QObject;
    m_anchor = anchor;
    anchor->moveToThread(m_thread);
    // The anchor lives in the new thread, so this call is queued there. The lambda may use the
    // constructor's locals because the constructor does not return before `ready` is set.
    QMetaObject::invokeMethod(anchor, [&, anchor, shared, busAddress] {
        QDBusConnection bus = QDBusConnection::connectToBus(busAddress, QStringLiteral("systemd-stand-in"));
        auto* object = new StandInObject(shared);
        object->setParent(anchor);
        bus.registerVirtualObject(QStringLiteral("/org/freedesktop/systemd1"), object, QDBusConnection::SubPath);
        bus.registerService(QStringLiteral("org.freedesktop.systemd1"));
        const std::lock_guard<std::mutex> guard(readyLock);
        ready = true;
        // Notified with the lock held, so the constructor cannot wake and destroy the condition
        // variable before this is done.
        readyChanged.notify_all();
    });
    std::unique_lock<std::mutex> wait(readyLock);
    readyChanged.wait(wait, [&] { return ready; });
}

SystemdStandIn::~SystemdStandIn()
{
    // A QObject is deleted on its own thread, here with its child, the StandInObject. The call
    // blocks until then, so the destructor must not run on m_thread; that thread has to end before
    // its QThread is deleted.
    QMetaObject::invokeMethod(m_anchor, [this] {
        delete m_anchor;
        QDBusConnection::disconnectFromBus(QStringLiteral("systemd-stand-in"));
    }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

void SystemdStandIn::SetUnit(const std::string& loadState, const std::string& activeState)
{
    const std::lock_guard<std::mutex> guard(m_shared->lock);
    m_shared->loadState = loadState;
    m_shared->activeState = activeState;
}

std::vector<UnitCall> SystemdStandIn::Calls() const
{
    const std::lock_guard<std::mutex> guard(m_shared->lock);
    return m_shared->calls;
}

}  // namespace zsr::test
