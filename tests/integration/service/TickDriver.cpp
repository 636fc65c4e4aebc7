// Runs ticks of TZSRService on request, so that a test can record the system
// calls of exactly those ticks (strace): "upload <n>" and "download <n>" start
// the service in the program folder and run n ticks of that direction;
// "state" writes the settings and publishes two states, as the window and
// the frame do.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/settings/Settings.h"
#include "common/state/ServiceStateChannel.h"
#include "platform/event_loop.h"
#include "service/host/ZSRService.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <program folder> upload|download <ticks> | state\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const std::string what = argv[2];
    if (what == "state") {
        zsr::WriteSettings(folder + "Options.ini", zsr::Settings {}, false);
        zsr::ServiceStatePublisher publisher(folder);
        zsr::ServiceState state;
        state.Running = true;
        publisher.Publish(state);
        state.Upload.Indication = 1;
        publisher.Publish(state);
        return 0;
    }
    if (argc < 4)
        return 2;
    const int ticks = std::atoi(argv[3]);
    zsr::platform::EventLoop loop;
    zsr::TZSRService service(loop, folder);
    service.ServiceStart();
    for (int tick = 0; tick < ticks; ++tick) {
        if (what == "upload")
            service.TimerUploadTimer();
        else
            service.TimerDownloadTimer();
    }
    service.ServiceStop();
    return 0;
}
