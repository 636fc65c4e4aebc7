// Win32: the system's data protection (DPAPI) in machine scope, so that the
// service's account and the desktop user alike can read the value back.
#include "platform/data_protection.h"

#include <windows.h>

#include <wincrypt.h>

namespace zsr::platform {
namespace {

DATA_BLOB BlobOf(std::string_view bytes)
{
    DATA_BLOB blob {};
    blob.cbData = static_cast<DWORD>(bytes.size());
    blob.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
    return blob;
}

std::string TakeBlob(DATA_BLOB& blob)
{
    std::string bytes(reinterpret_cast<const char*>(blob.pbData), blob.cbData);
    SecureZeroMemory(blob.pbData, blob.cbData);
    LocalFree(blob.pbData);
    return bytes;
}

}  // namespace

std::optional<std::string> ProtectForMachine(std::string_view plain)
{
    DATA_BLOB in = BlobOf(plain);
    DATA_BLOB out {};
    if (!CryptProtectData(&in, L"", nullptr, nullptr, nullptr, CRYPTPROTECT_LOCAL_MACHINE | CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::nullopt;
    return TakeBlob(out);
}

std::optional<std::string> UnprotectForMachine(std::string_view protectedBytes)
{
    if (protectedBytes.empty())
        return std::nullopt;
    DATA_BLOB in = BlobOf(protectedBytes);
    DATA_BLOB out {};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::nullopt;
    return TakeBlob(out);
}

}  // namespace zsr::platform
