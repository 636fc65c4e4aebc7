// Win32: a snapshot of the processes, each opened and asked for its image's
// full path; only the administrators and the system may open (and end) the
// processes of other users.
#include "platform/program_processes.h"

#include <windows.h>
#include <tlhelp32.h>

#include <vector>

namespace zsr::platform {
namespace {

// Handles of the processes that run `path`, opened with `access`.
std::vector<HANDLE> ProcessesOf(const std::string& path, DWORD access)
{
    std::vector<HANDLE> processes;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return processes;
    PROCESSENTRY32 entry {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        const HANDLE process = OpenProcess(access | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        if (!process)
            continue;
        char image[MAX_PATH * 2] {};
        DWORD length = sizeof image;
        if (QueryFullProcessImageNameA(process, 0, image, &length)
            && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, image, static_cast<int>(length), path.c_str(),
                   static_cast<int>(path.size()))
                == CSTR_EQUAL)
            processes.push_back(process);
        else
            CloseHandle(process);
    }
    CloseHandle(snapshot);
    return processes;
}

}  // namespace

bool WaitForProgramToEnd(const std::string& path, unsigned milliseconds)
{
    const DWORD start = GetTickCount();
    bool ended = true;
    for (const HANDLE process : ProcessesOf(path, SYNCHRONIZE)) {
        const DWORD spent = GetTickCount() - start;
        const DWORD left = spent < milliseconds ? milliseconds - spent : 0;
        if (WaitForSingleObject(process, left) != WAIT_OBJECT_0)
            ended = false;
        CloseHandle(process);
    }
    return ended;
}

void EndProgram(const std::string& path)
{
    for (const HANDLE process : ProcessesOf(path, PROCESS_TERMINATE | SYNCHRONIZE)) {
        TerminateProcess(process, 0);
        WaitForSingleObject(process, 5000);
        CloseHandle(process);
    }
}

}  // namespace zsr::platform
