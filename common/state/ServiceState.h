// What the service tells its tray companions: whether it runs, and per
// direction whether it is switched on and its activity indication; and, with
// it, which process published it, so that a companion can tell whether that
// process still lives.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/process_identity.h"

namespace zsr {

struct DirectionState {
    bool SwitchedOn = false;
    int Indication = 2;  // ActivityIndication: idle 0, busy 1, initial 2

    friend bool operator==(const DirectionState&, const DirectionState&) = default;
};

// The state as a companion shows it.
struct ServiceState {
    bool Running = false;
    DirectionState Upload;
    DirectionState Download;

    friend bool operator==(const ServiceState&, const ServiceState&) = default;
};

// The state as the service published it: the state and its publisher.
struct PublishedServiceState {
    ServiceState State;
    platform::ProcessIdentity Publisher;

    friend bool operator==(const PublishedServiceState&, const PublishedServiceState&) = default;
};

// The text of the published state: a header line and a few "name=value" lines.
std::string FormatServiceState(const PublishedServiceState& published);

// The published state of a text; nothing for a text that is not one (a file
// from elsewhere, a damaged one, one of another version).
std::optional<PublishedServiceState> ParseServiceState(std::string_view text);

}  // namespace zsr
