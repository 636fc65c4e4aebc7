// A private D-Bus daemon with a stand-in for systemd on it: the name
// org.freedesktop.systemd1, the Manager's LoadUnit, StartUnit and StopUnit,
// and the Unit properties LoadState and ActiveState of one unit, which a test
// sets. It serves from a thread of its own, so the code under test may block
// on its calls.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

#include <QString>

#include "tests/support/TempDir.h"

class QObject;
class QThread;

namespace zsr::test {

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    QString Address() const { return m_address; }

private:
    TempDir m_folder;
    QString m_address;
    pid_t m_pid = -1;
};

struct UnitCall {
    std::string method;
    std::string unit;
    std::string mode;
    bool interactiveAuthorisation = false;
};

class SystemdStandIn {
public:
    explicit SystemdStandIn(const QString& busAddress);
    ~SystemdStandIn();

    void SetUnit(const std::string& loadState, const std::string& activeState);
    std::vector<UnitCall> Calls() const;

    struct Shared {
        mutable std::mutex lock;
        std::string loadState = "not-found";
        std::string activeState = "inactive";
        std::vector<UnitCall> calls;
    };

private:
    std::shared_ptr<Shared> m_shared;
    QThread* m_thread = nullptr;
    QObject* m_anchor = nullptr;
};

}  // namespace zsr::test
