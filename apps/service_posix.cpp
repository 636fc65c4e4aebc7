// ZOFASentrelService on Linux: /install and /uninstall register the service
// with systemd; without a switch the program is the service, in the foreground.
#include <clocale>

#include "service/frame/ForegroundService.h"
#include "service/frame/ServiceProgram.h"

int main(int argc, char* argv[])
{
    // Log times follow the regional settings: the environment's locale (under
    // systemd, the system locale).
    std::setlocale(LC_ALL, "");
    return zsr::RunServiceProgram({argv + 1, argv + argc}, zsr::RunForegroundService);
}
