// The log window's presenter driven through a recording view: what the window
// shows for a log that reads and for one that cannot be read, Save with its
// dialog, remembered name and error box, and Print on the default printer.
#include "tray/logwindow/LogWindowPresenter.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "service/logs/LogRecord.h"
#include "tests/support/TempDir.h"
#include "tests/unit/tray/logwindow/RecordingLogWindowView.h"

namespace zsr::tray {
namespace {

using Calls = std::vector<std::string>;

// What FormCreate tells the view before it turns to the log. It is the same whether the log can be
// read or not, so both tests build on it.
const Calls kFrame = {"caption Log upload", "columns Time 115|Title 120|Description 150", "hint Save: Save",
    "hint Print: Print"};

// Takes the first list by value, so kFrame stays as it is: Then(kFrame, {"rows 2"}) is a new list
// of five calls.
Calls Then(Calls calls, const Calls& more)
{
    calls.insert(calls.end(), more.begin(), more.end());
    return calls;
}

// A presenter on `<folder>/Upload.log` with its window open.
class OpenWindow {
public:
    // No value leaves the file out, while an empty string creates an empty one. The log must be
    // written before FormCreate, because the rows are those found when the window opens.
    explicit OpenWindow(const std::optional<std::string>& log)
    {
        if (log)
            zsr::test::WriteFileBytes(Path(), *log);
        m_presenter.FormCreate(m_view);
    }

    std::string Path() const { return m_folder.File("Upload.log"); }
    std::string File(const std::string& name) const { return m_folder.File(name); }
    LogWindowPresenter& Presenter() { return m_presenter; }
    test::RecordingLogWindowView& View() { return m_view; }

private:
    // Must be declared before the presenter, whose initialiser calls Path() and through it uses
    // the folder.
    zsr::test::TempDir m_folder;
    LogWindowPresenter m_presenter {"Log upload", Path()};
    test::RecordingLogWindowView m_view;
};

TEST(LogWindowPresenter, TheWindowShowsTheRecordsOfTheLogAsItIsWhenItOpens)
{
    const struct {
        const char* rule;
        std::optional<std::string> log;  // none: no file
        std::vector<LogRow> rows;
        std::string saved;
    } cases[] = {
        {"two records", RecordsText({{"1/2/2024 1:00:00 AM", "Succes", "a.txt"}, {"1/2/2024", "x>y", "line\r\nnext"}}),
            {{"1/2/2024 1:00:00 AM", "Succes", "a.txt"}, {"1/2/2024", "x>y", "line\r\nnext"}},
            "[1/2/2024 1:00:00 AM] Succes > a.txt\r\n[1/2/2024] x>y > line\r\nnext\r\n"},
        {"an empty log", "", {}, ""},
        {"no log yet", std::nullopt, {}, ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.rule);
        OpenWindow window(row.log);
        // The view is told the number of rows, not their contents; those are fetched from the
        // presenter by index afterwards.
        EXPECT_EQ(window.View().calls, Then(kFrame, {"rows " + std::to_string(row.rows.size())}));
        for (size_t i = 0; i < row.rows.size(); ++i)
            EXPECT_EQ(window.Presenter().Row(i), row.rows[i]);
        // What is written after the window opened is not in its rows, nor in what it saves.
        zsr::test::WriteFileBytes(window.Path(), RecordsText({{"3/2/2024 9:00:00 AM", "Succes", "later.txt"}}));
        window.View().typedNames = {window.File("out.csv")};
        window.Presenter().SaveExecute();
        // Even without a log the save goes through and leaves an empty file. The record written
        // after opening must not turn up here, so Save may not read the log again.
        EXPECT_EQ(zsr::test::ReadFileBytes(window.File("out.csv")), row.saved);
    }
}

TEST(LogWindowPresenter, ALogThatCannotBeReadShowsWhyWithSaveAndPrintGreyed)
{
    zsr::test::TempDir folder;
    const std::string path = folder.File("Upload.log");
    // A folder in the log's place exists but cannot be read as a file, and that holds for root
    // too, so no permissions need to be set.
    std::filesystem::create_directory(path);
    LogWindowPresenter presenter("Log upload", path);
    test::RecordingLogWindowView view;
    presenter.FormCreate(view);

    // Four frame calls and three more: the reason and two greyed buttons. It is an ASSERT because
    // the fixed positions used below would be out of range in a shorter list.
    ASSERT_EQ(view.calls.size(), kFrame.size() + 3) << ::testing::PrintToString(view.calls);
    EXPECT_EQ(Calls(view.calls.begin(), view.calls.begin() + kFrame.size()), kFrame);
    const std::string reason = view.calls[kFrame.size()];
    const std::string expected = "unreadable This log cannot be shown.\n\nCannot open file \"" + path + "\". ";
    EXPECT_EQ(reason.rfind(expected, 0), 0u) << reason;
    // The comparison above covers only the beginning, so it would also accept a message that ends
    // right after the path.
    EXPECT_GT(reason.size(), expected.size()) << "the system's reason follows";
    EXPECT_EQ(Calls(view.calls.end() - 2, view.calls.end()), (Calls {"grey Save", "grey Print"}));

    // Their shortcut keys reach the presenter even so: nothing happens.
    view.calls.clear();
    // A name is ready so that a save wrongly let through would leave a file behind for the last
    // check to find.
    view.typedNames = {folder.File("out.csv")};
    presenter.SaveExecute();
    presenter.PrintExecute();
    EXPECT_EQ(view.calls, Calls {});
    EXPECT_FALSE(std::filesystem::exists(folder.File("out.csv")));
}

TEST(LogWindowPresenter, SaveWritesTheExportLinesAndRemembersTheNameChosen)
{
    OpenWindow window(RecordsText({{"1/2/2024 1:00:00 AM", "Succes", "a.txt"}, {"1/2/2024", "x>y", "z"}}));
    auto& view = window.View();
    const std::string exported = "[1/2/2024 1:00:00 AM] Succes > a.txt\r\n[1/2/2024] x>y > z\r\n";
    zsr::test::WriteFileBytes(window.File("old.dat"), "older and longer content, replaced without asking");
    // The answers to three dialogs in turn: a name, a cancel, another name. The second and third
    // dialogs both start from first.csv, because the cancel in between changes nothing; old.dat
    // was chosen in the last one and so appears in no dialog.
    view.typedNames = {window.File("first.csv"), std::nullopt, window.File("old.dat")};
    // Drops the calls made on opening, so that the list holds the dialogs alone.
    view.calls.clear();
    for (int i = 0; i < 3; ++i)
        window.Presenter().SaveExecute();

    EXPECT_EQ(view.calls, (Calls {"save dialog from \"\"", "save dialog from \"" + window.File("first.csv") + "\"",
                              "save dialog from \"" + window.File("first.csv") + "\""}))
        << "a cancelled dialog leaves the name as it was";
    for (const LogSaveDialog& dialog : view.dialogs) {
        EXPECT_EQ(dialog.Filter, "CSV File (*.csv)|*.csv|Binary File (*.dat)|*.dat");
        EXPECT_EQ(dialog.DefaultExtension, "csv");
    }
    EXPECT_EQ(zsr::test::ReadFileBytes(window.File("first.csv")), exported);
    // The same text as in the .csv: choosing the other file type changes the name, not the
    // contents.
    EXPECT_EQ(zsr::test::ReadFileBytes(window.File("old.dat")), exported);
}

TEST(LogWindowPresenter, AFailingSaveIsToldInAnErrorBoxAndItsNameOfferedAgain)
{
    OpenWindow window(RecordsText({{"t", "T", "d"}}));
    auto& view = window.View();
    // The folder "missing" does not exist, so the file cannot be created, whichever user runs the
    // test.
    const std::string target = window.File("missing") + "/taken.csv";
    // The second dialog is cancelled; it is opened just to see which name it offers.
    view.typedNames = {target, std::nullopt};
    view.calls.clear();
    window.Presenter().SaveExecute();
    window.Presenter().SaveExecute();

    ASSERT_EQ(view.calls.size(), 3u) << ::testing::PrintToString(view.calls);
    EXPECT_EQ(view.calls[0], "save dialog from \"\"");
    EXPECT_EQ(view.calls[1].rfind("error Cannot create file \"" + target + "\". ", 0), 0u) << view.calls[1];
    // The name is remembered although nothing was written under it, so the user can correct it
    // instead of typing it again.
    EXPECT_EQ(view.calls[2], "save dialog from \"" + target + "\"");
}

// A document as its name and its pages of "x,y:text" runs.
std::vector<std::string> Runs(const test::PrintedDocument& document)
{
    // Flattens the document into one list, with "page" before the runs of each page, so that a
    // page break in the wrong place shows up in the comparison.
    std::vector<std::string> runs {document.name};
    for (const PrintedPage& page : document.pages) {
        runs.emplace_back("page");
        for (const PrintedRun& run : page)
            runs.push_back(std::to_string(run.X) + "," + std::to_string(run.Y) + ":" + run.Text);
    }
    return runs;
}

TEST(LogWindowPresenter, PrintLaysTheExportLinesOutOnTheDefaultPrintersPages)
{
    // Pages of 20 units by 2 lines, a unit per character: the first record
    // breaks after its 20th character and fills the first page.
    const std::vector<std::string> document = {
        "Log upload", "page", "0,0:[1/2/2024] Succes > ", "0,1:a.txt", "page", "0,0:[2/2/2024] T > d"};
    // The last three rows fail one stage later each time: no printer found, the printer refused,
    // the document itself broken off. Each asks for the default printer first, ends in one error
    // box with the reason and leaves no document.
    const struct {
        const char* rule;
        bool printerThere;
        std::string printerRefusal;
        std::string printFailure;
        Calls calls;
        std::vector<std::vector<std::string>> printed;
    } cases[] = {
        {"printed", true, "", "", {"default printer"}, {document}},
        {"no default printer", false, "", "",
            {"default printer", "error There is no default printer currently selected"}, {}},
        {"a printer that cannot be used", true, "Printer selected is not valid", "",
            {"default printer", "error Printer selected is not valid"}, {}},
        {"the document fails", true, "", "The spooler is gone", {"default printer", "error The spooler is gone"}, {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.rule);
        OpenWindow window(RecordsText({{"1/2/2024", "Succes", "a.txt"}, {"2/2/2024", "T", "d"}}));
        auto& view = window.View();
        view.printerThere = row.printerThere;
        view.printerRefusal = row.printerRefusal;
        view.printFailure = row.printFailure;
        // Clears what opening the window recorded; the expected calls begin with Print.
        view.calls.clear();
        window.Presenter().PrintExecute();
        EXPECT_EQ(view.calls, row.calls);
        std::vector<std::vector<std::string>> printed;
        for (const test::PrintedDocument& seen : view.printed)
            printed.push_back(Runs(seen));
        // Compared in the failing rows too, where the list must be empty: an error box along with
        // a printed document would not pass.
        EXPECT_EQ(printed, row.printed);
    }
}

}  // namespace
}  // namespace zsr::tray
