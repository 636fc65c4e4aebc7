// TFoLog: centred, 421 x 375, at least 300 x 300; toolbar Save/Print with
// hints and Ctrl+S/Ctrl+P; owner-data report list Time/Title/Description.
#include "tray/win32/LogWindow.h"

#include <commctrl.h>
#include <commdlg.h>

#include <memory>
#include <optional>

#include "tray/win32/GdiPrinting.h"
#include "tray/win32/MessageText.h"
#include "tray/resources/TrayResources.h"
#include "tray/logwindow/LogWindowModel.h"

namespace zsr::tray::win32 {
namespace {

constexpr int kSaveCommand = kLogSaveCommand;
constexpr int kPrintCommand = kLogPrintCommand;
constexpr int kListId = 201;
constexpr int kToolbarId = 202;

struct LogWindowState {
    std::string caption;
    LogWindowModel model;
    HWND toolbar = nullptr;
    HWND list = nullptr;
    HFONT font = nullptr;
    bool closed = false;
    // The row the list asked for last: it asks once per column.
    size_t cachedIndex = SIZE_MAX;
    LogEntry cachedRow;
};

LogWindowState* StateOf(HWND window) { return reinterpret_cast<LogWindowState*>(GetWindowLongPtrA(window, GWLP_USERDATA)); }

// "CSV File (*.csv)|*.csv|..." as the dialog wants it: NUL-separated, two NULs at the end.
std::string DialogFilter(const char* filter)
{
    std::string text(filter);
    for (char& c : text)
        if (c == '|')
            c = '\0';
    text.append(2, '\0');
    return text;
}

void SaveExecute(HWND window, LogWindowState& state)
{
    char name[MAX_PATH] {};
    state.model.LastSaveName.copy(name, MAX_PATH - 1);
    const std::string filter = DialogFilter(kLogSaveFilter);
    OPENFILENAMEA dialog {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = window;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = name;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrDefExt = kLogSaveDefaultExtension;
    dialog.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER;
    if (!GetSaveFileNameA(&dialog))
        return;
    state.model.LastSaveName = name;
    try {
        state.model.Save(name);
    } catch (const std::exception& failure) {
        ShowErrorMessage(window, failure.what());
    }
}

void PrintExecute(HWND window, LogWindowState& state)
{
    try {
        std::vector<std::string> lines;
        lines.reserve(state.model.RowCount());
        for (size_t i = 0; i < state.model.RowCount(); ++i)
            lines.push_back(state.model.ExportLineAt(i));
        PrintLines(state.caption, lines);
    } catch (const std::exception& failure) {
        ShowErrorMessage(window, failure.what());
    }
}

void FillCell(LogWindowState& state, NMLVDISPINFOA& info)
{
    if (!(info.item.mask & LVIF_TEXT) || info.item.cchTextMax <= 0)
        return;
    const size_t index = static_cast<size_t>(info.item.iItem);
    if (index >= state.model.RowCount())
        return;
    if (index != state.cachedIndex) {
        state.cachedRow = state.model.Row(index);
        state.cachedIndex = index;
    }
    const std::string& text = info.item.iSubItem == 0 ? state.cachedRow.Time
        : info.item.iSubItem == 1                     ? state.cachedRow.Title
                                                      : state.cachedRow.Description;
    const size_t length = std::min(text.size(), static_cast<size_t>(info.item.cchTextMax - 1));
    text.copy(info.item.pszText, length);
    info.item.pszText[length] = '\0';
}

void AddColumn(HWND list, int index, const char* title, int width)
{
    LVCOLUMNA column {};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = const_cast<char*>(title);
    column.cx = width;
    column.iSubItem = index;
    SendMessageA(list, LVM_INSERTCOLUMNA, index, reinterpret_cast<LPARAM>(&column));
}

void CreateChildren(HWND window, LogWindowState& state)
{
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
    HDC screen = GetDC(nullptr);
    state.font = CreateFontA(-MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
        DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
    ReleaseDC(nullptr, screen);

    state.toolbar = CreateWindowExA(0, TOOLBARCLASSNAMEA, "",
        WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_TOP, 0, 0, 0, 0, window,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kToolbarId)), instance, nullptr);
    SendMessageA(state.toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageA(state.toolbar, TB_LOADIMAGES, IDB_STD_SMALL_COLOR, reinterpret_cast<LPARAM>(HINST_COMMCTRL));
    TBBUTTON buttons[2] {};
    buttons[0] = {STD_FILESAVE, kSaveCommand, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0};
    buttons[1] = {STD_PRINT, kPrintCommand, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0};
    SendMessageA(state.toolbar, TB_ADDBUTTONSA, 2, reinterpret_cast<LPARAM>(buttons));
    SendMessageA(state.toolbar, TB_SETBUTTONSIZE, 0, MAKELPARAM(24, 22));
    SendMessageA(state.toolbar, TB_AUTOSIZE, 0, 0);

    state.list = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, 0, 0, 0, 0, window,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), instance, nullptr);
    SendMessageA(state.list, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
    SendMessageA(state.list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
        LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_TRACKSELECT | LVS_EX_FLATSB);
    AddColumn(state.list, 0, "Time", 115);
    AddColumn(state.list, 1, "Title", 120);
    AddColumn(state.list, 2, "Description", 150);
    SendMessageA(state.list, LVM_SETITEMCOUNT, state.model.RowCount(), LVSICF_NOINVALIDATEALL);
}

void LayOut(HWND window, LogWindowState& state)
{
    RECT client {};
    GetClientRect(window, &client);
    SendMessageA(state.toolbar, TB_AUTOSIZE, 0, 0);
    RECT bar {};
    GetWindowRect(state.toolbar, &bar);
    const int top = bar.bottom - bar.top + 1;  // a line under the toolbar
    MoveWindow(state.list, 0, top, client.right, std::max<LONG>(0, client.bottom - top), TRUE);
}

LRESULT CALLBACK LogWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LogWindowState* state = StateOf(window);
    switch (message) {
    case WM_NCCREATE:
        SetWindowLongPtrA(window, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
        break;
    case WM_CREATE:
        CreateChildren(window, *state);
        return 0;
    case WM_SIZE:
        if (state && state->list)
            LayOut(window, *state);
        return 0;
    case WM_GETMINMAXINFO:
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {300, 300};
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (state && state->toolbar) {
            RECT bar {};
            GetWindowRect(state->toolbar, &bar);
            RECT client {};
            GetClientRect(window, &client);
            const int y = bar.bottom - bar.top;
            RECT line {0, y, client.right, y + 1};
            FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
        }
        EndPaint(window, &paint);
        return 0;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == kSaveCommand)
            SaveExecute(window, *state);
        else if (LOWORD(wParam) == kPrintCommand)
            PrintExecute(window, *state);
        return 0;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->idFrom == kListId && header->code == LVN_GETDISPINFOA)
            FillCell(*state, *reinterpret_cast<NMLVDISPINFOA*>(lParam));
        if (header->code == TTN_GETDISPINFOA) {
            auto* tip = reinterpret_cast<NMTTDISPINFOA*>(lParam);
            if (header->idFrom == kSaveCommand)
                tip->lpszText = const_cast<char*>("Save");
            else if (header->idFrom == kPrintCommand)
                tip->lpszText = const_cast<char*>("Print");
        }
        return 0;
    }
    case WM_CLOSE:
        state->closed = true;
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        if (state && state->font)
            DeleteObject(state->font);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterLogWindowClass(HINSTANCE instance)
{
    WNDCLASSEXA windowClass {};
    windowClass.cbSize = sizeof windowClass;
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

void ShowLogWindow(HINSTANCE instance, const std::string& caption, const std::string& path,
    const std::function<void(HWND window)>& opened)
{
    std::optional<LogWindowModel> model;
    try {
        model.emplace(LogWindowModel::FromFile(path));
    } catch (const std::exception& failure) {
        ShowErrorMessage(nullptr, failure.what());
        return;
    }
    INITCOMMONCONTROLSEX controls {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    RegisterLogWindowClass(instance);

    LogWindowState state {caption, std::move(*model)};
    constexpr int width = 421;
    constexpr int height = 375;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    HWND window = CreateWindowExA(0, kLogWindowClass, caption.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, x, y,
        width, height, nullptr, nullptr, instance, &state);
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
    while (!state.closed) {
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got <= 0) {
            PostQuitMessage(static_cast<int>(message.wParam));  // for the companion's own loop
            break;
        }
        if (TranslateAcceleratorA(window, accelerators, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    DestroyAcceleratorTable(accelerators);
    if (IsWindow(window))
        DestroyWindow(window);
}

}  // namespace zsr::tray::win32
