// Measuring through QFontMetrics on the printer, drawing through QPainter.
#include "tray/qt/PrintedText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include "base/Error.h"
#include "tray/logwindow/PrintLayout.h"

namespace zsr::tray::qt {
namespace {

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

}  // namespace

void PrintLines(QPrinter& printer, const std::vector<std::string>& lines)
{
    QPainter painter;
    if (!painter.begin(&printer))
        throw Error("Printing failed: the printer could not begin the document");
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    painter.setFont(font);
    const QFontMetrics fontMetrics(painter.font(), &printer);
    const PrinterMetrics metrics(fontMetrics);
    // The painter's origin is the printable area's top left corner.
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    const std::vector<PrintedPage> pages = LayOutPages(lines, metrics, area.width(), area.height());
    for (size_t page = 0; page < pages.size(); ++page) {
        if (page > 0)
            printer.newPage();
        for (const PrintedRun& run : pages[page])
            painter.drawText(run.X, run.Y + fontMetrics.ascent(), QString::fromLocal8Bit(run.Text));
    }
    painter.end();
}

}  // namespace zsr::tray::qt
