// The two tray icons as the companion shows them: whether each shows, its
// image index (the direction's activity indication) and its tooltip.
#pragma once

#include <string>

#include "common/state/ServiceState.h"

namespace zsr::tray {

enum class TrayDirection { Upload, Download };

struct TrayIconView {
    bool Shown = false;
    int ImageIndex = 2;  // 0 green (idle), 1 red (busy), 2 yellow (initial)
    std::string Tooltip;

    friend bool operator==(const TrayIconView&, const TrayIconView&) = default;
};

// "ZOFA - Upload - by Kelbrook" or "ZOFA - Download - by Kelbrook".
std::string TrayTooltip(TrayDirection direction);

// Shown only while the service runs and the direction is switched on.
TrayIconView TrayIconFor(TrayDirection direction, const ServiceState& state);

}  // namespace zsr::tray
