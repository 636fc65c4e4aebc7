// The file list is read as Unicode (UTF-8 here); names and sizes are used as
// 8-bit text in the system code page. The one place that conversion happens
// for the download cycle.
#pragma once

#include <string>

namespace zsr {

std::string ListTextToSystem(const std::string& utf8);

}  // namespace zsr
