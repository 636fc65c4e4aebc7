// Holds a Wine session open until the named event "ZSRTestKeeperStop" is set
// (or, failing that, for at most two hours).
#include <windows.h>

int main()
{
    GetDesktopWindow();
    HANDLE stop = CreateEventA(nullptr, TRUE, FALSE, "ZSRTestKeeperStop");
    WaitForSingleObject(stop, 2 * 60 * 60 * 1000);
    CloseHandle(stop);
    return 0;
}
