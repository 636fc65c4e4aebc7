// The log window's pages on a Qt printer: the window's font measured for the
// printer's resolution, its printable area as the page, and QPainter drawing
// the runs that the presenter laid out.
#pragma once

#include <memory>

#include "tray/logwindow/LogWindowView.h"

class QPrinter;

namespace zsr::tray::qt {

// The default printer at high resolution; none when no default printer is
// selected.
std::unique_ptr<LogPrinter> DefaultQtPrinter();

// `printer` (which outlives what is returned) ready for the log's document.
// Printing throws zsr::Error with the message for the user when the printer
// cannot begin the document.
std::unique_ptr<LogPrinter> PrinterFor(QPrinter& printer);

}  // namespace zsr::tray::qt
