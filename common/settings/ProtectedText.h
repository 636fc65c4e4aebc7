// The stored form of a proxy password: protected by the system in machine
// scope and written as "ZSRP1:" followed by Base64 of the protected bytes.
// A value without that mark is a plain password (a file edited by hand).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zsr {

// The text to store; empty stays empty. Nothing when the system refuses to
// protect (the password is then not written at all).
std::optional<std::string> ProtectPasswordText(std::string_view password);

// The password: a protected value turned back, a plain value as it stands.
// A protected value that does not open here (copied from another machine,
// changed by hand) yields an empty password, never the stored text.
std::string UnprotectPasswordText(std::string_view stored);

// Whether the value carries the protected form's mark.
bool IsProtectedPasswordText(std::string_view stored);

// As UnprotectPasswordText, but nothing for a protected value that does not
// open here, so a caller can tell it from an empty password.
std::optional<std::string> OpenPasswordText(std::string_view stored);

}  // namespace zsr
