// The icon of a direction from the published state.
#include "tray/TrayIcons.h"

namespace zsr::tray {

std::string TrayTooltip(TrayDirection direction)
{
    return direction == TrayDirection::Upload ? "ZOFA - Upload - by Kelbrook" : "ZOFA - Download - by Kelbrook";
}

TrayIconView TrayIconFor(TrayDirection direction, const ServiceState& state)
{
    const DirectionState& own = direction == TrayDirection::Upload ? state.Upload : state.Download;
    return {state.Running && own.SwitchedOn, own.Indication, TrayTooltip(direction)};
}

}  // namespace zsr::tray
