// Lays out the Qt configuration window's client area as the Windows window
// is laid out: 454 x 273 pixels with the service status group, the two top
// pages with their inner tabs at the bottom, and the button row.
#pragma once

#include "config/qt/WindowControls.h"

class QWidget;

namespace zsr::config::qt {

// Makes the controls inside `client` and notes them in `controls`; the
// actions of the menu are not among them.
void LayOutClientArea(QWidget* client, WindowControls& controls);

}  // namespace zsr::config::qt
