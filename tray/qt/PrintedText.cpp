// Measuring through QFontMetrics on the printer, drawing through QPainter.
#include "tray/qt/PrintedText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "base/Error.h"

namespace zsr::tray::qt {
namespace {

// Measures and draws the log's pages on a Qt printer. Both factory functions build a QtPrinter,
// whose metrics come from the print font at the printer's resolution, so text sizes and the page
// size are in the same device pixels. Pages laid out with these numbers go to Print, which draws
// each run at its place in the same font. Text is converted from the local 8-bit encoding in the
// same way for measuring and for drawing.
QFont PrintFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    return font;
}

class PrinterMetrics final : public TextMetrics {
public:
    explicit PrinterMetrics(const QFontMetrics& metrics) : m_metrics(metrics) {}
    int TextWidth(std::string_view text) const override
    {
        return m_metrics.horizontalAdvance(QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())));
    }
    int LineHeight() const override { return m_metrics.height(); }
    int AverageCharWidth() const override { return m_metrics.averageCharWidth(); }

private:
    QFontMetrics m_metrics;
};

class QtPrinter final : public LogPrinter {
public:
    // `owned` is empty when the caller keeps the printer; otherwise it holds the very object that
    // `printer` refers to, so the reference lasts as long as this object.
    QtPrinter(QPrinter& printer, std::unique_ptr<QPrinter> owned = {})
        : m_owned(std::move(owned)), m_printer(printer), m_fontMetrics(PrintFont(), &printer),
          m_metrics(m_fontMetrics),
          // The painter's origin is the printable area's top left corner.
          m_area(printer.pageLayout().paintRectPixels(printer.resolution()))
    {
    }

    const TextMetrics& Metrics() const override { return m_metrics; }
    int PageWidth() const override { return m_area.width(); }
    int PageHeight() const override { return m_area.height(); }

    void Print(const std::string& documentName, const std::vector<PrintedPage>& pages) override
    {
        m_printer.setDocName(QString::fromLocal8Bit(documentName));
        QPainter painter;
        if (!painter.begin(&m_printer))
            throw Error("Printing failed: the printer could not begin the document");
        painter.setFont(PrintFont());
        // The painter begins on the first page, so a new page is asked for only from the second
        // on.
        for (size_t page = 0; page < pages.size(); ++page) {
            if (page > 0)
                m_printer.newPage();
            // A run's Y is the top of its line, while drawText wants the baseline: Y 100 with an
            // ascent of 30 draws at 130.
            for (const PrintedRun& run : pages[page])
                painter.drawText(run.X, run.Y + m_fontMetrics.ascent(), QString::fromLocal8Bit(run.Text));
        }
        painter.end();
    }

private:
    std::unique_ptr<QPrinter> m_owned;
    QPrinter& m_printer;
    QFontMetrics m_fontMetrics;
    PrinterMetrics m_metrics;
    QRect m_area;
};

}  // namespace

std::unique_ptr<LogPrinter> DefaultQtPrinter()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    QPrinter& target = *printer;
    return std::make_unique<QtPrinter>(target, std::move(printer));
}

std::unique_ptr<LogPrinter> PrinterFor(QPrinter& printer) { return std::make_unique<QtPrinter>(printer); }

}  // namespace zsr::tray::qt
