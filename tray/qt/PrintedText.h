// Plain text on a Qt printer: the log window's font measured for the
// printer's resolution, the shared page layout, and QPainter drawing the runs.
#pragma once

#include <string>
#include <vector>

class QPrinter;

namespace zsr::tray::qt {

// Throws zsr::Error with the message for the user when the printer cannot
// begin the document.
void PrintLines(QPrinter& printer, const std::vector<std::string>& lines);

}  // namespace zsr::tray::qt
