// Trusts a test authority in the Wine prefix's own root store for as long as
// the object lives: CertAddEncodedCertificateToStore into the current user's
// "Root" store, removed again afterwards. Only for test prefixes.
#pragma once

#include <string>

namespace zsr::test {

class TrustedRoot {
public:
    // `pemFile`: one certificate in PEM form.
    explicit TrustedRoot(const std::string& pemFile);
    ~TrustedRoot();
    TrustedRoot(const TrustedRoot&) = delete;
    TrustedRoot& operator=(const TrustedRoot&) = delete;

private:
    const void* m_added = nullptr;
};

}  // namespace zsr::test
