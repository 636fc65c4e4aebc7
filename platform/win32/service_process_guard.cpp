// Windows: a mutex "Global\ZSRService.<folder hash>" that everyone may wait
// on, so an ordinary user's companion can tell whether a service of the local
// system account holds it. A thread of the guard's own holds it: a mutex is
// let go when its owning thread ends, and the service's worker thread ends
// before the program does. An abandoned mutex (the holder died) is taken over.
#include "platform/service_process_guard.h"

#include <windows.h>
#include <sddl.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "base/Error.h"
#include "platform/win32/system_error_text.h"

namespace zsr::platform {
namespace {

// One name per program folder, whatever its letter case.
std::string GuardName(const std::string& programFolder)
{
    uint64_t hash = 1469598103934665603ULL;
    for (char c : programFolder) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    char text[40];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return std::string("Global\\ZSRService.") + text;
}

// The system and administrators may do anything; everyone may wait on it and
// release what they took.
constexpr char kGuardSecurity[] = "D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x00100001;;;WD)";

}  // namespace

struct ServiceProcessGuard::Impl {
    std::string name;
    HANDLE mutex = nullptr;
    HANDLE held = CreateEventA(nullptr, TRUE, FALSE, nullptr);     // set by the holder once it owns the mutex
    HANDLE letGo = CreateEventA(nullptr, TRUE, FALSE, nullptr);    // set to make the holder stop waiting or release
    std::thread holder;

    ~Impl()
    {
        SetEvent(letGo);
        if (holder.joinable())
            holder.join();
        if (mutex)
            CloseHandle(mutex);
        CloseHandle(held);
        CloseHandle(letGo);
    }

    void Hold()
    {
        HANDLE handles[] = {mutex, letGo};
        const DWORD result = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
        if (result != WAIT_OBJECT_0 && result != WAIT_ABANDONED_0)
            return;
        SetEvent(held);
        WaitForSingleObject(letGo, INFINITE);
        ReleaseMutex(mutex);
    }
};

ServiceProcessGuard::ServiceProcessGuard(const std::string& programFolder) : m_impl(std::make_unique<Impl>())
{
    m_impl->name = GuardName(programFolder);
}

ServiceProcessGuard::~ServiceProcessGuard() = default;

bool ServiceProcessGuard::Acquire(
    std::chrono::milliseconds bound, std::chrono::milliseconds step, const std::function<void()>& stillWaiting)
{
    if (!m_impl->mutex) {
        SECURITY_ATTRIBUTES attributes {sizeof attributes, nullptr, FALSE};
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (ConvertStringSecurityDescriptorToSecurityDescriptorA(kGuardSecurity, SDDL_REVISION_1, &descriptor, nullptr))
            attributes.lpSecurityDescriptor = descriptor;
        m_impl->mutex = CreateMutexA(&attributes, FALSE, m_impl->name.c_str());
        const DWORD error = GetLastError();
        if (descriptor)
            LocalFree(descriptor);
        if (!m_impl->mutex)
            throw Error(SystemErrorText(error));
    }
    if (!m_impl->holder.joinable()) {
        ResetEvent(m_impl->letGo);
        m_impl->holder = std::thread([impl = m_impl.get()] { impl->Hold(); });
    }
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const DWORD wait = static_cast<DWORD>(std::max<int64_t>(0, std::min<int64_t>(left.count(), step.count())));
        if (WaitForSingleObject(m_impl->held, wait) == WAIT_OBJECT_0)
            return true;
        if (std::chrono::steady_clock::now() >= deadline) {
            SetEvent(m_impl->letGo);
            m_impl->holder.join();
            // It may have got the mutex just now; then it has let go of it again.
            return false;
        }
        stillWaiting();
    }
}

bool ServiceProcessRunning(const std::string& programFolder)
{
    HANDLE mutex = OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, GuardName(programFolder).c_str());
    if (!mutex)
        return false;
    const DWORD result = WaitForSingleObject(mutex, 0);
    const bool held = result == WAIT_TIMEOUT;
    if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED)
        ReleaseMutex(mutex);
    CloseHandle(mutex);
    return held;
}

}  // namespace zsr::platform
