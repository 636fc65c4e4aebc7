// Win32: CreateMutex in the "Local\" name space, owned from creation; the
// handle of the first copy is left open on purpose until the process ends.
#include "platform/single_instance.h"

#include <windows.h>

namespace zsr::platform {

bool AnotherInstanceHolds(const std::string& name)
{
    const std::string localName = "Local\\" + name;
    const HANDLE mutex = CreateMutexA(nullptr, TRUE, localName.c_str());
    if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return true;
    }
    return false;
}

}  // namespace zsr::platform
