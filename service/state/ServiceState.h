// What the service tells its tray companions: whether it runs, and per
// direction whether it is switched on and its activity indication.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zsr {

// The service's name with the system's service manager.
inline constexpr char kServiceName[] = "ZSRService";

struct DirectionState {
    bool SwitchedOn = false;
    int Indication = 2;  // ActivityIndication: idle 0, busy 1, initial 2

    friend bool operator==(const DirectionState&, const DirectionState&) = default;
};

struct ServiceState {
    bool Running = false;
    DirectionState Upload;
    DirectionState Download;

    friend bool operator==(const ServiceState&, const ServiceState&) = default;
};

// The text of the published state: a few "name=value" lines.
std::string FormatServiceState(const ServiceState& state);

// The state of a published text; nothing for a text that is not one
// (a file from elsewhere, a damaged one).
std::optional<ServiceState> ParseServiceState(std::string_view text);

}  // namespace zsr
