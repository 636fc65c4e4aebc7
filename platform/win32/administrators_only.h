// The security descriptor of FileRights::AdministratorsOnly: a protected DACL
// (nothing inherited) that gives the local system and the Administrators
// group full control and nobody else any access. Header only, so the file
// facilities that use it stay independent libraries.
#pragma once

#include <windows.h>
#include <sddl.h>

namespace zsr::platform {

class AdministratorsOnlyDescriptor {
public:
    AdministratorsOnlyDescriptor()
    {
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(
                "D:P(A;;FA;;;SY)(A;;FA;;;BA)", SDDL_REVISION_1, &m_descriptor, nullptr))
            m_error = GetLastError();
    }
    ~AdministratorsOnlyDescriptor()
    {
        if (m_descriptor)
            LocalFree(m_descriptor);
    }
    AdministratorsOnlyDescriptor(const AdministratorsOnlyDescriptor&) = delete;
    AdministratorsOnlyDescriptor& operator=(const AdministratorsOnlyDescriptor&) = delete;

    // Null when the system could not make it; Error() then says why.
    PSECURITY_DESCRIPTOR Get() const { return m_descriptor; }
    DWORD Error() const { return m_error; }

private:
    PSECURITY_DESCRIPTOR m_descriptor = nullptr;
    DWORD m_error = ERROR_SUCCESS;
};

}  // namespace zsr::platform
