// Tells the keeper to end.
#include <windows.h>

int main()
{
    HANDLE stop = OpenEventA(EVENT_MODIFY_STATE, FALSE, "ZSRTestKeeperStop");
    if (!stop)
        return 1;
    SetEvent(stop);
    CloseHandle(stop);
    return 0;
}
