// Options.ini as a test compares it: each ProxyPassword value replaced by
// "<" + its unprotected password + ">", since every protection of the same
// password gives other bytes. Tests that use it link zsr_settings.
#pragma once

#include <string>

#include "common/settings/ProtectedText.h"

namespace zsr::test {

inline std::string WithPasswordsOpened(const std::string& bytes)
{
    std::string out;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        end = end == std::string::npos ? bytes.size() : end + 2;
        std::string line = bytes.substr(start, end - start);
        const std::string key = "ProxyPassword=";
        if (line.rfind(key, 0) == 0 && line.size() >= key.size() + 2)
            line = key + "<" + UnprotectPasswordText(line.substr(key.size(), line.size() - key.size() - 2)) + ">\r\n";
        out += line;
        start = end;
    }
    return out;
}

// Whether every ProxyPassword value of the file is empty or in its protected form.
inline bool PasswordsProtected(const std::string& bytes)
{
    const std::string key = "\r\nProxyPassword=";
    for (size_t at = bytes.find(key); at != std::string::npos; at = bytes.find(key, at + 1)) {
        const size_t value = at + key.size();
        if (bytes.compare(value, 2, "\r\n") != 0 && bytes.compare(value, 6, "ZSRP1:") != 0)
            return false;
    }
    return true;
}

}  // namespace zsr::test
