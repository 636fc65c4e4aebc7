// A file's DACL in words, read back through the system's own calls, so tests
// and the setup's check compare it with a table of expected entries.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace zsr::test {

struct DaclInWords {
    // Why it could not be read; empty when it was.
    std::string error;
    // Nothing is inherited from the folder (SE_DACL_PROTECTED).
    bool isProtected = false;
    // One line per entry, in order: "<trustee> allow|deny <rights>", with
    // " inherited" after an entry the folder passed on. The trustee is a
    // well-known name (SYSTEM, Administrators, Users, Everyone,
    // Authenticated Users, Interactive), "this user" for the running
    // process's account, or the SID; the rights "full control", "read and
    // execute" or the access mask in hex.
    std::vector<std::string> entries;
};

DaclInWords FileDacl(const std::string& path);
DaclInWords DescriptorDacl(PSECURITY_DESCRIPTOR descriptor);

}  // namespace zsr::test
