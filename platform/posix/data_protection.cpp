// POSIX: machine-scope protection with libsodium. The key is derived from the
// machine's identity (/etc/machine-id) and never stored; XChaCha20-Poly1305
// with a random nonce, so a value copied to another machine or changed in any
// byte does not open.
#include "platform/data_protection.h"

#include <sodium.h>

#include <array>
#include <fstream>
#include <sstream>

namespace zsr::platform {
namespace {

// Fixed and ours: a different purpose or version gets a different key.
constexpr std::string_view kKeyContext = "ZOFA Sentrel proxy password key v1";
// Bound to every sealed value, so a value made for another purpose never opens.
constexpr std::string_view kAssociatedData = "ZSRP1";

using Key = std::array<unsigned char, crypto_aead_xchacha20poly1305_ietf_KEYBYTES>;

std::string MachineIdentity()
{
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string id = text.str();
        while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' '))
            id.pop_back();
        if (!id.empty())
            return id;
    }
    return {};
}

std::optional<Key> MachineKey()
{
    if (sodium_init() < 0)
        return std::nullopt;
    const std::string identity = MachineIdentity();
    if (identity.empty())
        return std::nullopt;
    Key key {};
    crypto_generichash(key.data(), key.size(), reinterpret_cast<const unsigned char*>(identity.data()), identity.size(),
        reinterpret_cast<const unsigned char*>(kKeyContext.data()), kKeyContext.size());
    return key;
}

const unsigned char* Bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

}  // namespace

std::optional<std::string> ProtectForMachine(std::string_view plain)
{
    std::optional<Key> key = MachineKey();
    if (!key)
        return std::nullopt;
    constexpr size_t kNonce = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    std::string sealed(kNonce + plain.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES, '\0');
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(out, kNonce);
    unsigned long long length = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(out + kNonce, &length, Bytes(plain), plain.size(), Bytes(kAssociatedData),
        kAssociatedData.size(), nullptr, out, key->data());
    sodium_memzero(key->data(), key->size());
    sealed.resize(kNonce + static_cast<size_t>(length));
    return sealed;
}

std::optional<std::string> UnprotectForMachine(std::string_view protectedBytes)
{
    constexpr size_t kNonce = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    if (protectedBytes.size() < kNonce + crypto_aead_xchacha20poly1305_ietf_ABYTES)
        return std::nullopt;
    std::optional<Key> key = MachineKey();
    if (!key)
        return std::nullopt;
    std::string plain(protectedBytes.size() - kNonce - crypto_aead_xchacha20poly1305_ietf_ABYTES, '\0');
    unsigned long long length = 0;
    const int opened = crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(plain.data()), &length,
        nullptr, Bytes(protectedBytes) + kNonce, protectedBytes.size() - kNonce, Bytes(kAssociatedData), kAssociatedData.size(),
        Bytes(protectedBytes), key->data());
    sodium_memzero(key->data(), key->size());
    if (opened != 0)
        return std::nullopt;
    plain.resize(static_cast<size_t>(length));
    return plain;
}

}  // namespace zsr::platform
