// The Qt log window: the records of the file in three columns of the given
// widths, read on demand (a million records); Save through the Qt file
// dialog with its two filters, the default suffix and the remembered name,
// writing the exact bytes; a failing save told in a box with the window left
// open; Print through the shared page layout into a PDF file, read back with
// pdfinfo and pdftotext; a log that cannot be read.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QTableView>
#include <QTimer>

#include "tray/qt/LogWindow.h"
#include "tests/qt/QtTestSupport.h"
#include "tests/support/TempDir.h"

namespace zsr::tray::qt {
namespace {

using zsr::test::ReadFileBytes;
using zsr::test::TempDir;
using zsr::test::WhenModalOpens;
using zsr::test::WriteFileBytes;

constexpr char kLog[] = "[1.2.2026 10:00:00]Incearca>a.txt\r\n"
                        "[1.2.2026 10:00:01]Title >> with>b.txt\r\n"
                        "[1.2.2026 10:00:02]PHP Output>Stored\r\n";
// The export lines of kLog: "[time] title > description", CR LF.
constexpr char kExport[] = "[1.2.2026 10:00:00] Incearca > a.txt\r\n"
                           "[1.2.2026 10:00:01] Title > with > b.txt\r\n"
                           "[1.2.2026 10:00:02] PHP Output > Stored\r\n";

std::string CommandOutput(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, got);
        ::pclose(pipe);
    }
    return out;
}

// Saves through the dialog, typing `name`; returns what the dialog offered.
struct DialogSeen {
    QStringList filters;
    QString suffix;
    QString startName;
};

// The file name the dialog starts with; none when it offers only a folder.
QString StartName(const QFileDialog& dialog)
{
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || QFileInfo(files.constFirst()).isDir())
        return {};
    return QFileInfo(files.constFirst()).fileName();
}

// The log window of `path` with its presenter, as the tray opens it.
class OpenLog {
public:
    OpenLog(const std::string& caption, const std::string& path) : m_presenter(caption, path), m_window(m_presenter) {}
    LogWindow* operator->() { return &m_window; }
    LogWindow& operator*() { return m_window; }

private:
    LogWindowPresenter m_presenter;
    LogWindow m_window;
};

DialogSeen SaveAs(LogWindow& window, const QString& name)
{
    DialogSeen seen;
    WhenModalOpens([&] { window.SaveAction()->trigger(); }, [&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_TRUE(dialog);
        seen = {dialog->nameFilters(), dialog->defaultSuffix(),
            StartName(*dialog)};
        zsr::test::TypeFileNameAndAccept(*dialog, name);
    });
    return seen;
}

TEST(LogWindow, ShowsTheRecordsInThreeColumns)
{
    zsr::test::TestApplication();
    TempDir folder;
    WriteFileBytes(folder.File("Upload.log"), kLog);
    OpenLog window("Log upload", folder.File("Upload.log"));
    EXPECT_EQ(window->windowTitle(), "Log upload");
    EXPECT_EQ(window->size(), QSize(421, 375));
    EXPECT_EQ(window->minimumSize(), QSize(300, 300));
    const QAbstractItemModel* rows = window->List()->model();
    ASSERT_EQ(rows->rowCount(), 3);
    const int widths[] = {115, 120, 150};
    const char* headers[] = {"Time", "Title", "Description"};
    for (int column = 0; column < 3; ++column) {
        EXPECT_EQ(rows->headerData(column, Qt::Horizontal).toString(), headers[column]);
        EXPECT_EQ(window->List()->columnWidth(column), widths[column]);
    }
    EXPECT_EQ(rows->index(1, 0).data().toString(), "1.2.2026 10:00:01");
    EXPECT_EQ(rows->index(1, 1).data().toString(), "Title > with");
    EXPECT_EQ(rows->index(1, 2).data().toString(), "b.txt");
    EXPECT_EQ(window->SaveAction()->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_EQ(window->PrintAction()->shortcut(), QKeySequence("Ctrl+P"));
}

TEST(LogWindow, AMillionRecordsAreListedWithoutReadingEachRow)
{
    zsr::test::TestApplication();
    TempDir folder;
    std::string log;
    for (int i = 0; i < 1'000'000; ++i)
        log += "[1.2.2026 10:00:00]Succes>f" + std::to_string(i) + "\r\n";
    WriteFileBytes(folder.File("Download.log"), log);
    OpenLog window("Log download", folder.File("Download.log"));
    window->show();
    window->List()->scrollToBottom();
    ASSERT_EQ(window->List()->model()->rowCount(), 1'000'000);
    EXPECT_EQ(window->List()->model()->index(999'999, 2).data().toString(), "f999999");
}

TEST(LogWindow, SaveWritesTheExportLinesAndRemembersTheName)
{
    zsr::test::TestApplication();
    TempDir folder;
    WriteFileBytes(folder.File("Upload.log"), kLog);
    OpenLog window("Log upload", folder.File("Upload.log"));
    window->show();

    const DialogSeen first = SaveAs(*window, QString::fromStdString(folder.File("export")));
    EXPECT_EQ(first.filters, (QStringList {"CSV File (*.csv)", "Binary File (*.dat)"}));
    EXPECT_EQ(first.suffix, "csv");
    EXPECT_TRUE(first.startName.isEmpty());
    EXPECT_EQ(ReadFileBytes(folder.File("export.csv")), kExport);

    WriteFileBytes(folder.File("export.csv"), "older content that is replaced without asking");
    const DialogSeen second = SaveAs(*window, QString::fromStdString(folder.File("export.csv")));
    EXPECT_EQ(second.startName, "export.csv");
    EXPECT_EQ(ReadFileBytes(folder.File("export.csv")), kExport);
}

TEST(LogWindow, AnEmptyLogSavesAnEmptyFile)
{
    zsr::test::TestApplication();
    TempDir folder;
    OpenLog window("Log upload", folder.File("Upload.log"));
    window->show();
    SaveAs(*window, QString::fromStdString(folder.File("empty.dat")));
    ASSERT_TRUE(std::filesystem::exists(folder.File("empty.dat")));
    EXPECT_EQ(ReadFileBytes(folder.File("empty.dat")), "");
}

TEST(LogWindow, AFailingSaveIsToldAndTheWindowStaysOpen)
{
    zsr::test::TestApplication();
    TempDir folder;
    WriteFileBytes(folder.File("Upload.log"), kLog);
    OpenLog window("Log upload", folder.File("Upload.log"));
    window->show();
    // The dialog opens first; the error box after it has closed.
    std::optional<zsr::test::SeenBox> box;
    bool named = false;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && !named) {
            named = true;
            zsr::test::TypeFileNameAndAccept(*dialog, QString::fromStdString(folder.File("missing/taken.csv")));
        } else if (auto* message = qobject_cast<QMessageBox*>(modal); message && !box) {
            box = zsr::test::SeenBox {message->windowTitle(), message->text(), message->icon(), true};
            message->done(QMessageBox::Ok);
        }
    });
    watch.start();
    window->SaveAction()->trigger();
    watch.stop();
    ASSERT_TRUE(box);
    // The dialog gives the folder as the file system names it (links resolved).
    const std::string text = box->text.toStdString();
    EXPECT_EQ(text.rfind("Cannot create file \"", 0), 0u) << text;
    EXPECT_NE(text.find("/missing/taken.csv\". "), std::string::npos) << text;
    EXPECT_EQ(box->icon, QMessageBox::Critical);
    EXPECT_TRUE(window->isVisible());
}

TEST(LogWindow, PrintGoesThroughThePageLayout)
{
    zsr::test::TestApplication();
    TempDir folder;
    // A record whose description runs far wider than a page, one with a form
    // feed (a new page) and one with a tab.
    const std::string wide(600, 'w');
    WriteFileBytes(folder.File("Upload.log"),
        "[1.2.2026 10:00:01]First>" + wide + "END\r\n[1.2.2026 10:00:02]Second>before\fafter\r\n"
        "[1.2.2026 10:00:03]Third>a\tb\r\n");
    OpenLog window("Log upload", folder.File("Upload.log"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(folder.File("log.pdf")));
    printer.setPageSize(QPageSize(QPageSize::A5));
    window->PrintTo(printer);

    const std::string info = CommandOutput("pdfinfo '" + folder.File("log.pdf") + "'");
    EXPECT_NE(info.find("Pages:           2\n"), std::string::npos) << info;
    const std::string text = CommandOutput("pdftotext -layout '" + folder.File("log.pdf") + "' -");
    const size_t pageBreak = text.find('\f');
    ASSERT_NE(pageBreak, std::string::npos) << text;
    const std::string first = text.substr(0, pageBreak);
    const std::string second = text.substr(pageBreak + 1);
    // The wide line is broken into several printed lines that hold every character.
    size_t wLines = 0;
    size_t ws = 0;
    size_t at = 0;
    while (at < first.size()) {
        size_t end = first.find('\n', at);
        end = end == std::string::npos ? first.size() : end;
        const std::string line = first.substr(at, end - at);
        const size_t count = std::count(line.begin(), line.end(), 'w');
        wLines += count > 0;
        ws += count;
        at = end + 1;
    }
    EXPECT_GT(wLines, 1u) << first;
    EXPECT_EQ(ws, wide.size()) << first;
    EXPECT_NE(first.find("END"), std::string::npos);
    EXPECT_NE(first.find("[1.2.2026 10:00:02] Second > before"), std::string::npos) << first;
    EXPECT_EQ(first.find("after"), std::string::npos) << "the form feed starts a new page";
    EXPECT_NE(second.find("after"), std::string::npos) << second;
    EXPECT_NE(second.find("[1.2.2026 10:00:03] Third > a"), std::string::npos) << second;
}

TEST(LogWindow, ALogThatCannotBeReadShowsWhyInsteadOfRows)
{
    zsr::test::TestApplication();
    TempDir folder;
    std::filesystem::create_directory(folder.File("Upload.log"));
    OpenLog window("Log upload", folder.File("Upload.log"));
    EXPECT_TRUE(window->Unreadable()->isVisibleTo(&*window));
    EXPECT_FALSE(window->List()->isVisibleTo(&*window));
    const std::string text = window->Unreadable()->text().toStdString();
    EXPECT_EQ(text.rfind("This log cannot be shown.\n\nCannot open file \"" + folder.File("Upload.log") + "\". ", 0), 0u)
        << text;
    EXPECT_EQ(window->List()->model()->rowCount(), 0);
    EXPECT_FALSE(window->SaveAction()->isEnabled());
    EXPECT_FALSE(window->PrintAction()->isEnabled());
}

}  // namespace
}  // namespace zsr::tray::qt
