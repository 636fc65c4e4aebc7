// ZOFASentrelService on Windows: /install and /uninstall register the service
// with the Service Control Manager; without a switch the program is the
// service "ZSRService", run by the manager.
#include "service/frame/DispatchedService.h"
#include "service/frame/ServiceProgram.h"

int main(int argc, char* argv[])
{
    return zsr::RunServiceProgram({argv + 1, argv + argc}, zsr::RunDispatchedService);
}
