// GDI measuring, drawing and the print job.
#include "tray/win32/GdiPrinting.h"

#include <winspool.h>

#include "base/Error.h"
#include "platform/win32/system_error_text.h"

namespace zsr::tray::win32 {
namespace {

// The default printer's name; empty when none is selected.
std::string DefaultPrinterName()
{
    // This call has no buffer and only reports the size needed, terminator included; the size
    // stays 0 when there is no default printer.
    DWORD size = 0;
    GetDefaultPrinterA(nullptr, &size);
    if (size == 0)
        return {};
    std::string name(size, '\0');
    if (!GetDefaultPrinterA(name.data(), &size))
        return {};
    // Cuts the terminator that the size counts: a name of six letters needs 7 bytes and ends as 6
    // characters.
    name.resize(name.find('\0'));
    return name;
}

// A printer's device context with the print font selected for its life.
class GdiPrinter final : public LogPrinter {
public:
    // Takes over `dc`. Members are initialised in the order of their declaration, and m_metrics
    // has to come last: it reads the font that m_oldFont's initialiser has just selected.
    explicit GdiPrinter(HDC dc)
        : m_dc(dc), m_font(CreatePrintFont(dc)), m_oldFont(SelectObject(dc, m_font)), m_metrics(dc)
    {
    }
    ~GdiPrinter() override
    {
        // A font must not be deleted while it is selected, so the old one goes back in first.
        SelectObject(m_dc, m_oldFont);
        DeleteObject(m_font);
        DeleteDC(m_dc);
    }
    GdiPrinter(const GdiPrinter&) = delete;
    GdiPrinter& operator=(const GdiPrinter&) = delete;

    const TextMetrics& Metrics() const override { return m_metrics; }
    int PageWidth() const override { return GetDeviceCaps(m_dc, HORZRES); }
    int PageHeight() const override { return GetDeviceCaps(m_dc, VERTRES); }

    void Print(const std::string& documentName, const std::vector<PrintedPage>& pages) override
    {
        DOCINFOA document {sizeof document, documentName.c_str(), nullptr, nullptr, 0};
        if (StartDocA(m_dc, &document) <= 0)
            throw Error(platform::SystemErrorText(GetLastError()));
        for (const PrintedPage& page : pages) {
            if (StartPage(m_dc) <= 0) {
                // Read before AbortDoc, which may set another error. The abort drops the job that
                // StartDoc opened.
                const DWORD error = GetLastError();
                AbortDoc(m_dc);
                throw Error(platform::SystemErrorText(error));
            }
            DrawPage(m_dc, page);
            EndPage(m_dc);
        }
        EndDoc(m_dc);
    }

private:
    HDC m_dc;
    HFONT m_font;
    HGDIOBJ m_oldFont;
    GdiTextMetrics m_metrics;
};

}  // namespace

// Line height and average width are fixed here, while TextWidth uses the font selected at the time
// of the call; selecting another font later would put them out of step. The context is not owned.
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
    // A negative height asks for the character height without internal leading: 8 points at 600
    // dpi are 8 * 600 / 72, rounded to 67. The caller deletes the font.
    return CreateFontA(-MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
        DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
        "MS Sans Serif");
}

void DrawPage(HDC dc, const PrintedPage& page)
{
    // Keeps a run from painting a background box over its neighbours.
    SetBkMode(dc, TRANSPARENT);
    for (const PrintedRun& run : page)
        TextOutA(dc, run.X, run.Y, run.Text.data(), static_cast<int>(run.Text.size()));
}

std::unique_ptr<LogPrinter> DefaultGdiPrinter()
{
    const std::string printer = DefaultPrinterName();
    if (printer.empty())
        return nullptr;
    HDC dc = CreateDCA("WINSPOOL", printer.c_str(), nullptr, nullptr);
    if (!dc)
        throw Error("Printer selected is not valid");
    return std::make_unique<GdiPrinter>(dc);
}

}  // namespace zsr::tray::win32
