// The logo pictures of the two "Options" pages, drawn rather than loaded: a
// framed panel with the product name and an arrow for the page's direction.
#pragma once

#include <windows.h>

namespace zsr::config::win32 {

enum class LogoArrow { Up, Down };

void DrawLogo(HDC dc, const RECT& area, LogoArrow arrow);

}  // namespace zsr::config::win32
