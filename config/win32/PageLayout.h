// Lays out the configuration window in its 454 x 273 client area: the
// service status group, the page control with each side's inner tabs and
// pages, and the button row.
#pragma once

#include "config/win32/ControlMaker.h"
#include "config/win32/WindowControls.h"

namespace zsr::config::win32 {

// Makes every control of `controls.window` and notes their handles. The
// pages are left hidden for the view to show.
void LayOutWindow(const ControlMaker& maker, WindowControls& controls);

}  // namespace zsr::config::win32
