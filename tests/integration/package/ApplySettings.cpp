// One Apply as the configuration window makes it: the settings read from the
// file, the page changed to the one given, all written back through the writer.
// Prints the writer's error and ends with 1 when it fails.
#include <cstdio>
#include <cstdlib>

#include "base/Error.h"
#include "common/settings/Settings.h"

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: zsr_apply_settings <Options.ini> <page>\n");
        return 2;
    }
    zsr::Settings settings = zsr::ReadSettings(argv[1]);
    settings.Page = std::atoi(argv[2]);
    try {
        zsr::WriteSettings(argv[1], settings, true);
    } catch (const zsr::Error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
