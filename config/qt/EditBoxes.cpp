// Folder and number boxes.
#include "config/qt/EditBoxes.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLocale>
#include <QToolButton>

#include "config/NumberBox.h"

namespace zsr::config::qt {
namespace {

// Filters keys and clicks before QLineEdit sees them, and places the buttons beside the boxes. The
// folder edit swallows the keys matched here, so its user enters text by typing or through the
// picker. The number edit sends arrow keys and arrow buttons through one step routine and checks
// typed characters first. Insert counts as a clipboard key only with a modifier, as in
// Shift+Insert; plain Insert passes.
bool ClipboardKey(QKeyEvent* event)
{
    return event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
        event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Undo) ||
        event->matches(QKeySequence::Redo) || (event->key() == Qt::Key_Insert && event->modifiers() != Qt::NoModifier);
}

}  // namespace

FolderEdit::FolderEdit(QWidget* parent) : QLineEdit(parent)
{
    setAcceptDrops(false);
    // The standard context menu offers Paste, which would get round the key filter.
    setContextMenuPolicy(Qt::NoContextMenu);
}

void FolderEdit::keyPressEvent(QKeyEvent* event)
{
    if (ClipboardKey(event)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// X11 pastes the selection on a middle click.
void FolderEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton)
        return event->accept();
    QLineEdit::mousePressEvent(event);
}

// QLineEdit pastes the selection on the release, so stopping the press alone would not be enough.
void FolderEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton)
        return event->accept();
    QLineEdit::mouseReleaseEvent(event);
}

NumberEdit::NumberEdit(QWidget* parent) : QLineEdit(parent) {}

void NumberEdit::Step(int delta)
{
    // setText emits textChanged when the text differs, so a step is noticed just like typing.
    setText(QString::fromStdString(NumberBoxStep(text().toStdString(), delta)));
    setCursorPosition(static_cast<int>(text().size()));
}

void NumberEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        Step(event->key() == Qt::Key_Up ? 1 : -1);
        return event->accept();
    }
    // Shortcuts (select all, undo) pass; only typed characters are filtered.
    const QString typed = event->text();
    const bool shortcut = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Backspace, Enter and the like carry no printable text and go on to QLineEdit.
    if (!shortcut && typed.size() == 1 && typed[0].isPrint()) {
        const char decimalSeparator = static_cast<char>(QLocale().decimalPoint().at(0).toLatin1());
        const char16_t typedChar = typed[0].unicode();
        // The range is tested before the cast to char, so a character such as U+00E9 is refused
        // and never cut down to a byte.
        if (typedChar >= 0x80 || !NumberBoxAccepts(static_cast<char>(typedChar), decimalSeparator)) {
            QApplication::beep();
            return event->accept();
        }
    }
    QLineEdit::keyPressEvent(event);
}

QWidget* MakeFolderBox(QWidget* page, FolderEdit* edit, int x, int y, int width)
{
    constexpr int kButton = 22;
    // With a width of 200 the edit takes 176 pixels, then come a gap of 2 and the button of 22 at
    // x + 178.
    edit->setGeometry(x, y, width - kButton - 2, 19);
    auto* pick = new QToolButton(page);
    pick->setText(QStringLiteral("…"));
    pick->setToolTip(QStringLiteral("Choose a folder"));
    pick->setGeometry(x + width - kButton, y, kButton, 19);
    QObject::connect(pick, &QToolButton::clicked, edit, [edit] {
        const QString folder = QFileDialog::getExistingDirectory(edit->window(), QString(), edit->text());
        // A cancelled picker returns an empty string, and the old text stays.
        if (!folder.isEmpty())
            edit->setText(folder);
    });
    return edit;
}

QWidget* MakeNumberBox(QWidget* page, NumberEdit* edit, int x, int y, int width)
{
    constexpr int kArrow = 15;
    edit->setGeometry(x, y, width - kArrow, 19);
    for (const int delta : {1, -1}) {
        auto* arrow = new QToolButton(page);
        arrow->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
        // Clicking an arrow leaves the focus in the edit.
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setAutoRepeat(true);
        // Two arrows of 9 pixels with a gap of 1 fill the edit's height of 19.
        arrow->setGeometry(x + width - kArrow, delta > 0 ? y : y + 10, kArrow, 9);
        QObject::connect(arrow, &QToolButton::clicked, edit, [edit, delta] { edit->Step(delta); });
    }
    return edit;
}

}  // namespace zsr::config::qt
