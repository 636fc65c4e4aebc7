// A message box with a caption and one "OK" button, for what the service
// program tells the user after /install and /uninstall. Where no desktop is
// present the text goes to the terminal instead.
#pragma once

#include <string>

namespace zsr::platform {

enum class MessageBoxKind { Error, Information };

// Returns when the user has closed the box.
void ShowMessageBox(const std::string& caption, const std::string& text, MessageBoxKind kind);

}  // namespace zsr::platform
