// Protected proxy passwords in Options.ini.
#include "common/settings/ProtectedText.h"

#include "common/text/Base64.h"
#include "platform/data_protection.h"

namespace zsr {
namespace {

constexpr std::string_view kProtectedMark = "ZSRP1:";

}  // namespace

std::optional<std::string> ProtectPasswordText(std::string_view password)
{
    if (password.empty())
        return std::string();
    const auto sealed = platform::ProtectForMachine(password);
    if (!sealed)
        return std::nullopt;
    return std::string(kProtectedMark) + EncodeBase64(*sealed);
}

std::string UnprotectPasswordText(std::string_view stored)
{
    if (stored.substr(0, kProtectedMark.size()) != kProtectedMark)
        return std::string(stored);
    const auto sealed = DecodeBase64(stored.substr(kProtectedMark.size()));
    if (!sealed)
        return {};
    return platform::UnprotectForMachine(*sealed).value_or(std::string());
}

}  // namespace zsr
