// Runs one upload tick of the service module configured by <program folder>/
// Options.ini (set up by run.sh) and prints its duration and the process's peak
// memory. Exit status 1 when the tick did not post the file.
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

    return RunAndReportTick([&] { service.TimerUploadTimer(); }, service.LogUpload);
}
