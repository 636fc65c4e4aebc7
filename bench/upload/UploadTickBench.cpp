// Runs one upload tick of the service module configured by <program folder>/
// Options.ini (set up by run.sh) and prints its duration and the process's peak
// memory. Exit status 1 when the tick did not post the file.
#include <chrono>
#include <cstdio>
#include <string>
#include <sys/resource.h>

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

    const auto start = std::chrono::steady_clock::now();
    service.TimerUploadTimer();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    bool posted = false;
    for (const auto& entry : service.LogUpload.Entries()) {
        std::fprintf(stderr, "log: %s > %s\n", entry.Title.c_str(), entry.Description.c_str());
        posted = posted || entry.Title == "Succes";
    }
    // Read by run.sh: seconds and peak resident memory in KiB.
    std::printf("seconds=%.3f peak_kib=%ld\n", seconds, usage.ru_maxrss);
    return posted ? 0 : 1;
}
