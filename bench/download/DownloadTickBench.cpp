// Runs the download ticks of the service module configured by <program folder>/
// Options.ini (set up by run.sh): the first loads the list, the second fetches
// the one listed file. Prints the fetch tick's duration and the process's peak
// memory. Exit status 1 when the file was not fetched.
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

    service.TimerDownloadTimer();  // loads the list
    const auto start = std::chrono::steady_clock::now();
    service.TimerDownloadTimer();  // fetches and confirms
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    bool fetched = false;
    for (const auto& entry : service.LogDown.Entries()) {
        std::fprintf(stderr, "log: %s > %s\n", entry.Title.c_str(), entry.Description.c_str());
        fetched = fetched || entry.Title == "Succes";
    }
    std::printf("seconds=%.3f peak_kib=%ld\n", seconds, usage.ru_maxrss);
    return fetched ? 0 : 1;
}
