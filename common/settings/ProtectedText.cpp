// Protected proxy passwords in Options.ini.
#include "common/settings/ProtectedText.h"

#include "common/text/Base64.h"
#include "platform/data_protection.h"

namespace zsr {
namespace {

// Turns a plain password into marked text for the file and back again. Protecting seals, encodes
// and prefixes; OpenPasswordText undoes these steps in reverse and lets an unmarked value through
// as it stands. The mark alone tells the two forms apart, so values already stored depend on its
// spelling.
constexpr std::string_view kProtectedMark = "ZSRP1:";

}  // namespace

std::optional<std::string> ProtectPasswordText(std::string_view password)
{
    // An empty result means "no password"; nothing at all means that sealing failed.
    if (password.empty())
        return std::string();
    const auto sealed = platform::ProtectForMachine(password);
    if (!sealed)
        return std::nullopt;
    return std::string(kProtectedMark) + EncodeBase64(*sealed);
}

bool IsProtectedPasswordText(std::string_view stored) { return stored.substr(0, kProtectedMark.size()) == kProtectedMark; }

std::optional<std::string> OpenPasswordText(std::string_view stored)
{
    if (!IsProtectedPasswordText(stored))
        return std::string(stored);
    const auto sealed = DecodeBase64(stored.substr(kProtectedMark.size()));
    if (!sealed)
        return std::nullopt;
    return platform::UnprotectForMachine(*sealed);
}

std::string UnprotectPasswordText(std::string_view stored) { return OpenPasswordText(stored).value_or(std::string()); }

}  // namespace zsr
