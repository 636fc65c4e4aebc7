// The widgets of the Qt configuration window that the view and the wiring
// to the presenter reach, as the layout makes them. Each carries the
// presenter's name for it as its objectName.
#pragma once

#include <array>
#include <map>

#include "config/MainFormView.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QTabBar;

namespace zsr::config::qt {

// The top tab bar's hidden last tab: selected, it shows no page.
inline constexpr int kNoPageTab = 2;

// Per side, index 0 is "Upload" and 1 "Download", as the top pages.
struct WindowControls {
    std::map<Field, QLineEdit*> edits;
    std::map<Field, QCheckBox*> checks;
    std::map<Action, QAction*> actions;
    std::map<Action, QPushButton*> buttons;
    std::map<Label, QLabel*> labels;
    QTabBar* topTabs = nullptr;
    QStackedWidget* topPages = nullptr;
    std::array<QPushButton*, 2> testLinks {};
    std::array<QListView*, 2> logLists {};
    std::array<QLabel*, 2> logStatus {};
    std::array<QPushButton*, 2> refreshButtons {};
    QPushButton* cancelButton = nullptr;
};

inline size_t SideOf(LogSide side)
{
    return side == LogSide::Upload ? 0 : 1;
}

}  // namespace zsr::config::qt
