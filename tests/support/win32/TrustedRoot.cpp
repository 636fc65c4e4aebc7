// PEM to DER by CryptStringToBinary, then into the "Root" system store.
#include "tests/support/win32/TrustedRoot.h"

#include <windows.h>
#include <wincrypt.h>

#include <stdexcept>
#include <vector>

#include "tests/support/TempDir.h"

namespace zsr::test {

// Adds a test authority's certificate to the current user's root store and takes it out again when
// the object dies. The constructor decodes the PEM text to DER, stores it and keeps the resulting
// context, which the destructor uses to find the entry to delete.
TrustedRoot::TrustedRoot(const std::string& pemFile)
{
    const std::string pem = ReadFileBytes(pemFile);
    DWORD size = 0;
    // With a null buffer this call only reports the decoded size, which the second call then
    // fills.
    if (!CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, nullptr, &size,
            nullptr, nullptr))
        throw std::runtime_error("not a PEM certificate: " + pemFile);
    std::vector<BYTE> der(size);
    CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, der.data(), &size,
        nullptr, nullptr);
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_A, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, "Root");
    if (!store)
        throw std::runtime_error("cannot open the Root store");
    PCCERT_CONTEXT added = nullptr;
    // Replacing an existing entry lets a certificate left by an earlier run be added again without
    // an error.
    const BOOL ok = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), size,
        CERT_STORE_ADD_REPLACE_EXISTING, &added);
    // The context in `added` holds its own reference, so it outlives this handle. Closing before
    // the check covers the failure path too.
    CertCloseStore(store, 0);
    if (!ok)
        throw std::runtime_error("cannot add the test authority to the Root store");
    m_added = added;
}

TrustedRoot::~TrustedRoot()
{
    // Deleting frees the context too.
    if (m_added)
        CertDeleteCertificateFromStore(static_cast<PCCERT_CONTEXT>(m_added));
}

}  // namespace zsr::test
