// Windows: the lock file in the program folder, held open
// without sharing by the service process. Its rights admit the system and
// administrators only, and only they may create files in the program folder,
// so no ordinary user can make it first, open it, or hold it to keep the
// service from starting. The system closes it when the process ends, however
// it ends. A named object would not do: any user may make or wait on a
// global name, and private namespaces are not there under Wine.
#include "platform/service_process_guard.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include "base/Error.h"
#include "platform/system_error_text.h"

namespace zsr::platform {
namespace {

// The system and administrators, and nobody else; not inherited.
constexpr char kLockSecurity[] = "D:P(A;;FA;;;SY)(A;;FA;;;BA)";

class SecurityDescriptor {
public:
    SecurityDescriptor() { ConvertStringSecurityDescriptorToSecurityDescriptorA(kLockSecurity, SDDL_REVISION_1, &m_descriptor, nullptr); }
    ~SecurityDescriptor()
    {
        if (m_descriptor)
            LocalFree(m_descriptor);
    }
    SecurityDescriptor(const SecurityDescriptor&) = delete;
    SecurityDescriptor& operator=(const SecurityDescriptor&) = delete;

    PSECURITY_DESCRIPTOR Get() const { return m_descriptor; }
    PACL Dacl() const
    {
        BOOL present = FALSE;
        BOOL defaulted = FALSE;
        PACL dacl = nullptr;
        GetSecurityDescriptorDacl(m_descriptor, &present, &dacl, &defaulted);
        return dacl;
    }

private:
    PSECURITY_DESCRIPTOR m_descriptor = nullptr;
};

}  // namespace

struct ServiceProcessGuard::Impl {
    std::string path;
    HANDLE file = INVALID_HANDLE_VALUE;

    ~Impl()
    {
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
    }
};

ServiceProcessGuard::ServiceProcessGuard(const std::string& lockPath) : m_impl(std::make_unique<Impl>())
{
    m_impl->path = lockPath;
}

ServiceProcessGuard::~ServiceProcessGuard() = default;

bool ServiceProcessGuard::TryHold()
{
    HANDLE& file = m_impl->file;
    const std::string& path = m_impl->path;
    if (file != INVALID_HANDLE_VALUE)
        return true;
    const SecurityDescriptor security;
    SECURITY_ATTRIBUTES attributes {sizeof attributes, security.Get(), FALSE};
    file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE | WRITE_DAC, 0, &attributes, OPEN_ALWAYS,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION)
            return false;
        throw Error("Cannot open file \"" + path + "\". " + SystemErrorText(error));
    }
    // A file left by an earlier process keeps the rights it was made with;
    // they are set again, in case someone changed them meanwhile.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        const DWORD error = SetSecurityInfo(file, SE_FILE_OBJECT,
            DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr, security.Dacl(), nullptr);
        if (error != ERROR_SUCCESS) {
            CloseHandle(file);
            file = INVALID_HANDLE_VALUE;
            throw Error("Cannot open file \"" + path + "\". " + SystemErrorText(error));
        }
    }
    return true;
}

}  // namespace zsr::platform
