// Printing the log window's export lines through GDI: the layout is the
// toolkit-free PrintLayout's; GDI only measures the font and draws the runs.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tray/logwindow/PrintLayout.h"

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

// The pages of `lines` on the device's printable area with the print font.
std::vector<PrintedPage> LayOutForDevice(HDC dc, const std::vector<std::string>& lines);

// Draws one page's runs (the print font must be selected).
void DrawPage(HDC dc, const PrintedPage& page);

// Prints the lines as one document on the default printer. Throws zsr::Error
// with the message the user reads, "There is no default printer currently
// selected" included.
void PrintLines(const std::string& documentName, const std::vector<std::string>& lines);

}  // namespace zsr::tray::win32
