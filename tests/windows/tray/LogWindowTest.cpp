// The log window in this process, driven from the test's thread: its rows
// are the file's records, a log that cannot be read shows why in their place,
// Save writes the export lines, a failing save shows its message, and the
// printed layout holds on a metafile.
#include "tray/win32/LogWindow.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "tray/win32/GdiPrinting.h"
#include "service/logs/LogFile.h"
#include "service/logs/LogFileReader.h"
#include "tray/logwindow/LogWindowModel.h"
#include "service/logs/LogRecord.h"
#include "tests/support/TempDir.h"

namespace zsr::tray::win32 {
namespace {

// Polls until the condition holds: 200 tries with 50 ms between them wait about ten seconds at
// most. The condition runs many times and may set variables of the caller, as the window searches
// below do with their handles.
template <typename Condition>
bool Eventually(Condition condition, int tries = 200)
{
    for (int i = 0; i < tries; ++i) {
        if (condition())
            return true;
        Sleep(50);
    }
    // One more look after the last sleep, so that a change during it still counts.
    return condition();
}

// ShowLogWindow on a thread of its own, as the companion's menu command runs it.
class OpenLogWindow {
public:
    // Returns once the window is visible and its list exists. The list itself need not be visible,
    // since a log that cannot be read hides it. A wait that runs out is not reported here, so each
    // test asserts the handle it needs.
    OpenLogWindow(const std::string& caption, const std::string& path)
    {
        // The thread starts in the body, when m_opened, declared after m_thread, already exists
        // for the callback to store into. Caption and path are copied because the thread outlives
        // the constructor's arguments.
        m_thread = std::thread([this, caption, path] {
            LogWindowPresenter presenter(caption, path);
            ShowLogWindow(GetModuleHandleA(nullptr), presenter, [this](HWND window) { m_opened = window; });
        });
        Eventually([&] {
            // The search goes by class and caption over the whole desktop, so two open windows
            // with one caption could not be told apart.
            m_window = FindWindowA(kLogWindowClass, caption.c_str());
            m_list = m_window ? FindWindowExA(m_window, nullptr, WC_LISTVIEWA, nullptr) : nullptr;
            return m_list != nullptr && IsWindowVisible(m_window);
        });
    }
    // Closing and joining here means that the window is gone when the object is, so the next one
    // may use the same caption. A std::thread destroyed without the join would end the process.
    ~OpenLogWindow()
    {
        if (m_window)
            PostMessageA(m_window, WM_CLOSE, 0, 0);
        m_thread.join();
    }
    HWND Window() const { return m_window; }
    HWND List() const { return m_list; }
    // The window the caller was told of.
    HWND Opened() const { return m_opened; }

    // The row goes in the message and only the column in the item. The list fills a buffer on this
    // thread's stack, which works because the window belongs to the same process.
    std::string Cell(int row, int column) const
    {
        char text[4096] {};
        LVITEMA item {};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(m_list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
        return text;
    }

private:
    std::thread m_thread;
    // Atomic because the window's thread stores it while the test's thread may read it.
    std::atomic<HWND> m_opened {nullptr};
    HWND m_window = nullptr;
    HWND m_list = nullptr;
};

TEST(LogWindow, RowsEqualTheFilesRecords)
{
    test::TempDir folder;
    const std::string path = folder.File("Upload.log");
    test::WriteFileBytes(path,
        RecordsText({{"1/2/2024 1:00:00 AM", "Incearca", "a.txt"}, {"1/2/2024 1:00:01 AM", "PHP Output", "OK\r\nline two"},
            {"1/2/2024", "x>y", "z"}}));
    // The expected rows come from parsing the same file, so the test compares the window with the
    // reader and not with a second copy of the texts. The second record has a line break in its
    // description, the third a date alone and ">" in its title.
    const std::vector<LogEntry> records = ParseLogText(test::ReadFileBytes(path));
    OpenLogWindow window("Log upload", path);
    ASSERT_NE(window.List(), nullptr);
    EXPECT_EQ(window.Opened(), window.Window());
    ASSERT_EQ(SendMessageA(window.List(), LVM_GETITEMCOUNT, 0, 0), static_cast<LRESULT>(records.size()));
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(window.Cell(static_cast<int>(i), 0), records[i].Time);
        EXPECT_EQ(window.Cell(static_cast<int>(i), 1), records[i].Title);
        EXPECT_EQ(window.Cell(static_cast<int>(i), 2), records[i].Description);
    }
    RECT outer {};
    GetWindowRect(window.Window(), &outer);
    EXPECT_EQ(outer.right - outer.left, 421);
    EXPECT_EQ(outer.bottom - outer.top, 375);
    const DWORD styles = static_cast<DWORD>(SendMessageA(window.List(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    EXPECT_TRUE(styles & LVS_EX_GRIDLINES);
    EXPECT_TRUE(styles & LVS_EX_FULLROWSELECT);
    // With owner data the list keeps no rows and asks for the text of a cell when it needs it; the
    // test with a million records relies on this.
    EXPECT_TRUE(GetWindowLongA(window.List(), GWL_STYLE) & LVS_OWNERDATA);
}

TEST(LogWindow, OpensOnAMillionRecords)
{
    test::TempDir folder;
    const std::string path = folder.File("Download.log");
    std::string bytes;
    for (int i = 0; i < 1'000'000; ++i)
        AppendRecord(bytes, {"1/2/2024 1:00:00 AM", "Succes", "f" + std::to_string(i)});
    test::WriteFileBytes(path, bytes);
    OpenLogWindow window("Log download", path);
    ASSERT_NE(window.List(), nullptr);
    EXPECT_EQ(SendMessageA(window.List(), LVM_GETITEMCOUNT, 0, 0), 1'000'000);
    // Rows count from 0, so the last of 1,000,000 is row 999,999 and holds the last name written.
    EXPECT_EQ(window.Cell(999'999, 2), "f999999");
}

TEST(LogWindow, ALogThatCannotBeReadShowsWhyInsteadOfRows)
{
    test::TempDir folder;
    const std::string path = folder.File("Upload.log");
    // A folder under the log's name cannot be opened as a file, whatever rights the user running
    // the test has.
    std::filesystem::create_directory(path);
    OpenLogWindow window("Log upload", path);
    ASSERT_NE(window.Window(), nullptr) << "the window opens all the same";
    EXPECT_FALSE(IsWindowVisible(window.List()));
    HWND reason = FindWindowExA(window.Window(), nullptr, "STATIC", nullptr);
    ASSERT_NE(reason, nullptr);
    EXPECT_TRUE(IsWindowVisible(reason));
    char text[1024] {};
    GetWindowTextA(reason, text, sizeof text);
    // rfind with position 0 looks at the start only, so this means "begins with". The system's own
    // words that follow are left open.
    EXPECT_EQ(std::string(text).rfind("This log cannot be shown.\n\nCannot open file \"" + path + "\". ", 0), 0u) << text;
    // The reason stands where the list would, inside the window.
    RECT client {};
    RECT place {};
    GetClientRect(window.Window(), &client);
    GetWindowRect(reason, &place);
    // GetWindowRect gives screen coordinates. Mapping the rectangle as two points turns both
    // corners into client coordinates, which can be compared with the client area.
    MapWindowPoints(nullptr, window.Window(), reinterpret_cast<POINT*>(&place), 2);
    EXPECT_GT(place.bottom - place.top, 0);
    EXPECT_GE(place.left, 0);
    EXPECT_LE(place.right, client.right);
    EXPECT_LE(place.bottom, client.bottom);

    HWND toolbar = FindWindowExA(window.Window(), nullptr, TOOLBARCLASSNAMEA, nullptr);
    ASSERT_NE(toolbar, nullptr);
    EXPECT_FALSE(SendMessageA(toolbar, TB_ISBUTTONENABLED, kLogSaveCommand, 0));
    EXPECT_FALSE(SendMessageA(toolbar, TB_ISBUTTONENABLED, kLogPrintCommand, 0));
    // Their shortcut keys still send the commands: each returns at once,
    // without a dialog or an error box to wait for.
    for (const int command : {kLogSaveCommand, kLogPrintCommand}) {
        DWORD_PTR result = 0;
        // A dialog or a box would keep the handler in its own message loop. The call would then
        // return 0 after 20 seconds instead of hanging the test.
        EXPECT_NE(SendMessageTimeoutA(window.Window(), WM_COMMAND, command, 0, SMTO_NORMAL, 20000, &result), 0)
            << "command " << command << " opened a window";
    }
}

// Saves through the real save dialog: types the name and presses OK.
void SaveAs(const OpenLogWindow& window, const std::string& name)
{
    // Posted, not sent: the handler does not return while the dialog is open, and this thread must
    // go on to fill the dialog in.
    PostMessageA(window.Window(), WM_COMMAND, kLogSaveCommand, 0);
    HWND dialog = nullptr;
    ASSERT_TRUE(Eventually([&] {
        // "#32770" is the class of every standard dialog and no title is asked for, so no other
        // dialog may be open on the desktop. The check for the name field makes sure that the
        // right one is ready.
        dialog = FindWindowA("#32770", nullptr);
        return dialog && IsWindowVisible(dialog) && GetDlgItem(dialog, 1148);
    }));
    SetWindowTextA(GetDlgItem(dialog, 1148), name.c_str());
    SendMessageA(GetDlgItem(dialog, 1148), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    // Waits for the dialog to go, as the failing-save test next looks for a message box of the
    // same class and would find this one instead.
    Eventually([&] { return !IsWindow(dialog); });
}

TEST(LogWindow, SaveWritesTheExportLines)
{
    test::TempDir folder;
    const std::string path = folder.File("Upload.log");
    for (const bool empty : {true, false}) {
        SCOPED_TRACE(empty ? "empty log" : "two records");
        test::WriteFileBytes(path, empty ? "" : RecordsText({{"1/2/2024 1:00:00 AM", "Succes", "a.txt"}, {"1/2/2024", "x>y", "z"}}));
        // Declared inside the loop, so the window closes before the next round rewrites the log
        // and opens another under the same caption.
        OpenLogWindow window("Log upload", path);
        ASSERT_NE(window.Window(), nullptr);
        const std::string saved = folder.File(empty ? "empty" : "export");  // the dialog adds ".csv"
        SaveAs(window, saved);
        ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(saved + ".csv"); }));
        EXPECT_EQ(test::ReadFileBytes(saved + ".csv"),
            empty ? "" : "[1/2/2024 1:00:00 AM] Succes > a.txt\r\n[1/2/2024] x>y > z\r\n");
    }
}

TEST(LogWindow, AFailingSaveShowsItsMessageAndTheWindowStays)
{
    test::TempDir folder;
    const std::string path = folder.File("Upload.log");
    test::WriteFileBytes(path, RecordsText({{"1/2/2024 1:00:00 AM", "Succes", "a.txt"}}));
    const std::string target = folder.File("out.csv");
    test::WriteFileBytes(target, "held");
    // Another program holds the file open and lets nobody write it.
    HANDLE holder = CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The share mode of 0 holds until CloseHandle, so the handle stays open until the message has
    // been read.
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    OpenLogWindow window("Log upload", path);
    ASSERT_NE(window.Window(), nullptr);
    SaveAs(window, target);
    HWND box = nullptr;
    ASSERT_TRUE(Eventually([&] {
        box = FindWindowA("#32770", nullptr);
        return box && GetDlgItem(box, 0xFFFF);
    }));
    char text[1024] {};
    GetWindowTextA(GetDlgItem(box, 0xFFFF), text, sizeof text);
    EXPECT_EQ(std::string(text).rfind("Cannot create file \"" + target + "\". ", 0), 0u) << text;
    // Posted to the box, which holds up the window's thread until it is answered; only then can
    // the window close at the end of the test.
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    Eventually([&] { return !IsWindow(box); });
    EXPECT_TRUE(IsWindow(window.Window()));
    CloseHandle(holder);
}

TEST(LogWindow, TheServiceKeepsWritingWhileWindowsRead)
{
    test::TempDir folder;
    const std::string path = folder.File("Download.log");
    LogFile log;
    log.SetFileName(path);
    log.SetAutoSave(true);
    log.AddEntry("Incearca", "first");
    std::atomic<bool> writing {true};
    std::atomic<int> reads {0};
    std::thread windows([&] {
        while (writing) {
            LogWindowModel::FromFile(path);
            ++reads;
        }
    });
    // Failures are counted and not let through: an exception leaving this function would destroy
    // the reading thread unjoined and end the process.
    int failures = 0;
    for (int i = 0; i < 300; ++i) {
        try {
            log.AddEntry("Succes", "file" + std::to_string(i));
        } catch (const std::exception&) {
            ++failures;
        }
        // Reading and writing back happen on the thread that also adds the entries, so no entry
        // can fall between the two and be lost.
        if (i == 150)
            test::WriteFileBytes(path, test::ReadFileBytes(path) + "\r\n");  // forces whole rewrites from here
    }
    // Must come before the join, or the reading loop would not end.
    writing = false;
    windows.join();
    EXPECT_EQ(failures, 0);
    EXPECT_GT(reads.load(), 0);
    // The first entry and the 300 of the loop; the line break added halfway counts as no record.
    EXPECT_EQ(LogWindowModel::FromFile(path).RowCount(), 301u);
}

// The text runs of a metafile page, in drawing order.
std::vector<PrintedRun> RunsOf(HENHMETAFILE metafile)
{
    std::vector<PrintedRun> runs;
    // The callback has no captures, as the system takes a plain function pointer, so the list
    // travels through the last parameter. No device context is needed because the records are only
    // looked at, not played.
    EnumEnhMetaFile(
        nullptr, metafile,
        [](HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM target) -> int {
            // Both record types have the same layout and differ only in the width of their
            // characters.
            if (record->iType == EMR_EXTTEXTOUTW || record->iType == EMR_EXTTEXTOUTA) {
                const auto* text = reinterpret_cast<const EMREXTTEXTOUTW*>(record);
                // The offset counts bytes from the start of the whole record, not from the text
                // part within it.
                const auto* bytes = reinterpret_cast<const char*>(record) + text->emrtext.offString;
                std::string value;
                // The text has no closing null, so the count decides. Wide characters are cut to
                // one byte, which is enough for the ASCII texts printed here.
                for (DWORD i = 0; i < text->emrtext.nChars; ++i)
                    value += record->iType == EMR_EXTTEXTOUTW ? static_cast<char>(reinterpret_cast<const wchar_t*>(bytes)[i]) : bytes[i];
                reinterpret_cast<std::vector<PrintedRun>*>(target)->push_back(
                    {static_cast<int>(text->emrtext.ptlReference.x), static_cast<int>(text->emrtext.ptlReference.y), value});
            }
            // Returning 0 would stop the enumeration at this record.
            return 1;
        },
        &runs, nullptr);
    return runs;
}

TEST(LogWindow, PrintedPagesHoldOnAMetafile)
{
    HDC reference = GetDC(nullptr);
    // A metafile made with the screen as reference stands in for the printer, so the test needs
    // none.
    HDC probe = CreateEnhMetaFileA(reference, nullptr, nullptr, nullptr);
    HFONT font = CreatePrintFont(probe);
    SelectObject(probe, font);
    const GdiTextMetrics metrics(probe);
    const int width = 60 * metrics.AverageCharWidth();
    const int height = 5 * metrics.LineHeight();
    // Rounded down to whole characters: a width of 360 and an "m" of 9 units give 40, and the long
    // line of 100 then prints as 40, 40 and 20.
    const int perLine = width / metrics.TextWidth("m");
    const std::string full(perLine, 'm');
    const std::string rest(perLine / 2, 'm');
    const std::string longLine = full + full + rest;  // two and a half printed lines
    const std::vector<std::string> lines {"[t] a > b\tc", longLine, "x\fy", "1", "2", "3", "4", "5"};
    const std::vector<PrintedPage> pages = LayOutPages(lines, metrics, width, height);
    DeleteEnhMetaFile(CloseEnhMetaFile(probe));

    int tabStop = 8 * metrics.AverageCharWidth();
    std::string printed;
    for (size_t p = 0; p < pages.size(); ++p) {
        HDC dc = CreateEnhMetaFileA(reference, nullptr, nullptr, nullptr);
        SelectObject(dc, font);
        DrawPage(dc, pages[p]);
        // Closing ends the device context and yields the metafile; its records can be read only
        // from then on.
        HENHMETAFILE metafile = CloseEnhMetaFile(dc);
        const std::vector<PrintedRun> runs = RunsOf(metafile);
        DeleteEnhMetaFile(metafile);
        ASSERT_EQ(runs.size(), pages[p].size());
        HDC measure = CreateEnhMetaFileA(reference, nullptr, nullptr, nullptr);
        SelectObject(measure, font);
        // The probe that the layout was measured on is closed by now, so widths are measured again
        // on a fresh context with the same font.
        const GdiTextMetrics gdi(measure);
        for (const PrintedRun& run : runs) {
            SCOPED_TRACE(run.Text);
            // Y is the top of a line: with five lines to a page, a run at four line heights is the
            // last that fits.
            EXPECT_LE(run.Y + metrics.LineHeight(), height) << "a line that would not fit goes to the next page";
            EXPECT_LE(run.X + gdi.TextWidth(run.Text), width) << "nothing beyond the right edge";
            EXPECT_EQ(run.X % tabStop, 0) << "runs begin at the edge or at a tab stop";
            // "|" closes a run and "#" a page, so a single string shows order, line breaks and
            // page breaks together.
            printed += run.Text + "|";
        }
        DeleteEnhMetaFile(CloseEnhMetaFile(measure));
        printed += "#";
    }
    // Comes after all contexts that had the font selected are closed, since a font still selected
    // must not be deleted.
    DeleteObject(font);
    ReleaseDC(nullptr, reference);

    // The long line broke after the last character that fits, the FF began a
    // page, and the five short lines broke the page where the next did not fit.
    const std::string expected = "[t] a > b|c|" + full + "|" + full + "|" + rest + "|x|#y|1|2|3|4|#5|#";
    // Page one is full with five lines: the tabbed one in two runs, three of the long line, and
    // "x". Page two holds "y" and 1 to 4, which leaves "5" for page three.
    EXPECT_EQ(printed, expected);
}

}  // namespace
}  // namespace zsr::tray::win32
