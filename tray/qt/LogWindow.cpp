// The log window: layout, the save dialog and the printer.
#include "tray/qt/LogWindow.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QStackedWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "tray/qt/LogRowsModel.h"
#include "tray/qt/PrintedText.h"

namespace zsr::tray::qt {
namespace {

// Builds the log window from Qt widgets and does what the presenter asks of it. The constructor
// creates the toolbar, table and label before it calls FormCreate, because that call comes
// straight back through SetCaption, SetColumns, SetHint and then ShowRows or ShowUnreadable, which
// use them. Later a toolbar action goes to the presenter, which returns here for the file dialog,
// the printer or an error box.
QIcon ToolbarImage(bool save)
{
    QPixmap pixmap(16, 16);
    // A new pixmap's content is undefined until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x30, 0x30, 0x30));
    if (save) {
        // A disk: body, label and shutter.
        painter.setBrush(QColor(0x2a, 0x5d, 0xb0));
        // With a one-pixel pen drawRect reaches one pixel past the given size: 13 from 1 covers
        // pixels 1 to 14.
        painter.drawRect(1, 1, 13, 13);
        painter.setBrush(Qt::white);
        painter.drawRect(3, 1, 9, 5);
        painter.setBrush(QColor(0xc0, 0xc0, 0xc0));
        painter.drawRect(4, 9, 7, 5);
    } else {
        // A printer: paper, body and tray.
        painter.setBrush(Qt::white);
        painter.drawRect(4, 1, 7, 5);
        painter.setBrush(QColor(0xa0, 0xa0, 0xa0));
        painter.drawRect(1, 6, 13, 6);
        painter.setBrush(Qt::white);
        painter.drawRect(4, 10, 7, 5);
    }
    return QIcon(pixmap);
}

// The save dialog's filter in Qt's spelling: "name (pattern)" entries.
QStringList SaveFilters(const std::string& filter)
{
    QStringList filters;
    const QStringList parts = QString::fromLatin1(filter).split(QLatin1Char('|'));
    // Takes every second part, since the shown names already carry their pattern in brackets as Qt
    // wants it. "CSV File (*.csv)|*.csv|Binary File (*.dat)|*.dat" splits into four parts and
    // gives parts 0 and 2. A last name without a pattern is left out, and an empty filter gives an
    // empty list.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i];
    return filters;
}

}  // namespace

LogWindow::LogWindow(LogWindowPresenter& presenter, QWidget* parent) : QDialog(parent), m_presenter(presenter)
{
    setWindowIcon(ToolbarImage(false));
    // Set before the child widgets are made; the row height further down is taken from the list's
    // font.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    setFont(font);
    resize(kLogWindowWidth, kLogWindowHeight);
    setMinimumSize(kLogWindowMinimumSize, kLogWindowMinimumSize);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* toolbar = new QToolBar(this);
    toolbar->setIconSize(QSize(16, 16));
    toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolbar->setStyleSheet(QStringLiteral("QToolBar { border-bottom: 1px solid palette(mid); } QToolButton { width: 18px; }"));
    // The actions start without text; SetHint supplies it during FormCreate.
    m_save = toolbar->addAction(ToolbarImage(true), QString());
    m_save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    m_print = toolbar->addAction(ToolbarImage(false), QString());
    m_print->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    layout->addWidget(toolbar);

    // The table and the label share one place, and the stack shows one of them at a time.
    m_stack = new QStackedWidget(this);
    m_list = new QTableView(m_stack);
    m_list->setShowGrid(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setMouseTracking(true);
    m_list->setStyleSheet(QStringLiteral("QTableView::item:hover { background: palette(midlight); }"));
    m_list->verticalHeader()->hide();
    // Fixed row heights let the list place a million rows without measuring them.
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height follows the font, with 4 pixels to spare: a font 13 high gives rows of 17.
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 4);
    m_list->horizontalHeader()->setHighlightSections(false);
    m_list->setWordWrap(false);
    // The list is the model's parent and deletes it; the model reads from the presenter, which
    // must outlive the window.
    m_rows = new LogRowsModel(m_list, m_presenter);
    m_list->setModel(m_rows);
    m_stack->addWidget(m_list);
    m_unreadable = new QLabel(m_stack);
    m_unreadable->setWordWrap(true);
    m_unreadable->setAlignment(Qt::AlignCenter);
    m_unreadable->setMargin(12);
    m_stack->addWidget(m_unreadable);
    layout->addWidget(m_stack);

    // Must stay below the creation of every widget and the setModel call, as the presenter fills
    // them during this call.
    m_presenter.FormCreate(*this);
    connect(m_save, &QAction::triggered, this, [this] { m_presenter.SaveExecute(); });
    connect(m_print, &QAction::triggered, this, [this] { m_presenter.PrintExecute(); });

    // Centres the opening size, not counting the frame. On a free area of 1920 by 1080 the centre
    // is (959, 539), so the window goes to (749, 352). Without a screen the position is left to
    // the system.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(kLogWindowWidth / 2, kLogWindowHeight / 2));
}

LogWindow::~LogWindow() = default;

// Prints on a given printer, past PrintExecute and its error box, so a failure reaches the caller
// as an exception.
void LogWindow::PrintTo(QPrinter& printer) { m_presenter.PrintOn(*PrinterFor(printer)); }

void LogWindow::SetCaption(const std::string& caption) { setWindowTitle(QString::fromLocal8Bit(caption)); }

void LogWindow::SetColumns(const std::vector<LogColumn>& columns)
{
    QStringList titles;
    // Cleared first so that a second call replaces the widths instead of adding to them.
    m_columnWidths.clear();
    for (const LogColumn& column : columns) {
        titles << QString::fromLocal8Bit(column.Title);
        m_columnWidths.push_back(column.Width);
    }
    // The model has as many columns as titles, so the titles must be in before a width can be set.
    m_rows->SetTitles(titles);
    ApplyColumnWidths();
}

void LogWindow::ApplyColumnWidths()
{
    for (size_t i = 0; i < m_columnWidths.size(); ++i)
        m_list->setColumnWidth(static_cast<int>(i), m_columnWidths[i]);
}

void LogWindow::SetHint(LogAction action, const std::string& hint)
{
    // The toolbar shows icons only, so the user meets this text as the tooltip.
    Action(action)->setText(QString::fromLocal8Bit(hint));
    Action(action)->setToolTip(QString::fromLocal8Bit(hint));
}

void LogWindow::SetEnabled(LogAction action, bool enabled) { Action(action)->setEnabled(enabled); }

void LogWindow::ShowRows(size_t count)
{
    // Setting the count resets the model, so the widths are applied again afterwards.
    m_rows->SetRowCount(count);
    ApplyColumnWidths();
    m_stack->setCurrentWidget(m_list);
}

void LogWindow::ShowUnreadable(const std::string& text)
{
    m_unreadable->setText(QString::fromLocal8Bit(text));
    m_stack->setCurrentWidget(m_unreadable);
}

std::optional<std::string> LogWindow::AskSaveFileName(const LogSaveDialog& request)
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Choosing an existing file brings no question from the dialog, and the model's Save replaces
    // that file.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QStringList filters = SaveFilters(request.Filter);
    dialog.setNameFilters(filters);
    // constFirst needs a list that is not empty.
    if (!filters.isEmpty())
        dialog.selectNameFilter(filters.constFirst());
    // A typed "report" comes back as "report.csv".
    dialog.setDefaultSuffix(QString::fromLocal8Bit(request.DefaultExtension));
    if (!request.StartName.empty())
        dialog.selectFile(QString::fromLocal8Bit(request.StartName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // Qt returns an absolute path, so the name the presenter remembers also brings the next dialog
    // back to the same folder. It is turned into the local 8-bit encoding, the one StartName is
    // read in above.
    return dialog.selectedFiles().constFirst().toLocal8Bit().toStdString();
}

void LogWindow::ShowError(const std::string& message)
{
    // The box carries the window's title, which is the log's caption, so the user can tell which
    // log failed when two are open.
    QMessageBox::critical(this, windowTitle(), QString::fromLocal8Bit(message));
}

std::unique_ptr<LogPrinter> LogWindow::DefaultPrinter() { return DefaultQtPrinter(); }

}  // namespace zsr::tray::qt
