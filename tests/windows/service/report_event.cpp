// Writes one numbered entry the way the service does (ServiceEventLog under
// "ZSRService"): zsr_report_event NUMBER [DIRECTION], the text from the
// environment's ZSR_TEST_EVENT_TEXT, which may hold line breaks.
#include <cstdlib>
#include <string>

#include "platform/event_log.h"
#include "platform/paths.h"
#include "service/frame/ServiceEventLog.h"

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const char* text = std::getenv("ZSR_TEST_EVENT_TEXT");
    zsr::ServiceEventLog(zsr::platform::RunningProgramPath())
        .Report({static_cast<zsr::platform::EventNumber>(std::strtoul(argv[1], nullptr, 10)), text ? text : "",
            argc > 2 ? argv[2] : ""});
    return 0;
}
