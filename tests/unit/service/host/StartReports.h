// What one start of the service reports to the event log, for the tests of
// the entries its start writes.
#pragma once

#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "service/host/ZSRService.h"
#include "tests/support/TempDir.h"

namespace zsr::test {

// The event-log texts of one ServiceStart in `folder`, as its settings stand.
inline std::vector<std::string> StartReports(const TempDir& folder)
{
    platform::EventLoop loop;
    TZSRService service(loop, folder.Folder());
    std::vector<std::string> reports;
    service.SetEventLogReport([&](const std::string& text) { reports.push_back(text); });
    service.ServiceStart();
    return reports;
}

}  // namespace zsr::test
