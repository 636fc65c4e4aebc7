// ZOFASentrelSettingsRights: run by the setup from its temporary folder on a
// kept Options.ini, which gets the rights Apply gives a new one (the system
// and the administrators only). "ZOFASentrelSettingsRights <path>": exits
// with 0 when done or when there is no file; otherwise prints the system's
// reason (the setup's details list shows it) and exits with 1. Never
// installed, so the installed programs gain no switch.
#include <windows.h>

#include <cstdio>

#include "platform/file_rights.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::puts("Usage: ZOFASentrelSettingsRights <path of Options.ini>");
        return 2;
    }
    if (GetFileAttributesA(argv[1]) == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND)
        return 0;
    if (const auto failure = zsr::platform::RestrictToAdministrators(argv[1])) {
        std::printf("%s: %s\n", argv[1], failure->c_str());
        return 1;
    }
    return 0;
}
