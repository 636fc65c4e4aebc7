// The presenter's names of the window's controls as texts ("EditPhpUpload",
// "btnApply", "lblInfo"): the Qt window names its widgets by them, so tests
// and the screenshot renderer find each widget as the presenter knows it.
#pragma once

#include <string_view>

#include "config/MainFormView.h"

namespace zsr::config {

std::string_view NameOf(Field field);
std::string_view NameOf(Action action);
std::string_view NameOf(Label label);

}  // namespace zsr::config
