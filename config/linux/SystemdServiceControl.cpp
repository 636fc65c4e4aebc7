// systemd's Manager and Unit interfaces through QtDBus.
#include "config/linux/SystemdServiceControl.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace zsr::config::linux_desktop {
namespace {

// Reads and changes the state of systemd units with D-Bus calls. OpenManager gives a handle
// holding the connection; OpenNamed copies that connection into a second handle, adding the unit's
// name and object path, and Start, Stop and QueryState need this second kind. Both are heap
// objects handed out as opaque handles, and Close frees either. No state is cached: a query reads
// ActiveState afresh and maps it to a service state code.
const QString kSystemd = QStringLiteral("org.freedesktop.systemd1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/systemd1");
const QString kManagerInterface = QStringLiteral("org.freedesktop.systemd1.Manager");
const QString kUnitInterface = QStringLiteral("org.freedesktop.systemd1.Unit");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// A poll ticks once a second: a bus that does not answer must not hold it long.
constexpr int kCallTimeoutMs = 800;

// The virtual destructor lets Close delete a UnitHandle through a Handle pointer.
struct Handle {
    virtual ~Handle() = default;
    QDBusConnection bus {QString()};
};

struct UnitHandle final : Handle {
    QString unitName;
    QString unitPath;
};

// The cast is unchecked, so the handle must come from OpenManager or OpenNamed and must not have
// been closed.
Handle* HandleOf(platform::ServiceControlHandle handle) { return static_cast<Handle*>(handle); }

QDBusMessage ManagerCall(const QString& method)
{
    return QDBusMessage::createMethodCall(kSystemd, kManagerPath, kManagerInterface, method);
}

// The text property of a unit object; empty when the call fails.
QString UnitProperty(const QDBusConnection& bus, const QString& unitPath, const QString& property)
{
    QDBusMessage get = QDBusMessage::createMethodCall(kSystemd, unitPath, kProperties, QStringLiteral("Get"));
    get << kUnitInterface << property;
    // Blocks the calling thread for at most 800 ms; a timeout comes back as an error message,
    // which the type check below turns into empty text.
    const QDBusMessage answer = bus.call(get, QDBus::Block, kCallTimeoutMs);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
        return {};
    // Properties.Get wraps its result in a D-Bus variant, so the value is unwrapped twice before
    // it is text.
    return answer.arguments().constFirst().value<QDBusVariant>().variant().toString();
}

// Needs a handle from OpenNamed, since a manager handle has no unit name. True means only that the
// message was handed to the connection, not that the job was accepted.
bool SendUnitJob(platform::ServiceControlHandle service, const QString& method)
{
    auto* unit = static_cast<UnitHandle*>(HandleOf(service));
    QDBusMessage call = ManagerCall(method);
    call << unit->unitName << QStringLiteral("replace");
    // Without this flag polkit refuses a user who lacks the right instead of asking for a
    // password.
    call.setInteractiveAuthorizationAllowed(true);
    // The answer (a job, or a refusal) is not looked at: the next ticks show
    // what became of the service.
    return unit->bus.send(call);
}

}  // namespace

uint32_t ServiceStateOfActiveState(const QString& activeState)
{
    if (activeState == u"inactive" || activeState == u"failed")
        return platform::kServiceStopped;
    if (activeState == u"active")
        return platform::kServiceRunning;
    if (activeState == u"activating" || activeState == u"reloading")
        return platform::kServiceStartPending;
    if (activeState == u"deactivating")
        return platform::kServiceStopPending;
    // The empty text of a failed read ends here too. QueryState reports 0 as a failure, and
    // OpenNamed treats it like a stopped unit.
    return 0;
}

SystemdServiceControl::SystemdServiceControl(QString busAddress) : m_busAddress(std::move(busAddress)) {}

platform::ServiceControlHandle SystemdServiceControl::OpenManager(
    const std::optional<std::string>&, const std::optional<std::string>&, uint32_t)
{
    auto handle = std::make_unique<Handle>();
    // QtDBus keeps connections by name, so putting the address in the name keeps connections to
    // different buses apart.
    handle->bus = m_busAddress.isEmpty()
        ? QDBusConnection::systemBus()
        : QDBusConnection::connectToBus(m_busAddress, QStringLiteral("zsr-service-control ") + m_busAddress);
    if (!handle->bus.isConnected())
        return nullptr;
    return handle.release();
}

// Makes up to three blocking calls (LoadUnit, LoadState, ActiveState), so a slow bus can hold the
// caller for about 3 x 800 = 2400 ms.
platform::ServiceControlHandle SystemdServiceControl::OpenNamed(
    platform::ServiceControlHandle manager, const std::string& name)
{
    auto unit = std::make_unique<UnitHandle>();
    unit->bus = HandleOf(manager)->bus;
    unit->unitName = QString::fromStdString(name) + QStringLiteral(".service");
    QDBusMessage load = ManagerCall(QStringLiteral("LoadUnit"));
    load << unit->unitName;
    const QDBusMessage answer = unit->bus.call(load, QDBus::Block, kCallTimeoutMs);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
        return nullptr;
    unit->unitPath = answer.arguments().constFirst().value<QDBusObjectPath>().path();
    // LoadUnit also answers with an object path for a unit that has no file, so only LoadState
    // tells whether it is installed.
    const QString loadState = UnitProperty(unit->bus, unit->unitPath, QStringLiteral("LoadState"));
    if (loadState.isEmpty())
        return nullptr;
    if (loadState == u"not-found") {
        // A removed unit whose process still runs, as /uninstall leaves a
        // running service, is still there until it stops.
        const uint32_t state = ServiceStateOfActiveState(UnitProperty(unit->bus, unit->unitPath, QStringLiteral("ActiveState")));
        if (state == 0 || state == platform::kServiceStopped)
            return nullptr;
    }
    return unit.release();
}

bool SystemdServiceControl::Start(platform::ServiceControlHandle service, const std::vector<std::string>&)
{
    return SendUnitJob(service, QStringLiteral("StartUnit"));
}

bool SystemdServiceControl::Stop(platform::ServiceControlHandle service)
{
    return SendUnitJob(service, QStringLiteral("StopUnit"));
}

// When the read fails `state` is left untouched; for an unknown text it is set to 0 and the result
// is false.
bool SystemdServiceControl::QueryState(platform::ServiceControlHandle service, uint32_t& state)
{
    const auto* unit = static_cast<UnitHandle*>(HandleOf(service));
    const QString activeState = UnitProperty(unit->bus, unit->unitPath, QStringLiteral("ActiveState"));
    if (activeState.isEmpty())
        return false;
    state = ServiceStateOfActiveState(activeState);
    return state != 0;
}

void SystemdServiceControl::Close(platform::ServiceControlHandle handle) { delete HandleOf(handle); }

}  // namespace zsr::config::linux_desktop
