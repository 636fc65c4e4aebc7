// Page layout of printed plain text.
#include "tray/logwindow/PrintLayout.h"

#include <array>

namespace zsr::tray {
namespace {

// Character widths measured once per byte value.
class CharWidths {
public:
    // The fill with -1 marks a width as not measured yet; zero would not do, as it can be a real
    // width.
    explicit CharWidths(const TextMetrics& metrics) : m_metrics(metrics) { m_widths.fill(-1); }

    int Of(char c)
    {
        // char may be signed: a byte 0xE9 could be -23, and the cast makes it index 233.
        int& width = m_widths[static_cast<unsigned char>(c)];
        if (width < 0)
            width = m_metrics.TextWidth(std::string_view(&c, 1));
        return width;
    }

private:
    const TextMetrics& m_metrics;
    std::array<int, 256> m_widths {};
};

class PageWriter {
public:
    // One page exists from the start because EndRun writes to the last page without checking that
    // there is one.
    PageWriter(const TextMetrics& metrics, int pageWidth, int pageHeight)
        : m_widths(metrics), m_lineHeight(metrics.LineHeight()), m_tab(8 * metrics.AverageCharWidth()),
          m_pageWidth(pageWidth), m_pageHeight(pageHeight)
    {
        m_pages.emplace_back();
    }

    void Text(std::string_view text)
    {
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            // The CR of a CR LF is dropped and its LF breaks the line, so the pair counts once; a
            // lone CR breaks the line itself.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                continue;
            if (c == '\n' || c == '\r')
                NewLine();
            else if (c == '\f')
                NewPage();
            else if (c == '\t')
                Tab();
            else
                Character(c);
        }
    }

    // An empty line takes its place on the page too.
    void NewLine()
    {
        StartLine();
        EndRun();
        m_x = 0;
        m_y += m_lineHeight;
        m_lineStarted = false;
    }

    std::vector<PrintedPage> Pages()
    {
        EndRun();
        return std::move(m_pages);
    }

private:
    void NewPage()
    {
        // The open run belongs to the old page, so it is stored before the new one is added.
        EndRun();
        m_pages.emplace_back();
        m_x = 0;
        m_y = 0;
        m_lineStarted = false;
    }

    // A line begins: on a new page when it would not fit below the last one.
    void StartLine()
    {
        if (m_lineStarted)
            return;
        // The check waits until a line begins, so text that just fills a page leaves no blank page
        // behind. With height 100 and lines of 30, lines go to 0, 30 and 60; the next, at 90,
        // would end at 120 and moves on. The test for m_y > 0 lets a line taller than the page
        // stay at the top.
        if (m_y > 0 && m_y + m_lineHeight > m_pageHeight) {
            m_pages.emplace_back();
            m_y = 0;
        }
        m_lineStarted = true;
    }

    void Tab()
    {
        StartLine();
        EndRun();
        // Always moves on, even from a stop: with m_tab 80, x 50 goes to 80 and x 80 to 160. A
        // zero m_tab leaves x alone and avoids dividing by zero.
        const int stop = m_tab > 0 ? (m_x / m_tab + 1) * m_tab : m_x;
        if (stop > m_pageWidth) {
            NewLine();
            return;
        }
        m_x = stop;
    }

    void Character(char c)
    {
        StartLine();
        const int width = m_widths.Of(c);
        // A character wider than the page is still placed at the left edge, since m_x is 0 there.
        if (m_x > 0 && m_x + width > m_pageWidth) {
            NewLine();
            StartLine();
        }
        if (m_run.empty())
            m_runX = m_x;
        m_run += c;
        m_x += width;
    }

    void EndRun()
    {
        if (m_run.empty())
            return;
        // The position is the one noted at the run's first character. The clear is needed because
        // a moved-from string has no promised content.
        m_pages.back().push_back({m_runX, m_y, std::move(m_run)});
        m_run.clear();
    }

    CharWidths m_widths;
    const int m_lineHeight;
    const int m_tab;
    const int m_pageWidth;
    const int m_pageHeight;
    std::vector<PrintedPage> m_pages;
    int m_x = 0;
    int m_y = 0;
    bool m_lineStarted = false;
    std::string m_run;
    int m_runX = 0;
};

}  // namespace

std::vector<PrintedPage> LayOutPages(
    const std::vector<std::string>& lines, const TextMetrics& metrics, int pageWidth, int pageHeight)
{
    PageWriter writer(metrics, pageWidth, pageHeight);
    for (const std::string& line : lines) {
        writer.Text(line);
        writer.NewLine();
    }
    return writer.Pages();
}

}  // namespace zsr::tray
