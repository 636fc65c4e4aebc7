/*
 * Builds the configuration window and runs its message loop. Create registers the window classes,
 * makes the frame, has the controls laid out and then makes the presenter, which is attached to
 * the router before its FormCreate runs. The state sits in one heap-allocated Parts, because the
 * window keeps a pointer to the router inside it and that address must not move. Closing the
 * window ends the loop through the quit message that WM_DESTROY posts.
 */
#include "config/win32/MainWindow.h"

#include <commctrl.h>

#include "config/LangStrings.h"
#include "config/WindowMeasures.h"
#include "config/win32/ControlIds.h"
#include "config/win32/ControlMaker.h"
#include "config/win32/MessageRouting.h"
#include "config/win32/PageLayout.h"
#include "config/win32/WindowView.h"

namespace zsr::config::win32 {

namespace {

void RegisterClasses(HINSTANCE instance)
{
    WNDCLASSEXA page {};
    page.cbSize = sizeof page;
    page.lpfnWndProc = MessageRouter::PageWindowProc;
    page.hInstance = instance;
    page.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // A system colour given as a class brush must be its index plus one: COLOR_BTNFACE is 15 and
    // is passed as 16.
    page.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    page.lpszClassName = kPageClass;
    RegisterClassExA(&page);

    WNDCLASSEXA main {};
    main.cbSize = sizeof main;
    main.lpfnWndProc = MessageRouter::MainWindowProc;
    main.hInstance = instance;
    main.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
    main.hIconSm = main.hIcon;
    main.hCursor = LoadCursor(nullptr, IDC_ARROW);
    main.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    main.lpszClassName = kMainWindowClass;
    RegisterClassExA(&main);
}

}  // namespace

// In the order they are made: the fonts outlive the controls drawn in them,
// and the presenter is freed before the window it speaks to.
struct MainWindow::Parts {
    WindowFonts fonts;
    WindowControls controls;
    WindowView view {controls};
    MessageRouter router {controls, view};
    std::unique_ptr<TMainForm> form;

    // The body runs before the members go, so router, view and presenter still exist while
    // DestroyWindow sends its messages. If the user has closed the window already, WM_DESTROY has
    // set the handle to null and nothing is destroyed twice.
    ~Parts()
    {
        if (controls.window)
            DestroyWindow(controls.window);
    }
};

MainWindow::MainWindow(std::unique_ptr<Parts> parts) : m_parts(std::move(parts)) {}

MainWindow::~MainWindow() = default;

std::unique_ptr<MainWindow> MainWindow::Create(HINSTANCE instance, const MainWindowSetup& setup)
{
    INITCOMMONCONTROLSEX commonControls {sizeof commonControls, ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES |
                                                                     ICC_BAR_CLASSES | ICC_UPDOWN_CLASS |
                                                                     ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&commonControls);
    RegisterClasses(instance);

    auto parts = std::make_unique<Parts>();
    WindowControls& controls = parts->controls;
    controls.menu = MakeMainMenu(controls.languageMenu);

    // No WS_CLIPCHILDREN: the group box leaves its inside to the window below it.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTEXTHELP | WS_EX_CONTROLPARENT;
    RECT frame {0, 0, kClientWidth, kClientHeight};
    // The constants measure the client area; this adds the caption, the borders and, through TRUE,
    // one line of menu.
    AdjustWindowRectEx(&frame, style, TRUE, exStyle);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    controls.window = CreateWindowExA(exStyle, kMainWindowClass, kWindowCaption, style, x, y, width, height, nullptr,
        controls.menu, instance, &parts->router);
    if (!controls.window)
        return nullptr;
    LayOutWindow(ControlMaker(instance, parts->fonts), controls);
    parts->view.UpdatePages();

    // The view is passed twice, since it serves both as the presenter's view and as its service
    // timer.
    parts->form = std::make_unique<TMainForm>(MainFormParts {
        parts->view, parts->view, setup.serviceProgram, setup.services, setup.programFolder, setup.versionText});
    // Attached first, because a text that FormCreate sets in an edit box comes back at once as
    // EN_CHANGE and has to find the presenter.
    parts->router.Attach(*parts->form);
    // On failure parts is freed here, which destroys the window and so also leaves a quit message
    // in the thread's queue.
    if (!parts->form->FormCreate())
        return nullptr;
    return std::unique_ptr<MainWindow>(new MainWindow(std::move(parts)));
}

void MainWindow::Show()
{
    HWND window = m_parts->controls.window;
    // The first ShowWindow of a process takes the show state its starter
    // asked for (SW_HIDE from the tray); the second is obeyed.
    ShowWindow(window, SW_SHOWNORMAL);
    if (!IsWindowVisible(window))
        ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    SetForegroundWindow(window);
    // The keyboard starts at the first box of the shown page.
    if (HWND first = GetNextDlgTabItem(window, nullptr, FALSE))
        SetFocus(first);
}

HWND MainWindow::Handle() const
{
    return m_parts->controls.window;
}

int RunMessageLoop(HWND window)
{
    MSG message {};
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        // A message that IsDialogMessageA takes has been processed already and must not be
        // dispatched a second time.
        if (IsWindow(window) && IsDialogMessageA(window, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}

}  // namespace zsr::config::win32
