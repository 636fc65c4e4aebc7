// The window around the laid-out client area: the main menu, the status
// poll's timer, the controls' events to the presenter and the presenter's
// calls to the controls.
#include "config/qt/MainWindow.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

#include "config/ControlNames.h"
#include "config/FormTexts.h"
#include "config/LangStrings.h"
#include "config/qt/LogListModel.h"
#include "config/qt/Logo.h"
#include "config/qt/PageLayout.h"
#include "config/qt/WindowFonts.h"

namespace zsr::config::qt {
namespace {

// Joins the laid-out controls to the presenter in both directions. Control signals become
// presenter calls, and the presenter answers through the view methods here, which find their
// controls in the tables of m_controls. The order of building matters: menu and layout fill those
// tables, then the presenter and the log models that read from it are made, then the signals are
// connected, and FormCreate comes last. Text is a QString on the window's side and local 8-bit
// bytes on the presenter's.
constexpr int kStatusIntervalMs = 1000;

QString Local(const std::string& text) { return QString::fromLocal8Bit(text); }
std::string Bytes(const QString& text) { return text.toLocal8Bit().toStdString(); }
// A string_view need not end in a null character, so the length is passed along.
QString Name(std::string_view name) { return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())); }

}  // namespace

std::unique_ptr<MainWindow> MainWindow::Create(const MainWindowSetup& setup)
{
    std::unique_ptr<MainWindow> window(new MainWindow(setup));
    // Runs only after the constructor has finished, so the presenter can call back into a complete
    // window. If it fails, the window is destroyed and the caller gets null.
    if (!window->m_form->FormCreate())
        return nullptr;
    return window;
}

MainWindow::MainWindow(const MainWindowSetup& setup)
{
    setWindowTitle(QString::fromLatin1(kWindowCaption));
    setWindowIcon(LogoIcon());
    setFont(WindowFont(kWindowFontPixels, false));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
        Qt::WindowContextHelpButtonHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);

    // Created but not started; it runs once SetEnabled(true) is called.
    m_timerService = new QTimer(this);
    m_timerService->setObjectName(QStringLiteral("TimerService"));
    m_timerService->setInterval(kStatusIntervalMs);
    MakeMenu();

    auto* client = new QWidget(this);
    LayOutClientArea(client, m_controls);
    setCentralWidget(client);

    // The window passes itself for two of the parts, which is how the presenter's calls come back
    // here.
    m_form = std::make_unique<TMainForm>(MainFormParts {*this, *this, setup.serviceProgram, setup.services,
        setup.programFolder, setup.versionText, setup.serviceProgramFile});
    for (const LogSide side : {LogSide::Upload, LogSide::Download}) {
        QListView* list = m_controls.logLists[SideOf(side)];
        // The model keeps a reference to the presenter, so the presenter must exist first. The
        // list is the model's parent and deletes it.
        m_logModels[SideOf(side)] = new LogListModel(list, *m_form, side);
        list->setModel(m_logModels[SideOf(side)]);
    }
    ConnectToPresenter();
    // Ties the window to its layout's size hint, so the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

MainWindow::~MainWindow() = default;

// "&File", "&Service" and "&Language", in the Windows menu font's size
// rather than the window's.
void MainWindow::MakeMenu()
{
    menuBar()->setFont(WindowFont(kMenuFontPixels, false));
    const auto text = [](FormText caption) { return QString::fromLatin1(TextOf(caption)); };
    QMenu* file = menuBar()->addMenu(text(FormText::MenuFile));
    m_exit = file->addAction(text(FormText::MenuExit));
    QMenu* service = menuBar()->addMenu(text(FormText::MenuService));
    m_controls.actions[Action::acStart] = service->addAction(text(FormText::MenuStart));
    m_controls.actions[Action::acStop] = service->addAction(text(FormText::MenuStop));
    service->addSeparator();
    m_controls.actions[Action::acInstall] = service->addAction(text(FormText::MenuInstall));
    m_controls.actions[Action::acUninstall] = service->addAction(text(FormText::MenuUninstall));
    // Runs after the four insertions above, because it names just the items already in the table.
    for (const auto& [action, item] : m_controls.actions)
        item->setObjectName(Name(NameOf(action)));
    m_language = menuBar()->addMenu(text(FormText::MenuLanguage));
    QAction* english = m_language->addAction(text(FormText::MenuEnglish));
    english->setCheckable(true);
    english->setChecked(true);
    // A click on a checked item unchecks it, so the mark is set again. setChecked does not emit
    // triggered, so this cannot loop.
    connect(english, &QAction::triggered, english, [english] { english->setChecked(true); });
}

void MainWindow::ConnectToPresenter()
{
    for (const auto& [field, edit] : m_controls.edits) {
        // A C++17 lambda cannot capture a structured binding, hence the named copy.
        const Field changed = field;
        // textChanged also fires for setText, so a text the presenter sets itself comes back as
        // OnChange if it differs from the old one.
        connect(edit, &QLineEdit::textChanged, this, [this, changed] { m_form->OnChange(changed); });
    }
    for (const auto& [field, check] : m_controls.checks) {
        const Field changed = field;
        // Unlike textChanged, clicked fires for the user's action only; SetChecked causes no
        // OnChange.
        connect(check, &QCheckBox::clicked, this, [this, changed] { m_form->OnChange(changed); });
    }
    using Handler = void (TMainForm::*)();
    // Turns a presenter method into a slot without arguments, so the checked flag that clicked and
    // triggered carry is dropped.
    const auto run = [this](Handler handler) { return [this, handler] { ((*m_form).*handler)(); }; };
    // at() throws when the layout has not supplied the control, so a missing button shows up at
    // start rather than as a dead click.
    connect(m_controls.buttons.at(Action::btnOk), &QPushButton::clicked, this, run(&TMainForm::btnOkClick));
    connect(m_controls.cancelButton, &QPushButton::clicked, this, run(&TMainForm::btnCloseClick));
    connect(m_controls.buttons.at(Action::btnApply), &QPushButton::clicked, this, run(&TMainForm::btnApplyClick));
    // In these pairs index 0 is the upload side and index 1 the download side.
    connect(m_controls.testLinks[0], &QPushButton::clicked, this, run(&TMainForm::btnTestPhpUploadClick));
    connect(m_controls.testLinks[1], &QPushButton::clicked, this, run(&TMainForm::btnTestPhpDownloadClick));
    connect(m_controls.refreshButtons[0], &QPushButton::clicked, this, run(&TMainForm::btnRefreshUploadClick));
    connect(m_controls.refreshButtons[1], &QPushButton::clicked, this, run(&TMainForm::btnRefreshDownloadClick));
    connect(m_exit, &QAction::triggered, this, run(&TMainForm::ExitMenuClick));
    connect(m_controls.actions.at(Action::acStart), &QAction::triggered, this, run(&TMainForm::btnStartClick));
    connect(m_controls.actions.at(Action::acStop), &QAction::triggered, this, run(&TMainForm::btnStopClick));
    connect(m_controls.actions.at(Action::acInstall), &QAction::triggered, this, run(&TMainForm::acInstallExecute));
    connect(m_controls.actions.at(Action::acUninstall), &QAction::triggered, this,
        run(&TMainForm::acUninstallExecute));
    connect(m_language, &QMenu::aboutToShow, this, run(&TMainForm::LanguagesMenuClick));
    connect(m_timerService, &QTimer::timeout, this, run(&TMainForm::TimerServiceTimer));
}

// Esc works as "&Cancel", from whichever control has the focus.
void MainWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_form->btnCloseClick();
        return event->accept();
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::SetText(Field field, const std::string& text) { m_controls.edits.at(field)->setText(Local(text)); }
std::string MainWindow::Text(Field field) const { return Bytes(m_controls.edits.at(field)->text()); }
void MainWindow::SetChecked(Field field, bool checked) { m_controls.checks.at(field)->setChecked(checked); }
bool MainWindow::Checked(Field field) const { return m_controls.checks.at(field)->isChecked(); }

// The upload tab's caption belongs to the tab bar and has no entry of its own to look up among the
// labels.
void MainWindow::SetLabel(Label label, const std::string& text)
{
    if (label == Label::TabUpload)
        m_controls.topTabs->setTabText(kPageUpload, Local(text));
    else
        m_controls.labels.at(label)->setText(Local(text));
}

// An action may have a menu item, a button or both, so each table is searched and a missing entry
// is skipped.
void MainWindow::SetEnabled(Action action, bool enabled)
{
    if (const auto item = m_controls.actions.find(action); item != m_controls.actions.end())
        item->second->setEnabled(enabled);
    if (const auto button = m_controls.buttons.find(action); button != m_controls.buttons.end())
        button->second->setEnabled(enabled);
}

// The tab bar's selection is the shown page. Hiding the shown page's tab
// moves the selection to the other page; hiding a tab while no page is
// shown leaves none shown.
void MainWindow::SetPageTabVisible(int page, bool visible) { m_controls.topTabs->setTabVisible(page, visible); }

void MainWindow::ShowPage(int page) { m_controls.topTabs->setCurrentIndex(page == kNoPage ? kNoPageTab : page); }

// A tab index other than the two log pages, such as the one ShowPage selects for kNoPage, is
// reported as kNoPage.
int MainWindow::ShownPage() const
{
    const int tab = m_controls.topTabs->currentIndex();
    return tab == kPageUpload || tab == kPageDownload ? tab : kNoPage;
}

void MainWindow::ShowMessage(const MessageBoxRequest& box)
{
    const QMessageBox::Icon icon = box.icon == BoxIcon::Information ? QMessageBox::Information
        : box.icon == BoxIcon::Error                               ? QMessageBox::Critical
                                                                   : QMessageBox::NoIcon;
    // The boxes separate lines with a lone CR; the desktop breaks lines at LF.
    QString text = Local(box.text);
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Without a parent the box is centred on the screen, otherwise over this window.
    QMessageBox message(icon, Local(box.caption), text, QMessageBox::Ok, box.screenCentred ? nullptr : this);
    // Otherwise Qt guesses the format, and a message containing tags could be shown as rich text.
    message.setTextFormat(Qt::PlainText);
    // Blocks until the box is closed, but runs its own event loop, so timer ticks still reach the
    // presenter meanwhile.
    message.exec();
}

void MainWindow::SetLogLineCount(LogSide side, size_t count) { m_logModels[SideOf(side)]->SetLineCount(count); }

// Scrolls to the last row the model knows, so a new line count has to be set first.
void MainWindow::ScrollLogToLastLine(LogSide side) { m_controls.logLists[SideOf(side)]->scrollToBottom(); }

void MainWindow::SetLogStatus(LogSide side, const std::string& text)
{
    m_controls.logStatus[SideOf(side)]->setText(Local(text));
}

void MainWindow::Close() { close(); }

// Switches the status timer, not the window. A running timer is left alone because start() would
// begin its interval again, and enabling it more than once a second would then keep it from ever
// firing.
void MainWindow::SetEnabled(bool enabled)
{
    if (!enabled)
        m_timerService->stop();
    else if (!m_timerService->isActive())
        m_timerService->start();
}

}  // namespace zsr::config::qt
