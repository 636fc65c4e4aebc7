// The log window's printed pages: the export lines as plain text from the
// left edge, laid out here and only measured and drawn by the toolkit (GDI,
// QPainter) through TextMetrics.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zsr::tray {

// What the layout needs to know of the printer's font, in device units.
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    virtual int TextWidth(std::string_view text) const = 0;
    virtual int LineHeight() const = 0;
    virtual int AverageCharWidth() const = 0;
};

struct PrintedRun {
    int X = 0;
    int Y = 0;
    std::string Text;

    friend bool operator==(const PrintedRun&, const PrintedRun&) = default;
};

using PrintedPage = std::vector<PrintedRun>;

// Lays the lines out on pages of `pageWidth` by `pageHeight`: each line
// begins at the left edge; a line too wide continues on the next printed
// line, broken after the last character that fits; LF (or CR LF) starts a new
// printed line, FF a new page, a tab moves to the next multiple of 8 average
// character widths; a new page begins when the next line would not fit.
// A document always has at least one page.
std::vector<PrintedPage> LayOutPages(
    const std::vector<std::string>& lines, const TextMetrics& metrics, int pageWidth, int pageHeight);

}  // namespace zsr::tray
