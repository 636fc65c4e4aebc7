/*
 * Carries out the presenter's view calls as messages to the controls, and reads their state back
 * from the controls themselves. For the top tabs it keeps m_tabPages beside the tab control, since
 * a hidden page has no tab and a tab's position then no longer tells its page. Calls that change
 * the tabs or the selection end in UpdatePages, which shows the matching inner page. The service
 * timer also lives here, with a flag telling whether it runs.
 */
#include "config/win32/WindowView.h"

#include <commctrl.h>

#include "config/FormTexts.h"
#include "config/win32/ControlIds.h"
#include "config/win32/ControlTables.h"

namespace zsr::config::win32 {

namespace {

constexpr UINT kServiceTimerIntervalMs = 1000;

}  // namespace

void WindowView::UpdatePages()
{
    const int shown = ShownPage();
    for (size_t side = 0; side < 2; ++side) {
        // Page numbers serve directly as side indexes, here and in m_tabVisible, so the page
        // constants must match the order of the sides.
        const bool sideShown = static_cast<int>(side) == shown;
        HWND tabs = m_controls.innerTabs[side];
        ShowWindow(tabs, sideShown ? SW_SHOWNA : SW_HIDE);
        // Without a selection the -1 becomes a huge number that equals no index, and the side
        // shows no page.
        const auto innerShown = static_cast<size_t>(TabCtrl_GetCurSel(tabs));
        for (size_t index = 0; index < 3; ++index)
            ShowWindow(m_controls.pages[side][index], sideShown && index == innerShown ? SW_SHOWNA : SW_HIDE);
    }
}

// The tab control knows no hidden tabs: its tabs are made anew from the
// visible pages, and the page shown before stays shown when it kept its tab.
void WindowView::RebuildTabs()
{
    // Has to be read first: ShownPage needs both the control's selection and m_tabPages, and both
    // are cleared next.
    const int shown = ShownPage();
    TabCtrl_DeleteAllItems(m_controls.pageControl);
    m_tabPages.clear();
    for (int page : {kPageUpload, kPageDownload}) {
        if (!m_tabVisible[static_cast<size_t>(page)])
            continue;
        const std::string caption = page == kPageUpload ? m_uploadCaption : TextOf(FormText::PageDownload);
        // The size before push_back is the new tab's position, which keeps tab and entry in step.
        // With Upload hidden, Download becomes tab 0 and entry 0.
        InsertTab(m_controls.pageControl, static_cast<int>(m_tabPages.size()), caption.c_str());
        m_tabPages.push_back(page);
    }
    // If the page has lost its tab, ShowPage finds no item for it and leaves no tab selected.
    ShowPage(shown);
}

void WindowView::SetText(Field field, const std::string& text)
{
    SetWindowTextA(m_controls.fields.at(field), text.c_str());
}

std::string WindowView::Text(Field field) const
{
    HWND control = m_controls.fields.at(field);
    // One more than the length makes room for the closing null, and the count really copied then
    // sets the size: "abc" gets a buffer of 4 and is cut back to 3.
    std::string text(static_cast<size_t>(GetWindowTextLengthA(control)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

void WindowView::SetChecked(Field field, bool checked)
{
    SendMessageA(m_controls.fields.at(field), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool WindowView::Checked(Field field) const
{
    return SendMessageA(m_controls.fields.at(field), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void WindowView::SetLabel(Label label, const std::string& text)
{
    switch (label) {
    case Label::lblInfo:
        SetWindowTextA(m_controls.info, text.c_str());
        break;
    case Label::lblVersion1:
        SetWindowTextA(m_controls.versionLabels[0], text.c_str());
        break;
    case Label::lblVersion2:
        SetWindowTextA(m_controls.versionLabels[1], text.c_str());
        break;
    case Label::TabUpload:
        // Kept in a member because every rebuild of the tabs needs the caption again.
        m_uploadCaption = text;
        RebuildTabs();
        break;
    }
}

void WindowView::SetEnabled(Action action, bool enabled)
{
    if (action == Action::btnApply || action == Action::btnOk) {
        HWND button = action == Action::btnApply ? m_controls.applyButton : m_controls.okButton;
        // A disabled button would keep the focus, and with it the keyboard.
        if (!enabled && GetFocus() == button)
            SetFocus(m_controls.cancelButton);
        EnableWindow(button, enabled);
        return;
    }
    // Other actions are menu items. The loop does not stop at a match, so an action listed under
    // several items changes them all, and one without an item does nothing.
    for (const ActionMenuItem& item : kActionMenuItems)
        if (item.action == action)
            EnableMenuItem(m_controls.menu, static_cast<UINT>(item.menuId),
                MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void WindowView::SetPageTabVisible(int page, bool visible)
{
    m_tabVisible[static_cast<size_t>(page)] = visible;
    RebuildTabs();
}

void WindowView::ShowPage(int page)
{
    int item = -1;
    for (size_t i = 0; i < m_tabPages.size(); ++i)
        if (m_tabPages[i] == page)
            item = static_cast<int>(i);
    // Selecting a tab from code sends no TCN_SELCHANGE, so the pages have to be updated here.
    TabCtrl_SetCurSel(m_controls.pageControl, item);
    UpdatePages();
}

int WindowView::ShownPage() const
{
    const int item = TabCtrl_GetCurSel(m_controls.pageControl);
    return item < 0 || static_cast<size_t>(item) >= m_tabPages.size() ? kNoPage
                                                                       : m_tabPages[static_cast<size_t>(item)];
}

void WindowView::ShowMessage(const MessageBoxRequest& box)
{
    UINT type = MB_OK;
    if (box.icon == BoxIcon::Information)
        type |= MB_ICONINFORMATION;
    else if (box.icon == BoxIcon::Error)
        type |= MB_ICONERROR;
    // Without an owner the box would leave the main window usable; MB_TASKMODAL disables the
    // thread's windows instead.
    if (box.screenCentred)
        MessageBoxA(nullptr, box.text.c_str(), box.caption.c_str(), type | MB_TASKMODAL);
    else
        MessageBoxA(m_controls.window, box.text.c_str(), box.caption.c_str(), type);
}

void WindowView::SetLogLineCount(LogSide side, size_t count)
{
    HWND list = m_controls.logLists[SideOf(side)];
    SendMessageA(list, LVM_SETITEMCOUNT, count, 0);
    // The list holds no text of its own, so repainting is what makes it fetch the lines again,
    // including rows whose text changed under the same count.
    InvalidateRect(list, nullptr, TRUE);
}

void WindowView::ScrollLogToLastLine(LogSide side)
{
    HWND list = m_controls.logLists[SideOf(side)];
    const auto count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    // Rows count from 0, so of 10 lines the last is 9; an empty list has no row to scroll to.
    if (count > 0)
        ListView_EnsureVisible(list, count - 1, FALSE);
}

void WindowView::SetLogStatus(LogSide side, const std::string& text)
{
    // Writes the first of the two panels and leaves the second alone.
    SendMessageA(m_controls.logStatus[SideOf(side)], SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void WindowView::Close()
{
    // Posted, not sent, so a presenter's handler that calls this finishes before the window is
    // destroyed.
    PostMessageA(m_controls.window, WM_CLOSE, 0, 0);
}

void WindowView::SetEnabled(bool enabled)
{
    // Setting a running timer again would restart its interval, so a repeated call changes
    // nothing.
    if (enabled == m_timerOn)
        return;
    m_timerOn = enabled;
    if (enabled)
        SetTimer(m_controls.window, kServiceTimerId, kServiceTimerIntervalMs, nullptr);
    else
        KillTimer(m_controls.window, kServiceTimerId);
}

}  // namespace zsr::config::win32
