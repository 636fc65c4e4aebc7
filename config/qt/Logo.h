// The window's pictures, drawn in code: the logo of the two "Options" pages
// and the window icon.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace zsr::config::qt {

QPixmap LogoPixmap(QSize size);
QIcon LogoIcon();

}  // namespace zsr::config::qt
