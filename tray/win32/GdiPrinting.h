// Printing the log window's pages through GDI: the layout is the presenter's
// (PrintLayout); GDI only measures the font and draws the runs.
#pragma once

#include <windows.h>

#include <memory>

#include "tray/logwindow/LogWindowView.h"

namespace zsr::tray::win32 {

// TextMetrics of the font selected into a device context.
class GdiTextMetrics final : public TextMetrics {
public:
    explicit GdiTextMetrics(HDC dc);
    int TextWidth(std::string_view text) const override;
    int LineHeight() const override { return m_lineHeight; }
    int AverageCharWidth() const override { return m_averageWidth; }

private:
    HDC m_dc;
    int m_lineHeight;
    int m_averageWidth;
};

// "MS Sans Serif" at 8 points for the device's resolution.
HFONT CreatePrintFont(HDC dc);

// Draws one page's runs (the print font must be selected).
void DrawPage(HDC dc, const PrintedPage& page);

// The default printer with the print font selected, its printable area as
// the page; none when no default printer is selected. Throws
// zsr::Error("Printer selected is not valid") when it cannot be opened.
std::unique_ptr<LogPrinter> DefaultGdiPrinter();

}  // namespace zsr::tray::win32
