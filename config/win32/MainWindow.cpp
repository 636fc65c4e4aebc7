#include "config/win32/MainWindow.h"

#include <commctrl.h>

#include <array>
#include <map>
#include <vector>

#include "config/LangStrings.h"
#include "config/win32/ControlIds.h"
#include "config/win32/EditBoxes.h"
#include "config/win32/Logo.h"

namespace zsr::config::win32 {

namespace {

constexpr int kClientWidth = 454;
constexpr int kClientHeight = 273;
constexpr int kBorder = 5;
constexpr int kStatusGroupHeight = 37;
constexpr int kButtonRowHeight = 39;
constexpr int kLogStatusHeight = 20;
constexpr char kPageClass[] = "ZSRConfigPage";

constexpr int kOptions = 0;
constexpr int kProxy = 1;
constexpr int kLog = 2;

struct FieldControl {
    Field field;
    int id;
    bool checkBox;
};

constexpr FieldControl kFieldControls[] = {
    {Field::EditRootUpload, kIdEditRootUpload, false},
    {Field::EditPhpUpload, kIdEditPhpUpload, false},
    {Field::EditFormat, kIdEditFormat, false},
    {Field::cbUploadEnableProxy, kIdCbUploadEnableProxy, true},
    {Field::edUploadProxyHost, kIdEdUploadProxyHost, false},
    {Field::edUploadProxyPort, kIdEdUploadProxyPort, false},
    {Field::edUploadProxyUsername, kIdEdUploadProxyUsername, false},
    {Field::edUploadProxyPassword, kIdEdUploadProxyPassword, false},
    {Field::EditRootDownload, kIdEditRootDownload, false},
    {Field::EditPhpDownload, kIdEditPhpDownload, false},
    {Field::cbDownloadEnableProxy, kIdCbDownloadEnableProxy, true},
    {Field::edDownloadProxyHost, kIdEdDownloadProxyHost, false},
    {Field::edDownloadProxyPort, kIdEdDownloadProxyPort, false},
    {Field::edDownloadProxyUsername, kIdEdDownloadProxyUsername, false},
    {Field::edDownloadProxyPassword, kIdEdDownloadProxyPassword, false},
};

// The controls of one direction, by the identifiers of its side.
struct SideIds {
    int root, browse, php, test, enableProxy, host, port, upDown, username, password, logList, logStatus, refresh,
        version, logo;
};

constexpr SideIds kUploadIds {kIdEditRootUpload, kIdBrowseRootUpload, kIdEditPhpUpload, kIdTestPhpUpload,
    kIdCbUploadEnableProxy, kIdEdUploadProxyHost, kIdEdUploadProxyPort, kIdUpDownUploadPort,
    kIdEdUploadProxyUsername, kIdEdUploadProxyPassword, kIdLogListUpload, kIdLogStatusUpload, kIdRefreshUpload,
    kIdVersion1, kIdLogo1};
constexpr SideIds kDownloadIds {kIdEditRootDownload, kIdBrowseRootDownload, kIdEditPhpDownload, kIdTestPhpDownload,
    kIdCbDownloadEnableProxy, kIdEdDownloadProxyHost, kIdEdDownloadProxyPort, kIdUpDownDownloadPort,
    kIdEdDownloadProxyUsername, kIdEdDownloadProxyPassword, kIdLogListDownload, kIdLogStatusDownload,
    kIdRefreshDownload, kIdVersion2, kIdLogo2};

int MenuIdOf(Action action)
{
    switch (action) {
    case Action::acStart:
        return kIdMenuStart;
    case Action::acStop:
        return kIdMenuStop;
    case Action::acInstall:
        return kIdMenuInstall;
    case Action::acUninstall:
        return kIdMenuUninstall;
    default:
        return 0;
    }
}

HFONT MakeFont(int height, int weight)
{
    return CreateFontA(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Tahoma");
}

// Page windows hold the controls of one inner tab and hand their
// notifications to the main window, where the handlers are.
LRESULT CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_DRAWITEM:
        return SendMessageA(GetAncestor(page, GA_ROOT), message, wParam, lParam);
    default:
        return DefWindowProcA(page, message, wParam, lParam);
    }
}

LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void RegisterClasses(HINSTANCE instance)
{
    WNDCLASSEXA page {};
    page.cbSize = sizeof page;
    page.lpfnWndProc = PageProc;
    page.hInstance = instance;
    page.hCursor = LoadCursor(nullptr, IDC_ARROW);
    page.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    page.lpszClassName = kPageClass;
    RegisterClassExA(&page);

    WNDCLASSEXA main {};
    main.cbSize = sizeof main;
    main.lpfnWndProc = MainProc;
    main.hInstance = instance;
    main.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
    main.hIconSm = main.hIcon;
    main.hCursor = LoadCursor(nullptr, IDC_ARROW);
    main.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    main.lpszClassName = kMainWindowClass;
    RegisterClassExA(&main);
}

}  // namespace

struct MainWindow::Impl final : MainFormView, ServiceTimer {
    HINSTANCE instance = nullptr;
    HWND window = nullptr;
    HFONT font = nullptr;
    HFONT boldFont = nullptr;
    HFONT infoFont = nullptr;
    HMENU menu = nullptr;
    HMENU languageMenu = nullptr;
    HWND info = nullptr;
    HWND pageControl = nullptr;
    std::array<HWND, 2> innerTabs {};
    std::array<std::array<HWND, 3>, 2> pages {};
    std::array<HWND, 2> logLists {};
    std::array<HWND, 2> logStatus {};
    HWND okButton = nullptr;
    HWND cancelButton = nullptr;
    HWND applyButton = nullptr;
    std::map<Field, HWND> fields;
    std::map<int, Field> fieldOfId;
    std::map<int, bool> checkBoxIds;
    std::array<bool, 2> tabVisible {true, true};
    std::vector<int> tabPages;  // outer tab item -> page index
    std::string uploadCaption = "Upload";
    std::string dispLine;
    bool timerOn = false;
    std::unique_ptr<TMainForm> form;

    ~Impl() override
    {
        if (window)
            DestroyWindow(window);
        for (HFONT f : {font, boldFont, infoFont})
            if (f)
                DeleteObject(f);
    }

    HWND Make(HWND parent, const char* cls, const char* text, DWORD style, int x, int y, int width, int height,
        int id, DWORD exStyle = 0, HFONT withFont = nullptr)
    {
        HWND control = CreateWindowExA(exStyle, cls, text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, x, y,
            width, height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(withFont ? withFont : font), FALSE);
        return control;
    }

    HWND MakeLabel(HWND parent, const char* text, int x, int y, int width)
    {
        return Make(parent, "STATIC", text, SS_LEFT | SS_NOPREFIX, x, y, width, 12, -1);
    }

    HWND Edit(HWND parent, int id, int x, int y, int width, DWORD style = 0)
    {
        HWND edit = Make(parent, "EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL | style, x, y, width, 19, id,
            WS_EX_CLIENTEDGE);
        RegisterField(id, edit);
        return edit;
    }

    HWND Button(HWND parent, const char* text, int id, int x, int y, int width, int height)
    {
        return Make(parent, "BUTTON", text, WS_TABSTOP | BS_PUSHBUTTON, x, y, width, height, id);
    }

    void RegisterField(int id, HWND control)
    {
        for (const FieldControl& entry : kFieldControls) {
            if (entry.id == id) {
                fields[entry.field] = control;
                fieldOfId[id] = entry.field;
                checkBoxIds[id] = entry.checkBox;
            }
        }
    }

    HWND MakePage(const RECT& area)
    {
        return CreateWindowExA(WS_EX_CONTROLPARENT, kPageClass, "", WS_CHILD | WS_CLIPSIBLINGS,
            area.left, area.top, area.right - area.left, area.bottom - area.top, window, nullptr, instance, nullptr);
    }

    void MakeMenu()
    {
        menu = CreateMenu();
        HMENU file = CreatePopupMenu();
        AppendMenuA(file, MF_STRING, kIdMenuExit, "E&xit");
        HMENU service = CreatePopupMenu();
        AppendMenuA(service, MF_STRING | MF_GRAYED, kIdMenuStart, "Start");
        AppendMenuA(service, MF_STRING | MF_GRAYED, kIdMenuStop, "Stop");
        AppendMenuA(service, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(service, MF_STRING | MF_GRAYED, kIdMenuInstall, "Install");
        AppendMenuA(service, MF_STRING | MF_GRAYED, kIdMenuUninstall, "Uninstall");
        languageMenu = CreatePopupMenu();
        AppendMenuA(languageMenu, MF_STRING | MF_CHECKED, kIdMenuEnglish, "English");
        AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
        AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(service), "&Service");
        AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(languageMenu), "&Language");
    }

    void MakeOptionsPage(HWND page, const SideIds& ids, bool upload, int width)
    {
        const int logoWidth = 104;
        const int logoHeight = 88;
        const int logoX = upload ? width - logoWidth - 8 : 8;
        const int x = upload ? 8 : logoWidth + 24;
        const int boxWidth = width - logoWidth - 32 - 70;
        Make(page, "STATIC", "", SS_OWNERDRAW, logoX, 8, logoWidth, logoHeight, ids.logo, WS_EX_STATICEDGE);
        Make(page, "STATIC", "", SS_RIGHT | SS_NOPREFIX, logoX, logoHeight + 14, logoWidth, 12, ids.version, 0,
            boldFont);

        MakeLabel(page, upload ? "The folder with the files that will be uploaded" : "The folder where the files will be downloaded",
            x, 8, boxWidth + 70);
        MakeFolderBox(Edit(page, ids.root, x, 22, boxWidth));
        Button(page, "...", ids.browse, x + boxWidth + 2, 22, 20, 19);
        MakeLabel(page, upload ? "Link to the PHP script " : "Link to the PHP script", x, 50, boxWidth);
        Edit(page, ids.php, x, 64, boxWidth);
        Button(page, "Test link", ids.test, x + boxWidth + 4, 63, 64, 21);
        if (upload) {
            MakeLabel(page, "File format (ex: *.txt )", x, 92, boxWidth);
            Edit(page, kIdEditFormat, x, 106, 90);
        }
    }

    void MakeProxyPage(HWND page, const SideIds& ids)
    {
        HWND check = Make(page, "BUTTON", "The connection uses a proxy server", WS_TABSTOP | BS_AUTOCHECKBOX, 8, 8,
            240, 16, ids.enableProxy);
        RegisterField(ids.enableProxy, check);
        MakeLabel(page, "Server Address", 8, 34, 200);
        Edit(page, ids.host, 8, 48, 220);
        MakeLabel(page, "Port", 240, 34, 60);
        HWND port = Edit(page, ids.port, 240, 48, 64);
        MakeNumberBox(port);
        HWND upDown = CreateWindowExA(0, UPDOWN_CLASSA, "",
            WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_NOTHOUSANDS, 0, 0, 0, 0, page,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(ids.upDown)), instance, nullptr);
        SendMessageA(upDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(port), 0);
        SendMessageA(upDown, UDM_SETRANGE32, static_cast<WPARAM>(INT32_MIN), INT32_MAX);
        MakeLabel(page, "Username", 8, 76, 140);
        Edit(page, ids.username, 8, 90, 140);
        MakeLabel(page, "Password", 160, 76, 140);
        HWND password = Edit(page, ids.password, 160, 90, 144, ES_PASSWORD);
        SendMessageA(password, EM_SETPASSWORDCHAR, '*', 0);
    }

    void MakeLogPage(HWND page, const SideIds& ids, int side, int width, int height)
    {
        const int buttonHeight = 22;
        const int listHeight = height - kLogStatusHeight - buttonHeight - 6;
        HWND list = Make(page, WC_LISTVIEWA, "",
            WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0, 0,
            width, listHeight, ids.logList, WS_EX_CLIENTEDGE);
        ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
        const COLORREF grey = GetSysColor(COLOR_BTNFACE);
        ListView_SetBkColor(list, grey);
        ListView_SetTextBkColor(list, grey);
        LVCOLUMNA column {};
        column.mask = LVCF_WIDTH;
        column.cx = width - GetSystemMetrics(SM_CXVSCROLL) - 4;
        SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
        logLists[static_cast<size_t>(side)] = list;
        Button(page, "Refresh", ids.refresh, width - 72, listHeight + 3, 70, buttonHeight);
        HWND status = Make(page, STATUSCLASSNAMEA, "", CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER, 0,
            height - kLogStatusHeight, width, kLogStatusHeight, ids.logStatus);
        int parts[2] = {370, 420};
        SendMessageA(status, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
        logStatus[static_cast<size_t>(side)] = status;
    }

    void MakeControls()
    {
        const int inner = kClientWidth - 2 * kBorder;
        HWND group = Make(window, "BUTTON", " Service status ", BS_GROUPBOX, kBorder, kBorder, inner,
            kStatusGroupHeight, kIdStatusGroup);
        info = Make(window, "STATIC", "", SS_CENTER | SS_NOPREFIX, kBorder + 8, kBorder + 15, inner - 16, 16,
            kIdInfoLabel, 0, infoFont);

        const int pageTop = kBorder + kStatusGroupHeight;
        const int pageHeight = kClientHeight - kBorder - kButtonRowHeight - pageTop;
        pageControl = Make(window, WC_TABCONTROLA, "", WS_TABSTOP, kBorder, pageTop, inner, pageHeight,
            kIdPageControl);
        RebuildTabs();
        RECT outerArea {kBorder, pageTop, kBorder + inner, pageTop + pageHeight};
        TabCtrl_AdjustRect(pageControl, FALSE, &outerArea);

        std::vector<HWND> pagesInOrder;
        for (int side = 0; side < 2; ++side) {
            HWND tabs = Make(window, WC_TABCONTROLA, "", WS_TABSTOP | TCS_BOTTOM, outerArea.left, outerArea.top,
                outerArea.right - outerArea.left, outerArea.bottom - outerArea.top,
                side == 0 ? kIdInnerTabsUpload : kIdInnerTabsDownload);
            int index = 0;
            for (const char* caption : {"Options", "Proxy", "Log"}) {
                TCITEMA item {};
                item.mask = TCIF_TEXT;
                item.pszText = const_cast<char*>(caption);
                SendMessageA(tabs, TCM_INSERTITEMA, index++, reinterpret_cast<LPARAM>(&item));
            }
            innerTabs[static_cast<size_t>(side)] = tabs;
            RECT area = outerArea;
            TabCtrl_AdjustRect(tabs, FALSE, &area);
            const int width = area.right - area.left;
            const int height = area.bottom - area.top;
            const SideIds& ids = side == 0 ? kUploadIds : kDownloadIds;
            auto& sidePages = pages[static_cast<size_t>(side)];
            for (HWND& page : sidePages) {
                page = MakePage(area);
                pagesInOrder.push_back(page);
            }
            MakeOptionsPage(sidePages[kOptions], ids, side == 0, width);
            MakeProxyPage(sidePages[kProxy], ids);
            MakeLogPage(sidePages[kLog], ids, side, width, height);
        }

        const int buttonTop = kClientHeight - kBorder - kButtonRowHeight + 8;
        const int right = kClientWidth - kBorder;
        okButton = Button(window, "&Ok", kIdOkButton, right - 3 * 79, buttonTop, 75, 25);
        cancelButton = Button(window, "&Cancel", kIdCancelButton, right - 2 * 79, buttonTop, 75, 25);
        applyButton = Button(window, "&Apply", kIdApplyButton, right - 79, buttonTop, 75, 25);

        // Pages lie over the tab controls, so they come first in the stacking
        // order (which is also the order of the Tab key).
        std::vector<HWND> order {info, group};
        order.insert(order.end(), pagesInOrder.begin(), pagesInOrder.end());
        order.insert(order.end(), {innerTabs[0], innerTabs[1], pageControl, okButton, cancelButton, applyButton});
        for (HWND control : order)
            SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        UpdatePages();
    }

    void RebuildTabs()
    {
        const int shown = ShownPage();
        TabCtrl_DeleteAllItems(pageControl);
        tabPages.clear();
        for (int page = 0; page < 2; ++page) {
            if (!tabVisible[static_cast<size_t>(page)])
                continue;
            TCITEMA item {};
            item.mask = TCIF_TEXT;
            std::string caption = page == kPageUpload ? uploadCaption : "Download";
            item.pszText = caption.data();
            SendMessageA(pageControl, TCM_INSERTITEMA, tabPages.size(), reinterpret_cast<LPARAM>(&item));
            tabPages.push_back(page);
        }
        SelectPage(shown);
    }

    void SelectPage(int page)
    {
        int item = -1;
        for (size_t i = 0; i < tabPages.size(); ++i)
            if (tabPages[i] == page)
                item = static_cast<int>(i);
        TabCtrl_SetCurSel(pageControl, item);
        UpdatePages();
    }

    void UpdatePages()
    {
        const int shown = ShownPage();
        for (int side = 0; side < 2; ++side) {
            const bool sideShown = side == shown;
            HWND tabs = innerTabs[static_cast<size_t>(side)];
            if (!tabs)
                continue;
            ShowWindow(tabs, sideShown ? SW_SHOWNA : SW_HIDE);
            const int innerShown = TabCtrl_GetCurSel(tabs);
            for (int index = 0; index < 3; ++index) {
                HWND page = pages[static_cast<size_t>(side)][static_cast<size_t>(index)];
                ShowWindow(page, sideShown && index == innerShown ? SW_SHOWNA : SW_HIDE);
            }
        }
    }

    // MainFormView
    void SetText(Field field, const std::string& text) override { SetWindowTextA(fields.at(field), text.c_str()); }

    std::string Text(Field field) const override
    {
        HWND control = fields.at(field);
        std::string text(static_cast<size_t>(GetWindowTextLengthA(control)) + 1, '\0');
        text.resize(static_cast<size_t>(GetWindowTextA(control, text.data(), static_cast<int>(text.size()))));
        return text;
    }

    void SetChecked(Field field, bool checked) override
    {
        SendMessageA(fields.at(field), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    }

    bool Checked(Field field) const override
    {
        return SendMessageA(fields.at(field), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }

    void SetLabel(Label label, const std::string& text) override
    {
        switch (label) {
        case Label::lblInfo:
            SetWindowTextA(info, text.c_str());
            break;
        case Label::lblVersion1:
            SetWindowTextA(GetDlgItem(pages[0][kOptions], kIdVersion1), text.c_str());
            break;
        case Label::lblVersion2:
            SetWindowTextA(GetDlgItem(pages[1][kOptions], kIdVersion2), text.c_str());
            break;
        case Label::TabUpload:
            uploadCaption = text;
            RebuildTabs();
            break;
        }
    }

    void SetEnabled(Action action, bool enabled) override
    {
        if (action == Action::btnApply || action == Action::btnOk) {
            HWND button = action == Action::btnApply ? applyButton : okButton;
            if (!enabled && GetFocus() == button)
                SetFocus(cancelButton);
            EnableWindow(button, enabled);
            return;
        }
        EnableMenuItem(menu, static_cast<UINT>(MenuIdOf(action)), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    }

    void SetPageTabVisible(int page, bool visible) override
    {
        tabVisible[static_cast<size_t>(page)] = visible;
        RebuildTabs();
    }

    void ShowPage(int page) override { SelectPage(page); }

    int ShownPage() const override
    {
        const int item = TabCtrl_GetCurSel(pageControl);
        return item < 0 || static_cast<size_t>(item) >= tabPages.size() ? kNoPage : tabPages[static_cast<size_t>(item)];
    }

    void ShowMessage(const MessageBoxRequest& box) override
    {
        UINT type = MB_OK;
        if (box.icon == BoxIcon::Information)
            type |= MB_ICONINFORMATION;
        else if (box.icon == BoxIcon::Error)
            type |= MB_ICONERROR;
        if (box.screenCentred)
            MessageBoxA(nullptr, box.text.c_str(), box.caption.c_str(), type | MB_TASKMODAL);
        else
            MessageBoxA(window, box.text.c_str(), box.caption.c_str(), type);
    }

    void SetLogLineCount(LogSide side, size_t count) override
    {
        HWND list = logLists[side == LogSide::Upload ? 0 : 1];
        SendMessageA(list, LVM_SETITEMCOUNT, count, 0);
        InvalidateRect(list, nullptr, TRUE);
    }

    void ScrollLogToLastLine(LogSide side) override
    {
        HWND list = logLists[side == LogSide::Upload ? 0 : 1];
        const auto count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
        if (count > 0)
            ListView_EnsureVisible(list, count - 1, FALSE);
    }

    void SetLogStatus(LogSide side, const std::string& text) override
    {
        SendMessageA(logStatus[side == LogSide::Upload ? 0 : 1], SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }

    void Close() override { PostMessageA(window, WM_CLOSE, 0, 0); }

    // ServiceTimer
    void SetEnabled(bool enabled) override
    {
        if (enabled == timerOn)
            return;
        timerOn = enabled;
        if (enabled)
            SetTimer(window, kServiceTimerId, 1000, nullptr);
        else
            KillTimer(window, kServiceTimerId);
    }

    bool Enabled() const override { return timerOn; }

    // Events
    void OnCommand(int id, int code, HWND control)
    {
        if (!form)
            return;
        const auto field = fieldOfId.find(id);
        if (field != fieldOfId.end() && control) {
            if ((checkBoxIds[id] && code == BN_CLICKED) || (!checkBoxIds[id] && code == EN_CHANGE))
                form->OnChange(field->second);
            return;
        }
        if (control && code != BN_CLICKED)
            return;
        switch (id) {
        case IDCANCEL:
        case kIdCancelButton:
            form->btnCloseClick();
            break;
        case kIdOkButton:
            form->btnOkClick();
            break;
        case kIdApplyButton:
            form->btnApplyClick();
            break;
        case kIdTestPhpUpload:
            form->btnTestPhpUploadClick();
            break;
        case kIdTestPhpDownload:
            form->btnTestPhpDownloadClick();
            break;
        case kIdRefreshUpload:
            form->btnRefreshUploadClick();
            break;
        case kIdRefreshDownload:
            form->btnRefreshDownloadClick();
            break;
        case kIdBrowseRootUpload:
            PickFolderInto(window, fields.at(Field::EditRootUpload));
            break;
        case kIdBrowseRootDownload:
            PickFolderInto(window, fields.at(Field::EditRootDownload));
            break;
        case kIdMenuExit:
            form->ExitMenuClick();
            break;
        case kIdMenuStart:
            form->btnStartClick();
            break;
        case kIdMenuStop:
            form->btnStopClick();
            break;
        case kIdMenuInstall:
            form->acInstallExecute();
            break;
        case kIdMenuUninstall:
            form->acUninstallExecute();
            break;
        default:
            break;
        }
    }

    LRESULT OnNotify(NMHDR& header)
    {
        if (header.code == TCN_SELCHANGE) {
            UpdatePages();
            return 0;
        }
        if (header.code == LVN_GETDISPINFOA && form) {
            auto& display = reinterpret_cast<NMLVDISPINFOA&>(header);
            if (display.item.mask & LVIF_TEXT) {
                const LogSide side = header.idFrom == kIdLogListUpload ? LogSide::Upload : LogSide::Download;
                dispLine = form->LogLine(side, static_cast<size_t>(display.item.iItem));
                lstrcpynA(display.item.pszText, dispLine.c_str(), display.item.cchTextMax);
            }
            return 0;
        }
        if (header.code == UDN_DELTAPOS) {
            // The arrows step the box's own value; the control's position is not used.
            auto& delta = reinterpret_cast<NMUPDOWN&>(header);
            HWND buddy = reinterpret_cast<HWND>(SendMessageA(header.hwndFrom, UDM_GETBUDDY, 0, 0));
            StepNumberBox(buddy, delta.iDelta);
            return TRUE;
        }
        return 0;
    }
};

namespace {

LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* impl = reinterpret_cast<MainWindow::Impl*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    switch (message) {
    case WM_NCCREATE: {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        break;
    }
    case WM_COMMAND:
        if (impl)
            impl->OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_NOTIFY:
        if (impl)
            return impl->OnNotify(*reinterpret_cast<NMHDR*>(lParam));
        return 0;
    case WM_INITMENUPOPUP:
        if (impl && impl->form && reinterpret_cast<HMENU>(wParam) == impl->languageMenu)
            impl->form->LanguagesMenuClick();
        return 0;
    case WM_TIMER:
        if (impl && impl->form && wParam == kServiceTimerId)
            impl->form->TimerServiceTimer();
        return 0;
    case WM_CTLCOLORSTATIC:
        if (impl && reinterpret_cast<HWND>(lParam) == impl->info) {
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
        if (impl) {
            impl->SetEnabled(false);
            impl->window = nullptr;
        }
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

MainWindow::MainWindow(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

MainWindow::~MainWindow() = default;

std::unique_ptr<MainWindow> MainWindow::Create(HINSTANCE instance, const MainWindowSetup& setup)
{
    INITCOMMONCONTROLSEX controls {sizeof controls, ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES |
                                                         ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    RegisterClasses(instance);

    auto impl = std::make_unique<Impl>();
    impl->instance = instance;
    impl->font = MakeFont(9, FW_NORMAL);
    impl->boldFont = MakeFont(9, FW_BOLD);
    impl->infoFont = MakeFont(11, FW_BOLD);
    impl->MakeMenu();

    // No WS_CLIPCHILDREN: the group box leaves its inside to the window below it.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTEXTHELP | WS_EX_CONTROLPARENT;
    RECT frame {0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&frame, style, TRUE, exStyle);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    impl->window = CreateWindowExA(exStyle, kMainWindowClass, kWindowCaption, style, x, y, width, height, nullptr,
        impl->menu, instance, impl.get());
    if (!impl->window)
        return nullptr;
    impl->MakeControls();

    impl->form = std::make_unique<TMainForm>(MainFormParts {
        *impl, *impl, setup.serviceProgram, setup.services, setup.programFolder, setup.versionText});
    if (!impl->form->FormCreate())
        return nullptr;
    return std::unique_ptr<MainWindow>(new MainWindow(std::move(impl)));
}

void MainWindow::Show()
{
    // The first ShowWindow of a process takes the show state its starter
    // asked for (SW_HIDE from the tray); the second is obeyed.
    ShowWindow(m_impl->window, SW_SHOWNORMAL);
    if (!IsWindowVisible(m_impl->window))
        ShowWindow(m_impl->window, SW_SHOWNORMAL);
    UpdateWindow(m_impl->window);
    SetForegroundWindow(m_impl->window);
    // The keyboard starts at the first box of the shown page.
    if (HWND first = GetNextDlgTabItem(m_impl->window, nullptr, FALSE))
        SetFocus(first);
}

HWND MainWindow::Handle() const
{
    return m_impl->window;
}

TMainForm& MainWindow::Form()
{
    return *m_impl->form;
}

int RunMessageLoop(HWND window)
{
    MSG message {};
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (IsWindow(window) && IsDialogMessageA(window, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}

}  // namespace zsr::config::win32
