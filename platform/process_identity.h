// Which process published something, told apart from a later process that the
// system gave the same number: the number and the moment the process began.
// A tray companion asks through this whether the service that wrote the state
// file still lives, without opening anything the service holds (the service's
// lock is its own account's alone).
#pragma once

#include <cstdint>
#include <string_view>

namespace zsr::platform {

struct ProcessIdentity {
    uint64_t Id = 0;     // the process number
    uint64_t Start = 0;  // POSIX: clock ticks since boot; Windows: creation time (FILETIME), 0 if unknown

    friend bool operator==(const ProcessIdentity&, const ProcessIdentity&) = default;
};

ProcessIdentity CurrentProcessIdentity();

// Whether the process `publisher` still runs as the service. POSIX: a process
// with that number exists and began at that moment (`serviceName` is not
// asked). Windows: the Service Control Manager reports `serviceName` running or
// paused with that process, and the process has not ended.
bool ServiceProcessAlive(std::string_view serviceName, const ProcessIdentity& publisher);

}  // namespace zsr::platform
