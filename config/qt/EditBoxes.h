// The window's special boxes in Qt: a folder box that takes a folder typed or
// picked (no clipboard, no drops) and a number box with ±1 arrows and the key
// filter of config/NumberBox.h.
#pragma once

#include <QLineEdit>
#include <QWidget>

namespace zsr::config::qt {

// The text part of a folder box: clipboard keys, the middle-button paste and
// dropped files are refused.
class FolderEdit final : public QLineEdit {
public:
    explicit FolderEdit(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A whole number: Up and Down add and subtract 1, typed characters other than
// digits, "+", "-" and the decimal separator are refused with a beep.
class NumberEdit final : public QLineEdit {
public:
    explicit NumberEdit(QWidget* parent);
    void Step(int delta);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A folder edit with a button that opens the desktop's folder picker; the
// picked folder replaces the text.
QWidget* MakeFolderBox(QWidget* page, FolderEdit* edit, int x, int y, int width);

// A number edit with its up and down arrows to the right.
QWidget* MakeNumberBox(QWidget* page, NumberEdit* edit, int x, int y, int width);

}  // namespace zsr::config::qt
