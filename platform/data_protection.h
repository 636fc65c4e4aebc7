// Data protection in machine scope: secrets that every account of this machine
// can read back, and no other machine. Used for the proxy passwords of Options.ini.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zsr::platform {

// The protected form of `plain` as bytes, or nothing when the system refuses.
std::optional<std::string> ProtectForMachine(std::string_view plain);

// The plain form back, or nothing when the bytes were not protected on this
// machine or were changed since.
std::optional<std::string> UnprotectForMachine(std::string_view protectedBytes);

}  // namespace zsr::platform
