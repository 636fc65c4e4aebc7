// The configuration window's controls and their translation to and from the
// presenter. Sizes follow the Windows window: a 454 x 273 client area, the
// status group, the two top pages with their inner tabs at the bottom, and
// the button row.
#include "config/qt/MainWindow.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "config/LangStrings.h"
#include "config/qt/EditBoxes.h"
#include "config/qt/LogListModel.h"
#include "config/qt/Logo.h"

namespace zsr::config::qt {
namespace {

constexpr int kClientWidth = 454;
constexpr int kClientHeight = 273;
constexpr int kBorder = 5;
constexpr int kGroupHeight = 37;
constexpr int kButtonRowHeight = 39;
constexpr int kStatusIntervalMs = 1000;

QString Local(const std::string& text) { return QString::fromLocal8Bit(text); }
std::string Bytes(const QString& text) { return text.toLocal8Bit().toStdString(); }

QFont WindowFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QLabel* MakeLabel(QWidget* page, const char* text, int x, int y, int width)
{
    auto* label = new QLabel(QString::fromLatin1(text), page);
    label->setGeometry(x, y, width, 14);
    return label;
}

}  // namespace

struct MainWindow::Controls {
    std::map<Field, QLineEdit*> edits;
    std::map<Field, QCheckBox*> checks;
    std::map<Action, QAction*> actions;
    std::map<Action, QPushButton*> buttons;
    std::map<Label, QLabel*> labels;
    QWidget* innerTabs[2] = {};
    QListView* logLists[2] = {};
    LogListModel* logModels[2] = {};
    QLabel* logStatus[2] = {};
};

namespace {

struct SideFields {
    Field root, php, enableProxy, host, port, username, password;
};

const SideFields kUploadFields {Field::EditRootUpload, Field::EditPhpUpload, Field::cbUploadEnableProxy,
    Field::edUploadProxyHost, Field::edUploadProxyPort, Field::edUploadProxyUsername, Field::edUploadProxyPassword};
const SideFields kDownloadFields {Field::EditRootDownload, Field::EditPhpDownload, Field::cbDownloadEnableProxy,
    Field::edDownloadProxyHost, Field::edDownloadProxyPort, Field::edDownloadProxyUsername,
    Field::edDownloadProxyPassword};

int SideIndex(LogSide side) { return side == LogSide::Upload ? 0 : 1; }

}  // namespace

std::unique_ptr<MainWindow> MainWindow::Create(const MainWindowParts& parts)
{
    std::unique_ptr<MainWindow> window(new MainWindow(parts));
    if (!window->m_form->FormCreate())
        return nullptr;
    return window;
}

MainWindow::MainWindow(const MainWindowParts& parts) : m_controls(std::make_unique<Controls>())
{
    Controls& c = *m_controls;
    setWindowTitle(QString::fromLatin1(kWindowCaption));
    setWindowIcon(LogoIcon());
    setFont(WindowFont(11, false));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
        Qt::WindowContextHelpButtonHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);

    m_timerService = new QTimer(this);
    m_timerService->setInterval(kStatusIntervalMs);

    // The main menu.
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction* exit = file->addAction(QStringLiteral("E&xit"));
    QMenu* service = menuBar()->addMenu(QStringLiteral("&Service"));
    c.actions[Action::acStart] = service->addAction(QStringLiteral("Start"));
    c.actions[Action::acStop] = service->addAction(QStringLiteral("Stop"));
    service->addSeparator();
    c.actions[Action::acInstall] = service->addAction(QStringLiteral("Install"));
    c.actions[Action::acUninstall] = service->addAction(QStringLiteral("Uninstall"));
    QMenu* language = menuBar()->addMenu(QStringLiteral("&Language"));
    QAction* english = language->addAction(QStringLiteral("English"));
    english->setCheckable(true);
    english->setChecked(true);

    auto* client = new QWidget(this);
    client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(client);

    // " Service status "
    auto* group = new QGroupBox(QStringLiteral(" Service status "), client);
    group->setGeometry(kBorder, 0, kClientWidth - 2 * kBorder, kGroupHeight);
    auto* info = new QLabel(group);
    info->setGeometry(8, 15, kClientWidth - 2 * kBorder - 16, 18);
    info->setAlignment(Qt::AlignCenter);
    info->setFont(WindowFont(13, true));
    info->setStyleSheet(QStringLiteral("color: red"));
    c.labels[Label::lblInfo] = info;

    // The two top pages: a tab bar over a stack whose third page is empty,
    // for a window that shows no page until a tab is clicked.
    const int pagesTop = kGroupHeight + 3;
    m_topTabs = new QTabBar(client);
    m_topTabs->addTab(QStringLiteral("Upload"));
    m_topTabs->addTab(QStringLiteral("Download"));
    m_topTabs->setDrawBase(false);
    m_topTabs->setGeometry(kBorder, pagesTop, kClientWidth - 2 * kBorder, 21);
    m_topPages = new QStackedWidget(client);
    m_topPages->setFrameShape(QFrame::StyledPanel);
    const int stackTop = pagesTop + 21;
    m_topPages->setGeometry(kBorder, stackTop, kClientWidth - 2 * kBorder,
        kClientHeight - kButtonRowHeight - stackTop);
    connect(m_topTabs, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0)
            ShowPage(index);
    });
    connect(m_topTabs, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0)
            ShowPage(index);
    });

    const int pageWidth = kClientWidth - 2 * kBorder - 8;
    for (int side = 0; side < 2; ++side) {
        const bool upload = side == 0;
        const SideFields& f = upload ? kUploadFields : kDownloadFields;
        auto* inner = new QTabWidget(m_topPages);
        inner->setTabPosition(QTabWidget::South);
        inner->setDocumentMode(false);
        c.innerTabs[side] = inner;
        m_topPages->addWidget(inner);

        // "Options"
        auto* options = new QWidget;
        const int logoWidth = 110;
        const int logoX = upload ? pageWidth - logoWidth - 4 : 6;
        const int x = upload ? 8 : logoX + logoWidth + 12;
        const int boxWidth = upload ? logoX - 20 : pageWidth - x - 4;
        auto* logo = new QLabel(options);
        logo->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        logo->setGeometry(logoX, 6, logoWidth, 92);
        logo->setPixmap(LogoPixmap(QSize(logoWidth - 4, 88)));
        auto* version = new QLabel(options);
        version->setGeometry(logoX, 100, logoWidth, 14);
        version->setFont(WindowFont(11, true));
        version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        c.labels[upload ? Label::lblVersion1 : Label::lblVersion2] = version;
        MakeLabel(options,
            upload ? "The folder with the files that will be uploaded" : "The folder where the files will be downloaded",
            x, 6, boxWidth);
        auto* root = new FolderEdit(options);
        MakeFolderBox(options, root, x, 21, boxWidth);
        c.edits[f.root] = root;
        MakeLabel(options, upload ? "Link to the PHP script " : "Link to the PHP script", x, 46, boxWidth);
        auto* php = new QLineEdit(options);
        php->setGeometry(x, 61, boxWidth - 70, 19);
        c.edits[f.php] = php;
        auto* test = new QPushButton(QStringLiteral("Test link"), options);
        test->setGeometry(x + boxWidth - 66, 59, 66, 23);
        connect(test, &QPushButton::clicked, this, [this, upload] {
            upload ? m_form->btnTestPhpUploadClick() : m_form->btnTestPhpDownloadClick();
        });
        if (upload) {
            MakeLabel(options, "File format (ex: *.txt )", x, 86, boxWidth);
            auto* format = new QLineEdit(options);
            format->setGeometry(x, 101, 120, 19);
            c.edits[Field::EditFormat] = format;
        }
        inner->addTab(options, QStringLiteral("Options"));

        // "Proxy"
        auto* proxy = new QWidget;
        auto* enable = new QCheckBox(QStringLiteral("The connection uses a proxy server"), proxy);
        enable->setGeometry(8, 8, 300, 18);
        c.checks[f.enableProxy] = enable;
        MakeLabel(proxy, "Server Address", 8, 32, 200);
        auto* host = new QLineEdit(proxy);
        host->setGeometry(8, 47, 220, 19);
        c.edits[f.host] = host;
        MakeLabel(proxy, "Port", 240, 32, 80);
        auto* port = new NumberEdit(proxy);
        MakeNumberBox(proxy, port, 240, 47, 80);
        c.edits[f.port] = port;
        MakeLabel(proxy, "Username", 8, 74, 140);
        auto* username = new QLineEdit(proxy);
        username->setGeometry(8, 89, 140, 19);
        c.edits[f.username] = username;
        MakeLabel(proxy, "Password", 160, 74, 140);
        auto* password = new QLineEdit(proxy);
        password->setGeometry(160, 89, 140, 19);
        password->setEchoMode(QLineEdit::Password);
        password->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
        c.edits[f.password] = password;
        inner->addTab(proxy, QStringLiteral("Proxy"));

        // "Log"
        auto* log = new QWidget;
        auto* logLayout = new QVBoxLayout(log);
        logLayout->setContentsMargins(2, 2, 2, 2);
        logLayout->setSpacing(2);
        auto* list = new QListView(log);
        list->setUniformItemSizes(true);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setStyleSheet(QStringLiteral("QListView { background: #d4d0c8; }"));
        c.logLists[side] = list;
        logLayout->addWidget(list);
        auto* bottom = new QHBoxLayout;
        bottom->setSpacing(2);
        auto* panel = new QLabel(log);
        panel->setFixedWidth(370 - 80);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        c.logStatus[side] = panel;
        auto* second = new QLabel(log);
        second->setFixedWidth(50);
        second->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        auto* refresh = new QPushButton(QStringLiteral("Refresh"), log);
        connect(refresh, &QPushButton::clicked, this, [this, upload] {
            upload ? m_form->btnRefreshUploadClick() : m_form->btnRefreshDownloadClick();
        });
        bottom->addWidget(panel);
        bottom->addWidget(second);
        bottom->addStretch();
        bottom->addWidget(refresh);
        logLayout->addLayout(bottom);
        inner->addTab(log, QStringLiteral("Log"));
    }
    m_topPages->addWidget(new QWidget);  // no page shown

    // "&Ok", "&Cancel", "&Apply", right-aligned; none is the default button.
    const char* captions[] = {"&Ok", "&Cancel", "&Apply"};
    QPushButton* row[3] = {};
    for (int i = 0; i < 3; ++i) {
        row[i] = new QPushButton(QString::fromLatin1(captions[i]), client);
        row[i]->setAutoDefault(false);
        row[i]->setGeometry(kClientWidth - kBorder - (3 - i) * 81 + 6, kClientHeight - kButtonRowHeight + 8, 75, 25);
    }
    c.buttons[Action::btnOk] = row[0];
    c.buttons[Action::btnApply] = row[2];

    MainFormParts formParts {*this, *this, parts.serviceProgram, parts.services, parts.programFolder,
        parts.versionText, parts.serviceProgramFile};
    m_form = std::make_unique<TMainForm>(formParts);
    for (int side = 0; side < 2; ++side) {
        c.logModels[side] = new LogListModel(c.logLists[side], *m_form, side == 0 ? LogSide::Upload : LogSide::Download);
        c.logLists[side]->setModel(c.logModels[side]);
    }

    // Events to the presenter, once the presenter exists.
    for (const auto& [field, edit] : c.edits) {
        const Field changed = field;
        connect(edit, &QLineEdit::textChanged, this, [this, changed] { m_form->OnChange(changed); });
    }
    for (const auto& [field, check] : c.checks) {
        const Field changed = field;
        connect(check, &QCheckBox::clicked, this, [this, changed] { m_form->OnChange(changed); });
    }
    connect(row[0], &QPushButton::clicked, this, [this] { m_form->btnOkClick(); });
    connect(row[1], &QPushButton::clicked, this, [this] { m_form->btnCloseClick(); });
    connect(row[2], &QPushButton::clicked, this, [this] { m_form->btnApplyClick(); });
    connect(exit, &QAction::triggered, this, [this] { m_form->ExitMenuClick(); });
    connect(c.actions[Action::acStart], &QAction::triggered, this, [this] { m_form->btnStartClick(); });
    connect(c.actions[Action::acStop], &QAction::triggered, this, [this] { m_form->btnStopClick(); });
    connect(c.actions[Action::acInstall], &QAction::triggered, this, [this] { m_form->acInstallExecute(); });
    connect(c.actions[Action::acUninstall], &QAction::triggered, this, [this] { m_form->acUninstallExecute(); });
    connect(language, &QMenu::aboutToShow, this, [this] { m_form->LanguagesMenuClick(); });
    connect(english, &QAction::triggered, english, [english] { english->setChecked(true); });
    connect(m_timerService, &QTimer::timeout, this, [this] { m_form->TimerServiceTimer(); });

    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

MainWindow::~MainWindow() = default;

// Esc works as "&Cancel", from whichever control has the focus.
void MainWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_form->btnCloseClick();
        return event->accept();
    }
    QMainWindow::keyPressEvent(event);
}

QLineEdit* MainWindow::Edit(Field field) const { return m_controls->edits.at(field); }
QCheckBox* MainWindow::Check(Field field) const { return m_controls->checks.at(field); }
QAction* MainWindow::ActionOf(Action action) const
{
    const auto found = m_controls->actions.find(action);
    return found == m_controls->actions.end() ? nullptr : found->second;
}
QPushButton* MainWindow::Button(Action action) const
{
    const auto found = m_controls->buttons.find(action);
    return found == m_controls->buttons.end() ? nullptr : found->second;
}
QLabel* MainWindow::LabelOf(Label label) const { return m_controls->labels.at(label); }
QWidget* MainWindow::InnerTabs(int page) const { return m_controls->innerTabs[page]; }
QListView* MainWindow::LogList(LogSide side) const { return m_controls->logLists[SideIndex(side)]; }
QLabel* MainWindow::LogStatus(LogSide side) const { return m_controls->logStatus[SideIndex(side)]; }

void MainWindow::SetText(Field field, const std::string& text) { Edit(field)->setText(Local(text)); }
std::string MainWindow::Text(Field field) const { return Bytes(Edit(field)->text()); }
void MainWindow::SetChecked(Field field, bool checked) { Check(field)->setChecked(checked); }
bool MainWindow::Checked(Field field) const { return Check(field)->isChecked(); }

void MainWindow::SetLabel(Label label, const std::string& text)
{
    if (label == Label::TabUpload)
        m_topTabs->setTabText(kPageUpload, Local(text));
    else
        LabelOf(label)->setText(Local(text));
}

void MainWindow::SetEnabled(Action action, bool enabled)
{
    if (QAction* item = ActionOf(action))
        item->setEnabled(enabled);
    if (QPushButton* button = Button(action))
        button->setEnabled(enabled);
}

void MainWindow::SetPageTabVisible(int page, bool visible) { m_topTabs->setTabVisible(page, visible); }

void MainWindow::ShowPage(int page)
{
    m_shownPage = page;
    if (page == kNoPage) {
        m_topPages->setCurrentIndex(2);
        return;
    }
    const QSignalBlocker quiet(m_topTabs);
    m_topTabs->setCurrentIndex(page);
    m_topPages->setCurrentIndex(page);
}

void MainWindow::ShowMessage(const MessageBoxRequest& box)
{
    const QMessageBox::Icon icon = box.icon == BoxIcon::Information ? QMessageBox::Information
        : box.icon == BoxIcon::Error                               ? QMessageBox::Critical
                                                                   : QMessageBox::NoIcon;
    // The boxes separate lines with a lone CR; the desktop breaks lines at LF.
    QString text = Local(box.text);
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox message(icon, Local(box.caption), text, QMessageBox::Ok, box.screenCentred ? nullptr : this);
    message.setTextFormat(Qt::PlainText);
    message.exec();
}

void MainWindow::SetLogLineCount(LogSide side, size_t count) { m_controls->logModels[SideIndex(side)]->SetLineCount(count); }

void MainWindow::ScrollLogToLastLine(LogSide side) { LogList(side)->scrollToBottom(); }

void MainWindow::SetLogStatus(LogSide side, const std::string& text) { LogStatus(side)->setText(Local(text)); }

void MainWindow::Close() { close(); }

void MainWindow::SetEnabled(bool enabled)
{
    if (!enabled)
        m_timerService->stop();
    else if (!m_timerService->isActive())
        m_timerService->start();
}

bool MainWindow::Enabled() const { return m_timerService->isActive(); }

}  // namespace zsr::config::qt
