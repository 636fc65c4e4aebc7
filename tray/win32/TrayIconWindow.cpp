// Shell_NotifyIcon for one direction's icon.
#include "tray/win32/TrayIconWindow.h"

#include <shellapi.h>

#include "tray/resources/TrayResources.h"

namespace zsr::tray::win32 {
namespace {

// Each object pairs one hidden window with one shell icon. Requests go out through a single
// routine that fills the shell's structure, with the window and a fixed identifier naming the
// icon. Clicks come back to that window as a callback message, and the window procedure finds the
// object through a pointer stored at creation and calls the matching handler. Timer ticks and the
// shell's restart broadcast take the same path.
UINT TaskbarCreatedMessage()
{
    static const UINT message = RegisterWindowMessageA("TaskbarCreated");
    return message;
}

void RegisterIconWindowClass(HINSTANCE instance, WNDPROC procedure)
{
    WNDCLASSEXA windowClass {};
    windowClass.cbSize = sizeof windowClass;
    // The class is registered once per instance; a second icon window finds it there and uses it
    // as it is.
    if (GetClassInfoExA(instance, kTrayIconWindowClass, &windowClass))
        return;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kTrayIconWindowClass;
    RegisterClassExA(&windowClass);
}

}  // namespace

TrayIconWindow::TrayIconWindow(HINSTANCE instance, TrayDirection direction, Handlers handlers)
    : m_handlers(std::move(handlers))
{
    // The three images of a direction have consecutive resource numbers, counted from the first.
    const int first = direction == TrayDirection::Upload ? ZSR_ICON_UPLOAD_FIRST : ZSR_ICON_DOWNLOAD_FIRST;
    for (int i = 0; i < 3; ++i)
        m_images[i] = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(first + i), IMAGE_ICON, 16, 16, 0));
    RegisterIconWindowClass(instance, Procedure);
    // A hidden top-level window (not message-only), so that it receives the
    // shell's broadcast "TaskbarCreated". Its name lets tests find it.
    m_window = CreateWindowExA(0, kTrayIconWindowClass, TrayTooltip(direction).c_str(), WS_POPUP, 0, 0, 0, 0, nullptr,
        nullptr, instance, this);
    // Called for its effect alone: the message number is registered by now, and later calls return
    // the stored value.
    TaskbarCreatedMessage();
}

TrayIconWindow::~TrayIconWindow()
{
    // The icon goes first, because the shell knows it by its window, which must still exist.
    Remove();
    if (m_window)
        DestroyWindow(m_window);
    // The images were loaded without LR_SHARED, so this object owns them. One that failed to load
    // is null and is skipped.
    for (HICON image : m_images)
        if (image)
            DestroyIcon(image);
}

bool TrayIconWindow::Notify(DWORD action, const TrayIconView& view)
{
    NOTIFYICONDATAA data {};
    data.cbSize = sizeof data;
    data.hWnd = m_window;
    data.uID = kTrayIconId;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kTrayCallbackMessage;
    // An index outside 0 to 2 falls back to the last image: 1 stays 1, while -1 and 3 both become
    // 2.
    const int index = view.ImageIndex >= 0 && view.ImageIndex < 3 ? view.ImageIndex : 2;
    data.hIcon = m_images[index];
    // Cuts a long tooltip to fit the shell's fixed buffer and always ends it with a null
    // character.
    lstrcpynA(data.szTip, view.Tooltip.c_str(), sizeof data.szTip);
    return Shell_NotifyIconA(action, &data) != FALSE;
}

bool TrayIconWindow::Add(const TrayIconView& view) { return Notify(NIM_ADD, view); }

bool TrayIconWindow::Change(const TrayIconView& view) { return Notify(NIM_MODIFY, view); }

// Window and identifier are enough to delete an icon, so the view can be empty. The result is
// ignored, as the icon may not be there.
void TrayIconWindow::Remove() { Notify(NIM_DELETE, {}); }

void TrayIconWindow::Handle(const std::function<void()>& handler) const
{
    // A handler may be left empty, and calling an empty std::function would throw.
    if (handler)
        handler();
}

LRESULT CALLBACK TrayIconWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The object's pointer arrives here as the last argument of CreateWindowExA and is stored for
    // all later messages.
    if (message == WM_NCCREATE) {
        SetWindowLongPtrA(window, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
        return DefWindowProcA(window, message, wParam, lParam);
    }
    auto* self = reinterpret_cast<TrayIconWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // Messages sent before WM_NCCREATE find no object yet.
    if (!self)
        return DefWindowProcA(window, message, wParam, lParam);
    if (message == kTrayCallbackMessage) {
        // For the icon's callback the low word of lParam holds the mouse or keyboard event.
        switch (LOWORD(lParam)) {
        case WM_RBUTTONUP:
        case WM_CONTEXTMENU: self->Handle(self->m_handlers.MenuRequested); break;
        case WM_LBUTTONDBLCLK: self->Handle(self->m_handlers.DoubleClicked); break;
        default: break;
        }
        return 0;
    }
    // The timer's identifier isn't checked: each timer set on this window without a callback ends
    // up here.
    if (message == WM_TIMER) {
        self->Handle(self->m_handlers.TimerElapsed);
        return 0;
    }
    // Not passed on to DefWindowProcA, which would destroy the window at once; the destructor does
    // that later.
    if (message == WM_CLOSE) {
        // Closing either icon's window ends the companion; the icons go with it.
        PostQuitMessage(0);
        return 0;
    }
    // Compared outside a switch because the number is known only at run time.
    if (message == TaskbarCreatedMessage()) {
        self->Handle(self->m_handlers.TaskbarCreated);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace zsr::tray::win32
