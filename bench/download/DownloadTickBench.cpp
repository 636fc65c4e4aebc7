// Runs the download ticks of the service module configured by <program folder>/
// Options.ini (set up by run.sh): the first loads the list, the second fetches
// the one listed file. Prints the fetch tick's duration and the process's peak
// memory. Exit status 1 when the file was not fetched.
#include <cstdio>

#include "bench/TickReport.h"
#include "platform/event_loop.h"
#include "service/host/ZSRService.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <program folder ending in />\n", argv[0]);
        return 2;
    }
    zsr::platform::EventLoop loop;
    zsr::TZSRService service(loop, argv[1]);
    service.ServiceStart();

    service.TimerDownloadTimer();  // loads the list
    return RunAndReportTick([&] { service.TimerDownloadTimer(); }, service.LogDown);  // fetches and confirms
}
