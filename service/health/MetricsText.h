// The metrics file for Prometheus' textfile collectors (node_exporter's,
// windows_exporter's): the health snapshot in the text exposition format,
// each metric with its "# HELP" and "# TYPE" lines, in base units.
#pragma once

#include <string>

#include "service/health/HealthSnapshot.h"

namespace zsr {

// The file's name in the collector's folder; its temporaries end otherwise,
// so the collector never reads one.
inline constexpr char kMetricsFileName[] = "zofa_sentrel.prom";

// `up`: false for the file a clean stop leaves.
std::string FormatMetrics(const HealthSnapshot& snapshot, bool up, const std::string& version);

}  // namespace zsr
