// TFoLog: centred, 421 x 375, at least 300 x 300; toolbar Save/Print with
// hints and Ctrl+S/Ctrl+P; owner-data report list, or in its place the
// reason the log cannot be shown, centred.
#include "tray/win32/LogWindow.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <array>

#include "tray/win32/GdiPrinting.h"
#include "tray/win32/MessageText.h"
#include "apps/resources/TrayResources.h"

namespace zsr::tray::win32 {
namespace {

// Shows one log in its own window and returns when that is closed. ShowLogWindow creates the
// window with a LogWindowFace from its stack; the window procedure keeps the pointer in the
// window's user data and passes messages on to it. WM_CREATE makes the toolbar and the list and
// then hands the face to the presenter as its view. From then on Save and Print go to the
// presenter, and the list fetches its cell texts from it through Notify and FillCell. The face
// must outlive the window, which uses its font and hints.
constexpr int kSaveCommand = kLogSaveCommand;
constexpr int kPrintCommand = kLogPrintCommand;
constexpr int kListId = 201;
constexpr int kToolbarId = 202;
constexpr int kReasonId = 203;
// Around the reason, as the Qt window's label has it.
constexpr int kReasonMargin = 12;

// The same id marks the toolbar button, the accelerator and the sender of the tooltip's request,
// so one number leads from each of them to the action.
int CommandOf(LogAction action) { return action == LogAction::Save ? kSaveCommand : kPrintCommand; }

// The filter's "name|pattern|..." pairs as the dialog wants them:
// NUL-separated, two NULs at the end.
std::string DialogFilter(const std::string& filter)
{
    // `Logs|*.log` becomes Logs, NUL, *.log, NUL, NUL: the first added NUL ends the last pattern,
    // the second ends the list.
    std::string text(filter);
    std::replace(text.begin(), text.end(), '|', '\0');
    text.append(2, '\0');
    return text;
}

// The child is made without a size; LayOut places it later. It stays hidden unless `style` has
// WS_VISIBLE. A child window has no menu, so its id travels in that parameter.
HWND MakeChild(HWND window, DWORD extended, const char* windowClass, DWORD style, int id)
{
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
    return CreateWindowExA(extended, windowClass, "", WS_CHILD | style, 0, 0, 0, 0, window,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
}

// The window's controls, and the view its presenter speaks to.
class LogWindowFace final : public LogWindowView {
public:
    explicit LogWindowFace(LogWindowPresenter& presenter) : m_presenter(presenter) {}
    ~LogWindowFace() override
    {
        if (m_font)
            DeleteObject(m_font);
    }
    LogWindowFace(const LogWindowFace&) = delete;
    LogWindowFace& operator=(const LogWindowFace&) = delete;

    // Set by WM_CLOSE to end the loop in ShowLogWindow; it stays false when WM_QUIT ends that loop
    // instead.
    bool closed = false;

    // WM_CREATE: the controls, then what the presenter puts in them.
    void Create(HWND window)
    {
        m_window = window;
        HDC screen = GetDC(nullptr);
        m_font = CreateFontA(-MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
            FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
            DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
        ReleaseDC(nullptr, screen);

        m_toolbar = MakeChild(window, 0, TOOLBARCLASSNAMEA, WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_TOP,
            kToolbarId);
        // The toolbar must know the structure's size before buttons are added.
        SendMessageA(m_toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        SendMessageA(m_toolbar, TB_LOADIMAGES, IDB_STD_SMALL_COLOR, reinterpret_cast<LPARAM>(HINST_COMMCTRL));
        TBBUTTON buttons[2] {};
        buttons[0] = {STD_FILESAVE, kSaveCommand, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0};
        buttons[1] = {STD_PRINT, kPrintCommand, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0};
        SendMessageA(m_toolbar, TB_ADDBUTTONSA, 2, reinterpret_cast<LPARAM>(buttons));
        SendMessageA(m_toolbar, TB_SETBUTTONSIZE, 0, MAKELPARAM(24, 22));
        SendMessageA(m_toolbar, TB_AUTOSIZE, 0, 0);

        // With LVS_OWNERDATA the list stores no rows: ShowRows gives it the count, and it asks for
        // the texts it needs by LVN_GETDISPINFO.
        m_list = MakeChild(window, WS_EX_CLIENTEDGE, WC_LISTVIEWA,
            WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, kListId);
        SendMessageA(m_list, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
        SendMessageA(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
            LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_TRACKSELECT | LVS_EX_FLATSB);

        // Comes last, since the presenter may call the view's methods from here, and they need the
        // window, toolbar and list set above.
        m_presenter.FormCreate(*this);
    }

    void LayOut()
    {
        if (!m_list)
            return;
        RECT client {};
        GetClientRect(m_window, &client);
        SendMessageA(m_toolbar, TB_AUTOSIZE, 0, 0);
        const int top = ToolbarHeight() + 1;  // a line under the toolbar
        // A toolbar 28 high in a client area 300 high puts the list at 29 with a height of 271; a
        // window too low gives 0, not a negative height.
        const int height = std::max<int>(0, client.bottom - top);
        MoveWindow(m_list, 0, top, client.right, height, TRUE);
        if (m_reason)
            PlaceReason(top, client.right, height);
    }

    void PaintToolbarLine(HDC dc) const
    {
        RECT client {};
        GetClientRect(m_window, &client);
        const int y = ToolbarHeight();
        RECT line {0, y, client.right, y + 1};
        FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
    }

    void Command(int id)
    {
        if (id == kSaveCommand)
            m_presenter.SaveExecute();
        else if (id == kPrintCommand)
            m_presenter.PrintExecute();
    }

    void Notify(const NMHDR& header, LPARAM lParam)
    {
        if (header.idFrom == kListId && header.code == LVN_GETDISPINFOA)
            FillCell(*reinterpret_cast<NMLVDISPINFOA*>(lParam));
        // For a toolbar's tooltip, idFrom is the button's command id. The tooltip gets a pointer
        // into m_hints, not a copy, so the string has to stay unchanged while it is in use.
        if (header.code == TTN_GETDISPINFOA && (header.idFrom == kSaveCommand || header.idFrom == kPrintCommand)) {
            const LogAction action = header.idFrom == kSaveCommand ? LogAction::Save : LogAction::Print;
            reinterpret_cast<NMTTDISPINFOA*>(lParam)->lpszText = const_cast<char*>(Hint(action).c_str());
        }
    }

    // The view.
    void SetCaption(const std::string& caption) override { SetWindowTextA(m_window, caption.c_str()); }

    // Expects a list without columns, as it removes none. Each column's iSubItem equals its
    // position, which FillCell uses as the index into a row.
    void SetColumns(const std::vector<LogColumn>& columns) override
    {
        for (size_t i = 0; i < columns.size(); ++i) {
            LVCOLUMNA column {};
            column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
            column.pszText = const_cast<char*>(columns[i].Title.c_str());
            column.cx = columns[i].Width;
            column.iSubItem = static_cast<int>(i);
            SendMessageA(m_list, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
        }
    }

    void SetHint(LogAction action, const std::string& hint) override { Hint(action) = hint; }

    void SetEnabled(LogAction action, bool enabled) override
    {
        SendMessageA(m_toolbar, TB_ENABLEBUTTON, CommandOf(action), MAKELPARAM(enabled ? TRUE : FALSE, 0));
    }

    void ShowRows(size_t count) override
    {
        SendMessageA(m_list, LVM_SETITEMCOUNT, count, LVSICF_NOINVALIDATEALL);
    }

    // The control is made hidden on the first call and reused afterwards. Its text is set before
    // LayOut, because PlaceReason reads it back to measure it.
    void ShowUnreadable(const std::string& text) override
    {
        if (!m_reason) {
            m_reason = MakeChild(m_window, 0, "STATIC", SS_CENTER | SS_NOPREFIX, kReasonId);
            SendMessageA(m_reason, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
        }
        SetWindowTextA(m_reason, text.c_str());
        ShowWindow(m_list, SW_HIDE);
        ShowWindow(m_reason, SW_SHOW);
        LayOut();
    }

    std::optional<std::string> AskSaveFileName(const LogSaveDialog& request) override
    {
        char name[MAX_PATH] {};
        // One buffer takes the suggestion in and the choice out. It starts zeroed and the copy
        // stops one short, so a longer name is cut to 259 characters and still ends in a NUL.
        request.StartName.copy(name, MAX_PATH - 1);
        const std::string filter = DialogFilter(request.Filter);
        OPENFILENAMEA dialog {};
        dialog.lStructSize = sizeof dialog;
        dialog.hwndOwner = m_window;
        dialog.lpstrFilter = filter.c_str();
        dialog.nFilterIndex = 1;
        dialog.lpstrFile = name;
        dialog.nMaxFile = MAX_PATH;
        dialog.lpstrDefExt = request.DefaultExtension.c_str();
        dialog.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER;
        if (!GetSaveFileNameA(&dialog))
            return std::nullopt;
        return std::string(name);
    }

    void ShowError(const std::string& message) override { ShowErrorMessage(m_window, message); }

    std::unique_ptr<LogPrinter> DefaultPrinter() override { return DefaultGdiPrinter(); }

private:
    int ToolbarHeight() const
    {
        RECT bar {};
        GetWindowRect(m_toolbar, &bar);
        return bar.bottom - bar.top;
    }

    // The reason's lines centred in the list's place, inside a margin.
    void PlaceReason(int top, int width, int height)
    {
        // In a place of 400 x 300 the inside is 376 x 276, and a text 36 high starts 12 + (276 -
        // 36) / 2 = 132 below `top`. A text taller than the inside is cut to it and starts at the
        // margin.
        const int innerWidth = std::max(0, width - 2 * kReasonMargin);
        const int innerHeight = std::max(0, height - 2 * kReasonMargin);
        std::string text(static_cast<size_t>(GetWindowTextLengthA(m_reason)) + 1, '\0');
        text.resize(static_cast<size_t>(GetWindowTextA(m_reason, text.data(), static_cast<int>(text.size()))));
        RECT measured {0, 0, innerWidth, 0};
        HDC dc = GetDC(m_reason);
        // DrawText measures with the font selected in the context, so the control's own font goes
        // in first. DT_CALCRECT draws nothing and only sets the rectangle.
        HGDIOBJ old = SelectObject(dc, m_font);
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &measured,
            DT_CALCRECT | DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, old);
        ReleaseDC(m_reason, dc);
        const int textHeight = std::min<int>(measured.bottom, innerHeight);
        MoveWindow(m_reason, kReasonMargin, top + kReasonMargin + (innerHeight - textHeight) / 2, innerWidth,
            textHeight, TRUE);
    }

    void FillCell(NMLVDISPINFOA& info)
    {
        if (!(info.item.mask & LVIF_TEXT) || info.item.cchTextMax <= 0)
            return;
        const auto index = static_cast<size_t>(info.item.iItem);
        const auto column = static_cast<size_t>(info.item.iSubItem);
        if (column >= kLogColumnCount)
            return;
        // The list asks once per column: the row is read once.
        if (index != m_cachedIndex) {
            m_cachedRow = m_presenter.Row(index);
            m_cachedIndex = index;
        }
        const std::string& text = m_cachedRow[column];
        // The buffer's size counts the terminator: with cchTextMax 260 at most 259 characters are
        // copied, and a longer text is cut.
        const size_t length = std::min(text.size(), static_cast<size_t>(info.item.cchTextMax - 1));
        text.copy(info.item.pszText, length);
        info.item.pszText[length] = '\0';
    }

    std::string& Hint(LogAction action) { return m_hints[action == LogAction::Save ? 0 : 1]; }

    LogWindowPresenter& m_presenter;
    HWND m_window = nullptr;
    HWND m_toolbar = nullptr;
    HWND m_list = nullptr;
    HWND m_reason = nullptr;
    HFONT m_font = nullptr;
    std::array<std::string, 2> m_hints;
    // Stands for no row yet, so the first request reads one.
    size_t m_cachedIndex = SIZE_MAX;
    LogRow m_cachedRow;
};

// Null until WM_NCCREATE has stored the pointer. Messages sent earlier, such as WM_GETMINMAXINFO,
// find none, hence the checks in the procedure.
LogWindowFace* FaceOf(HWND window) { return reinterpret_cast<LogWindowFace*>(GetWindowLongPtrA(window, GWLP_USERDATA)); }

LRESULT CALLBACK LogWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LogWindowFace* face = FaceOf(window);
    switch (message) {
    case WM_NCCREATE:
        // The creation parameter is the face that ShowLogWindow passed. The message then goes on
        // to DefWindowProc, whose result lets the creation continue.
        SetWindowLongPtrA(window, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
        break;
    case WM_CREATE:
        face->Create(window);
        return 0;
    case WM_SIZE:
        if (face)
            face->LayOut();
        return 0;
    case WM_GETMINMAXINFO:
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {kLogWindowMinimumSize, kLogWindowMinimumSize};
        return 0;
    // BeginPaint and EndPaint run even without a face: they validate the area, or WM_PAINT would
    // keep coming.
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (face)
            face->PaintToolbarLine(dc);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_COMMAND:
        if (face)
            face->Command(LOWORD(wParam));
        return 0;
    case WM_NOTIFY:
        if (face)
            face->Notify(*reinterpret_cast<NMHDR*>(lParam), lParam);
        return 0;
    // Posts no quit message, which would end the companion's own loop as well; the flag ends only
    // this window's loop.
    case WM_CLOSE:
        if (face)
            face->closed = true;
        DestroyWindow(window);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterLogWindowClass(HINSTANCE instance)
{
    WNDCLASSEXA windowClass {};
    windowClass.cbSize = sizeof windowClass;
    // The class stays registered after the first window, so later calls stop here. cbSize must be
    // set before asking.
    if (GetClassInfoExA(instance, kLogWindowClass, &windowClass))
        return;
    windowClass.lpfnWndProc = LogWindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(ZSR_ICON_LOG_WINDOW));
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kLogWindowClass;
    RegisterClassExA(&windowClass);
}

}  // namespace

void ShowLogWindow(HINSTANCE instance, LogWindowPresenter& presenter, const std::function<void(HWND window)>& opened)
{
    INITCOMMONCONTROLSEX controls {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    RegisterLogWindowClass(instance);

    LogWindowFace face(presenter);
    const int x = (GetSystemMetrics(SM_CXSCREEN) - kLogWindowWidth) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - kLogWindowHeight) / 2;
    // When this returns, WM_CREATE has run, so the controls are made and the presenter has had its
    // FormCreate, but the window is still hidden; `opened` gets it in that state.
    HWND window = CreateWindowExA(0, kLogWindowClass, "", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, x, y,
        kLogWindowWidth, kLogWindowHeight, nullptr, nullptr, instance, &face);
    if (!window)
        return;
    if (opened)
        opened(window);
    ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'S', kSaveCommand}, {FVIRTKEY | FCONTROL, 'P', kPrintCommand}};
    HACCEL accelerators = CreateAcceleratorTableA(keys, 2);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);

    // Modal: this loop serves the whole queue, so the companion's own timer
    // goes on while the window is open.
    MSG message;
    while (!face.closed) {
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        // A result of 0 is WM_QUIT, which is now off the queue; it is posted again with its exit
        // code, or the outer loop would never see it.
        if (got <= 0) {
            PostQuitMessage(static_cast<int>(message.wParam));  // for the companion's own loop
            break;
        }
        // A key taken as an accelerator has already reached the window as WM_COMMAND and must not
        // go to the list as well.
        if (TranslateAcceleratorA(window, accelerators, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    DestroyAcceleratorTable(accelerators);
    // The window is still there only if the loop ended without WM_CLOSE; it must go while `face`
    // exists.
    if (IsWindow(window))
        DestroyWindow(window);
}

}  // namespace zsr::tray::win32
