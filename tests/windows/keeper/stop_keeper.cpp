// Tells the keeper to end; with the argument "check", only tells (by the exit
// code) whether the keeper is up yet.
#include <windows.h>

#include <cstring>

int main(int argc, char** argv)
{
    HANDLE stop = OpenEventA(EVENT_MODIFY_STATE, FALSE, "ZSRTestKeeperStop");
    if (!stop)
        return 1;
    if (argc < 2 || std::strcmp(argv[1], "check") != 0)
        SetEvent(stop);
    CloseHandle(stop);
    return 0;
}
