// The log window: layout, Save and Print.
#include "tray/qt/LogWindow.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QStackedWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "base/Error.h"
#include "tray/qt/LogRowsModel.h"
#include "tray/qt/PrintedText.h"

namespace zsr::tray::qt {
namespace {

constexpr int kWidth = 421;
constexpr int kHeight = 375;
constexpr int kMinimum = 300;

QIcon ToolbarImage(bool save)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x30, 0x30, 0x30));
    if (save) {
        // A disk: body, label and shutter.
        painter.setBrush(QColor(0x2a, 0x5d, 0xb0));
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
QStringList SaveFilters()
{
    QStringList filters;
    const QStringList parts = QString::fromLatin1(kLogSaveFilter).split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i];
    return filters;
}

}  // namespace

LogWindow::LogWindow(const std::string& caption, const std::string& logPath, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromLocal8Bit(caption));
    setWindowIcon(ToolbarImage(false));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    setFont(font);
    resize(kWidth, kHeight);
    setMinimumSize(kMinimum, kMinimum);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* toolbar = new QToolBar(this);
    toolbar->setIconSize(QSize(16, 16));
    toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolbar->setStyleSheet(QStringLiteral("QToolBar { border-bottom: 1px solid palette(mid); } QToolButton { width: 18px; }"));
    m_save = toolbar->addAction(ToolbarImage(true), QStringLiteral("Save"));
    m_save->setToolTip(QStringLiteral("Save"));
    m_save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    m_print = toolbar->addAction(ToolbarImage(false), QStringLiteral("&Print"));
    m_print->setToolTip(QStringLiteral("Print"));
    m_print->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    layout->addWidget(toolbar);

    auto* stack = new QStackedWidget(this);
    m_list = new QTableView(stack);
    m_list->setShowGrid(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setMouseTracking(true);
    m_list->setStyleSheet(QStringLiteral("QTableView::item:hover { background: palette(midlight); }"));
    m_list->verticalHeader()->hide();
    // Fixed row heights let the list place a million rows without measuring them.
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 4);
    m_list->horizontalHeader()->setHighlightSections(false);
    m_list->setWordWrap(false);
    stack->addWidget(m_list);
    m_unreadable = new QLabel(stack);
    m_unreadable->setWordWrap(true);
    m_unreadable->setAlignment(Qt::AlignCenter);
    m_unreadable->setMargin(12);
    stack->addWidget(m_unreadable);
    layout->addWidget(stack);

    try {
        m_model = LogWindowModel::FromFile(logPath);
    } catch (const Error& error) {
        m_unreadable->setText(QStringLiteral("This log cannot be shown.\n\n") + QString::fromLocal8Bit(error.what()));
        stack->setCurrentWidget(m_unreadable);
        m_save->setEnabled(false);
        m_print->setEnabled(false);
    }
    m_list->setModel(new LogRowsModel(m_list, m_model));
    m_list->setColumnWidth(0, 115);
    m_list->setColumnWidth(1, 120);
    m_list->setColumnWidth(2, 150);

    connect(m_save, &QAction::triggered, this, [this] { SaveExecute(); });
    connect(m_print, &QAction::triggered, this, [this] { PrintExecute(); });

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(kWidth / 2, kHeight / 2));
}

LogWindow::~LogWindow() = default;

void LogWindow::ShowError(const std::string& message)
{
    QMessageBox::critical(this, windowTitle(), QString::fromLocal8Bit(message));
}

void LogWindow::SaveExecute()
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(SaveFilters());
    dialog.selectNameFilter(SaveFilters().constFirst());
    dialog.setDefaultSuffix(QString::fromLatin1(kLogSaveDefaultExtension));
    if (!m_model.LastSaveName.empty())
        dialog.selectFile(QString::fromLocal8Bit(m_model.LastSaveName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const std::string path = dialog.selectedFiles().constFirst().toLocal8Bit().toStdString();
    m_model.LastSaveName = path;
    try {
        m_model.Save(path);
    } catch (const Error& error) {
        ShowError(error.what());
    }
}

void LogWindow::PrintExecute()
{
    try {
        const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
        if (printer.isNull())
            throw Error("There is no default printer currently selected");
        QPrinter output(printer, QPrinter::HighResolution);
        output.setDocName(windowTitle());
        PrintTo(output);
    } catch (const Error& error) {
        ShowError(error.what());
    }
}

void LogWindow::PrintTo(QPrinter& printer) const
{
    std::vector<std::string> lines;
    lines.reserve(m_model.RowCount());
    for (size_t i = 0; i < m_model.RowCount(); ++i)
        lines.push_back(m_model.ExportLineAt(i));
    PrintLines(printer, lines);
}

}  // namespace zsr::tray::qt
