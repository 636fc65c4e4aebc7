/*
 * Builds the widgets of the Qt window at fixed pixel places and notes in WindowControls those that
 * other code must reach. ClientArea drives it: status group, then tab bar and page stack, then one
 * set of inner tabs per direction, then the buttons. The bar and the stack share one index, so
 * pages must join the stack in the order of the tabs. Qt parents own the widgets; WindowControls
 * merely borrows the pointers.
 */
#include "config/qt/PageLayout.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "config/ControlNames.h"
#include "config/FormSides.h"
#include "config/FormTexts.h"
#include "config/WindowMeasures.h"
#include "config/qt/EditBoxes.h"
#include "config/qt/Logo.h"
#include "config/qt/WindowFonts.h"

namespace zsr::config::qt {
namespace {

// One direction's controls as the shared side has them, and the names of
// the widgets that only this window names.
struct Side {
    const FormSide& form;
    const char* page;
    const char* testLink;
    const char* logList;
    const char* refresh;
};

// Upload comes first, as in the tab bar and the per-side arrays of WindowControls. Swapping the
// rows would put each page under the other's tab.
const Side kSides[] = {
    {kFormSides[0], "TabUpload", "btnTestPhpUpload", "LogList", "btnRefreshUpload"},
    {kFormSides[1], "TabDownload", "btnTestPhpDownload", "LogListDownload", "btnRefreshDownload"},
};

// Each byte becomes one character, so the form texts must be Latin-1; a UTF-8 sequence would show
// as several characters.
QString Text(FormText text) { return QString::fromLatin1(TextOf(text)); }

// Hands the widget back in its own type, so that a control can be made, named and stored in one
// expression.
template <class Widget>
Widget* Named(Widget* widget, std::string_view name)
{
    // The length goes along because a string_view need not end in a null character.
    widget->setObjectName(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    return widget;
}

QLabel* MakeLabel(QWidget* page, FormText text, int x, int y, int width)
{
    auto* label = new QLabel(Text(text), page);
    // Captions are 14 high and start 15 pixels above their box: one at y 6 belongs to the box at y
    // 21.
    label->setGeometry(x, y, width, 14);
    return label;
}

class Layout {
public:
    Layout(QWidget* client, WindowControls& controls) : m_client(client), m_controls(controls) {}

    // TopPages has to run before the loop, which adds its pages to the stack made there.
    void ClientArea()
    {
        // The children have absolute positions and would not follow a resize, so the size is
        // fixed.
        m_client->setFixedSize(kClientWidth, kClientHeight);
        StatusGroup();
        TopPages();
        for (const Side& side : kSides) {
            auto* inner = Named(new QTabWidget(m_controls.topPages), side.page);
            inner->setTabPosition(QTabWidget::South);
            inner->setDocumentMode(false);
            m_controls.topPages->addWidget(inner);
            inner->addTab(OptionsPage(side.form, side.testLink), Text(FormText::TabOptions));
            inner->addTab(ProxyPage(side.form), Text(FormText::TabProxy));
            inner->addTab(LogPage(side), Text(FormText::TabLog));
        }
        // Gives the stack an index 2 to match kNoPageTab. Without it the stack would ignore that
        // index and go on showing the previous page.
        m_controls.topPages->addWidget(new QWidget);  // under the hidden tab: no page
        ButtonRow();
    }

private:
    void StatusGroup()
    {
        auto* group = new QGroupBox(Text(FormText::ServiceStatus), m_client);
        group->setGeometry(kBorder, 0, kClientWidth - 2 * kBorder, kStatusGroupHeight);
        auto* info = Named(new QLabel(group), NameOf(Label::lblInfo));
        info->setGeometry(8, 15, kClientWidth - 2 * kBorder - 16, 18);
        info->setAlignment(Qt::AlignCenter);
        info->setFont(WindowFont(kStatusFontPixels, true));
        info->setStyleSheet(QStringLiteral("color: red"));
        m_controls.labels[Label::lblInfo] = info;
    }

    // A tab bar over a stack of pages. A Qt tab bar always has a selected
    // tab, so a hidden third one stands for "no page shown".
    void TopPages()
    {
        // Three pixels of air below the status group; the bar is 21 high and the stack begins
        // right under it.
        const int top = kStatusGroupHeight + 3;
        auto* tabs = Named(new QTabBar(m_client), "PageControl");
        tabs->addTab(Text(FormText::PageUpload));
        tabs->addTab(Text(FormText::PageDownload));
        tabs->addTab(QString());
        tabs->setTabVisible(kNoPageTab, false);
        tabs->setTabEnabled(kNoPageTab, false);
        tabs->setDrawBase(false);
        tabs->setGeometry(kBorder, top, kClientWidth - 2 * kBorder, 21);
        auto* pages = new QStackedWidget(m_client);
        pages->setFrameShape(QFrame::StyledPanel);
        const int stackTop = top + 21;
        // The height is what remains between the tab bar and the button row, so the stack ends
        // where that row begins.
        pages->setGeometry(kBorder, stackTop, kClientWidth - 2 * kBorder, kClientHeight - kButtonRowHeight - stackTop);
        // Connected once the tabs exist, so the bar's first selection is not passed on. The stack,
        // still empty here, makes its first page current by itself, and both start at index 0.
        QObject::connect(tabs, &QTabBar::currentChanged, pages, &QStackedWidget::setCurrentIndex);
        m_controls.topTabs = tabs;
        m_controls.topPages = pages;
    }

    // The two directions mirror each other: "Upload" has the logo at the right of its boxes,
    // "Download" at the left.
    QWidget* OptionsPage(const FormSide& side, const char* testLinkName)
    {
        // Reckoned from the constants because the new page has no laid-out size yet.
        const int pageWidth = kClientWidth - 2 * kBorder - 8;
        auto* options = new QWidget;
        const int logoWidth = 110;
        const int logoX = side.upload ? pageWidth - logoWidth - 4 : 6;
        // For "Download" the logo spans 6 to 116, and 12 pixels on the boxes start at x 128.
        const int x = side.upload ? 8 : logoX + logoWidth + 12;
        // For "Upload" the boxes start at 8 and are logoX - 20 wide, so they end 12 pixels before
        // the logo. For "Download" they end 4 pixels before the page width.
        const int boxWidth = side.upload ? logoX - 20 : pageWidth - x - 4;
        auto* logo = new QLabel(options);
        logo->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        logo->setGeometry(logoX, 6, logoWidth, 92);
        // The picture is 106 x 88 in a label of 110 x 92, which leaves room for the sunken frame.
        logo->setPixmap(LogoPixmap(QSize(logoWidth - 4, 88)));
        auto* version = Named(new QLabel(options), NameOf(side.version));
        version->setGeometry(logoX, 100, logoWidth, 14);
        version->setFont(WindowFont(kWindowFontPixels, true));
        version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_controls.labels[side.version] = version;

        MakeLabel(options, side.folderLabel, x, 6, boxWidth);
        auto* root = new FolderEdit(options);
        // The folder box gets its place through MakeFolderBox, not through setGeometry as the
        // plain boxes do.
        MakeFolderBox(options, Edit(side.root, root), x, 21, boxWidth);
        MakeLabel(options, side.linkLabel, x, 46, boxWidth);
        Edit(side.php, new QLineEdit(options))->setGeometry(x, 61, boxWidth - 70, 19);
        auto* test = Named(new QPushButton(Text(FormText::TestLink), options), testLinkName);
        // The link box is 70 narrower than the others: 66 for this button and a gap of 4. The
        // button also reaches 2 pixels above and below the box, 59 to 82 against 61 to 80.
        test->setGeometry(x + boxWidth - 66, 59, 66, 23);
        m_controls.testLinks[side.upload ? 0 : 1] = test;
        // Only "Upload" has a file format, so EditFormat gets its entry in the map from this
        // branch alone.
        if (side.upload) {
            MakeLabel(options, FormText::FileFormat, x, 86, boxWidth);
            Edit(Field::EditFormat, new QLineEdit(options))->setGeometry(x, 101, 120, 19);
        }
        return options;
    }

    QWidget* ProxyPage(const FormSide& side)
    {
        auto* proxy = new QWidget;
        auto* enable = Named(new QCheckBox(Text(FormText::UsesProxy), proxy), NameOf(side.enableProxy));
        enable->setGeometry(8, 8, 300, 18);
        m_controls.checks[side.enableProxy] = enable;
        MakeLabel(proxy, FormText::ServerAddress, 8, 32, 200);
        Edit(side.host, new QLineEdit(proxy))->setGeometry(8, 47, 220, 19);
        MakeLabel(proxy, FormText::Port, 240, 32, 80);
        auto* port = new NumberEdit(proxy);
        MakeNumberBox(proxy, Edit(side.port, port), 240, 47, 80);
        MakeLabel(proxy, FormText::Username, 8, 74, 140);
        Edit(side.username, new QLineEdit(proxy))->setGeometry(8, 89, 140, 19);
        MakeLabel(proxy, FormText::Password, 160, 74, 140);
        auto* password = Edit(side.password, new QLineEdit(proxy));
        password->setGeometry(160, 89, 140, 19);
        password->setEchoMode(QLineEdit::Password);
        // 42 is the character code of the asterisk, which replaces the style's own password sign.
        password->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
        return proxy;
    }

    // The list over the "Refresh" row and the status bar.
    QWidget* LogPage(const Side& side)
    {
        // The same numbering as SideOf, so a LogSide finds its list, status panel and button.
        const size_t index = side.form.upload ? 0 : 1;
        auto* log = new QWidget;
        auto* rows = new QVBoxLayout(log);
        rows->setContentsMargins(2, 2, 2, 2);
        rows->setSpacing(3);
        auto* list = Named(new QListView(log), side.logList);
        // The view may measure one row and take the rest as equal, which keeps long logs quick;
        // rows of differing height would break this.
        list->setUniformItemSizes(true);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setStyleSheet(QStringLiteral("QListView { background: #d4d0c8; }"));
        // Styled before it joins the window, the list would keep the desktop's font.
        list->setFont(WindowFont(kWindowFontPixels, false));
        m_controls.logLists[index] = list;
        // The stretch of 1 gives the list all spare height; the rows below keep their fixed
        // heights.
        rows->addWidget(list, 1);

        auto* refresh = Named(new QPushButton(Text(FormText::Refresh), log), side.refresh);
        refresh->setFixedSize(70, 22);
        m_controls.refreshButtons[index] = refresh;
        auto* buttonRow = new QHBoxLayout;
        // A stretch before the button pushes it to the right; the status bar has its stretch last,
        // which packs the panels to the left.
        buttonRow->addStretch();
        buttonRow->addWidget(refresh);
        rows->addLayout(buttonRow);

        auto* statusBar = new QHBoxLayout;
        statusBar->setSpacing(2);
        for (const int width : kLogStatusPanelWidths) {
            auto* panel = new QLabel(log);
            panel->setFixedSize(width, kLogStatusHeight);
            panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            statusBar->addWidget(panel);
            // Only the first panel takes the status text, the others stay blank. The test relies
            // on the entry being null when the layout starts.
            if (!m_controls.logStatus[index])
                m_controls.logStatus[index] = panel;
        }
        statusBar->addStretch();
        rows->addLayout(statusBar);
        return log;
    }

    // Ok, Cancel and Apply, right-aligned; none is the default button.
    void ButtonRow()
    {
        const FormText captions[] = {FormText::Ok, FormText::Cancel, FormText::Apply};
        QPushButton* row[3] = {};
        for (int i = 0; i < 3; ++i) {
            row[i] = new QPushButton(Text(captions[i]), m_client);
            row[i]->setAutoDefault(false);
            // Buttons are 75 wide and 81 apart, a gap of 6. For i = 2 the offset is -81 + 6, so
            // the last button ends exactly at the right border.
            row[i]->setGeometry(kClientWidth - kBorder - (3 - i) * 81 + 6, kClientHeight - kButtonRowHeight + 8, 75, 25);
        }
        m_controls.buttons[Action::btnOk] = Named(row[0], NameOf(Action::btnOk));
        // Cancel has no Action of its own and so is kept outside the map.
        m_controls.cancelButton = Named(row[1], "btnClose");
        m_controls.buttons[Action::btnApply] = Named(row[2], NameOf(Action::btnApply));
    }

    // Box must derive from QLineEdit, which is what the map stores; the caller still gets the
    // derived type that MakeFolderBox and MakeNumberBox are given.
    template <class Box>
    Box* Edit(Field field, Box* box)
    {
        m_controls.edits[field] = Named(box, NameOf(field));
        return box;
    }

    QWidget* m_client;
    WindowControls& m_controls;
};

}  // namespace

void LayOutClientArea(QWidget* client, WindowControls& controls)
{
    // The Layout can go as soon as the call returns: the widgets live on under `client`.
    Layout(client, controls).ClientArea();
}

}  // namespace zsr::config::qt
