// GDI measuring, drawing and the print job.
#include "tray/win32/GdiPrinting.h"

#include <winspool.h>

#include "base/Error.h"
#include "platform/system_error_text.h"

namespace zsr::tray::win32 {
namespace {

// Selects an object for the life of the scope.
class Selected {
public:
    Selected(HDC dc, HGDIOBJ object) : m_dc(dc), m_old(SelectObject(dc, object)) {}
    ~Selected() { SelectObject(m_dc, m_old); }

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

std::string DefaultPrinterName()
{
    DWORD size = 0;
    GetDefaultPrinterA(nullptr, &size);
    if (size == 0)
        throw Error("There is no default printer currently selected");
    std::string name(size, '\0');
    if (!GetDefaultPrinterA(name.data(), &size))
        throw Error("There is no default printer currently selected");
    name.resize(name.find('\0'));
    return name;
}

}  // namespace

GdiTextMetrics::GdiTextMetrics(HDC dc) : m_dc(dc)
{
    TEXTMETRICA metrics {};
    GetTextMetricsA(dc, &metrics);
    m_lineHeight = metrics.tmHeight;
    m_averageWidth = metrics.tmAveCharWidth;
}

int GdiTextMetrics::TextWidth(std::string_view text) const
{
    SIZE size {};
    GetTextExtentPoint32A(m_dc, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

HFONT CreatePrintFont(HDC dc)
{
    return CreateFontA(-MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
        DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
        "MS Sans Serif");
}

std::vector<PrintedPage> LayOutForDevice(HDC dc, const std::vector<std::string>& lines)
{
    const GdiTextMetrics metrics(dc);
    return LayOutPages(lines, metrics, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES));
}

void DrawPage(HDC dc, const PrintedPage& page)
{
    SetBkMode(dc, TRANSPARENT);
    for (const PrintedRun& run : page)
        TextOutA(dc, run.X, run.Y, run.Text.data(), static_cast<int>(run.Text.size()));
}

void PrintLines(const std::string& documentName, const std::vector<std::string>& lines)
{
    const std::string printer = DefaultPrinterName();
    HDC dc = CreateDCA("WINSPOOL", printer.c_str(), nullptr, nullptr);
    if (!dc)
        throw Error("Printer selected is not valid");
    HFONT font = CreatePrintFont(dc);
    bool failed = false;
    DWORD error = 0;
    {
        const Selected selected(dc, font);
        DOCINFOA document {sizeof document, documentName.c_str(), nullptr, nullptr, 0};
        if (StartDocA(dc, &document) <= 0) {
            error = GetLastError();
            failed = true;
        } else {
            for (const PrintedPage& page : LayOutForDevice(dc, lines)) {
                if (StartPage(dc) <= 0) {
                    error = GetLastError();
                    failed = true;
                    break;
                }
                DrawPage(dc, page);
                EndPage(dc);
            }
            if (failed)
                AbortDoc(dc);
            else
                EndDoc(dc);
        }
    }
    DeleteObject(font);
    DeleteDC(dc);
    if (failed)
        throw Error(platform::SystemErrorText(error));
}

}  // namespace zsr::tray::win32
