/*
 * Turns the window's messages into calls on the presenter and the view. Controls on a page notify
 * the page, which passes their messages up to the main window; there Route sorts them by kind,
 * OnCommand looks up the id in the tables and OnNotify goes by the notification code. Until a
 * presenter is attached its handlers are skipped, while tab changes, number arrows and drawing
 * already work.
 */
#include "config/win32/MessageRouting.h"

#include <commctrl.h>

#include <string>

#include "config/win32/ControlTables.h"
#include "config/win32/EditBoxes.h"
#include "config/win32/Logo.h"

namespace zsr::config::win32 {

namespace {

// A check box reports a change as a click, an edit box as EN_CHANGE. OnCommand drops the other
// codes of a field, such as those for gaining or losing the focus.
UINT ChangeCode(FieldKind kind)
{
    return kind == FieldKind::CheckBox ? BN_CLICKED : EN_CHANGE;
}

}  // namespace

LRESULT CALLBACK MessageRouter::MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Stores the router that CreateWindowExA was given. WM_GETMINMAXINFO can arrive even before
    // this message, so a window without a router yet falls back to the default procedure.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* router = reinterpret_cast<MessageRouter*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!router)
        return DefWindowProcA(window, message, wParam, lParam);
    return router->Route(window, message, wParam, lParam);
}

LRESULT CALLBACK MessageRouter::PageWindowProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_DRAWITEM:
        // The result has to travel back as well: for the colour messages it is the brush that the
        // control paints with.
        return SendMessageA(GetAncestor(page, GA_ROOT), message, wParam, lParam);
    default:
        return DefWindowProcA(page, message, wParam, lParam);
    }
}

LRESULT MessageRouter::Route(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_NOTIFY:
        return OnNotify(*reinterpret_cast<NMHDR*>(lParam));
    case WM_INITMENUPOPUP:
        if (m_form && reinterpret_cast<HMENU>(wParam) == m_controls.languageMenu)
            m_form->LanguagesMenuClick();
        return 0;
    case WM_TIMER:
        if (m_form && wParam == kServiceTimerId)
            m_form->TimerServiceTimer();
        return 0;
    case WM_CTLCOLORSTATIC:
        // Read-only and disabled edit boxes send this message too, so the handle decides.
        if (reinterpret_cast<HWND>(lParam) == m_controls.info) {
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, RGB(255, 0, 0));
            SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        }
        break;
    case WM_DRAWITEM: {
        auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (draw->CtlID == kIdLogo1 || draw->CtlID == kIdLogo2) {
            DrawLogo(draw->hDC, draw->rcItem, draw->CtlID == kIdLogo1 ? LogoArrow::Up : LogoArrow::Down);
            return TRUE;
        }
        break;
    }
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        // The timer is stopped while the handle is still known; clearing the handle then keeps
        // ~Parts from destroying the window again.
        m_view.SetEnabled(false);
        m_controls.window = nullptr;
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void MessageRouter::OnCommand(int id, int code, HWND control)
{
    if (!m_form)
        return;
    // Fields come first, and a field's message that is no change ends here without reaching the
    // other tables.
    if (const FieldControl* field = FieldControlWithId(id); field && control) {
        if (static_cast<UINT>(code) == ChangeCode(field->kind))
            m_form->OnChange(field->field);
        return;
    }
    // Buttons tell more than clicks; menu items and Esc come without a control.
    if (control && code != BN_CLICKED)
        return;
    for (const CommandRoute& route : kCommandRoutes)
        if (route.id == id)
            return (m_form->*route.handler)();
    for (const FolderButton& button : kFolderButtons)
        if (button.id == id)
            return PickFolderInto(m_controls.window, m_controls.fields.at(button.box));
}

LRESULT MessageRouter::OnNotify(NMHDR& header)
{
    if (header.code == TCN_SELCHANGE) {
        m_view.UpdatePages();
        return 0;
    }
    // A virtual list asks for a row's text when it needs it. The line is copied because the string
    // dies in this block, and lstrcpynA cuts it to fit: a buffer of 260 takes 259 characters and
    // the closing null.
    if (header.code == LVN_GETDISPINFOA && m_form) {
        auto& display = reinterpret_cast<NMLVDISPINFOA&>(header);
        if (display.item.mask & LVIF_TEXT) {
            const LogSide side = header.idFrom == kIdLogListUpload ? LogSide::Upload : LogSide::Download;
            const std::string line = m_form->LogLine(side, static_cast<size_t>(display.item.iItem));
            lstrcpynA(display.item.pszText, line.c_str(), display.item.cchTextMax);
        }
        return 0;
    }
    if (header.code == UDN_DELTAPOS) {
        // The arrows step the box's own value; the control's position is not used.
        auto& delta = reinterpret_cast<NMUPDOWN&>(header);
        HWND buddy = reinterpret_cast<HWND>(SendMessageA(header.hwndFrom, UDM_GETBUDDY, 0, 0));
        StepNumberBox(buddy, delta.iDelta);
        // TRUE refuses the control's own step, so its position stays where it was.
        return TRUE;
    }
    return 0;
}

}  // namespace zsr::config::win32
