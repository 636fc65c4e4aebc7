/*
 * Creates the controls of the configuration window and notes the handles that the view and the
 * router work with. Layout::Window goes from the outside in: each tab control returns the area
 * left for its pages, and the pages made there are filled with that width and height. Both sides
 * run through the same code, with a Side entry giving their fields, texts and control ids. The
 * stacking order is set last, when the handles it needs exist.
 */
#include "config/win32/PageLayout.h"

#include <commctrl.h>

#include <vector>

#include "config/FormSides.h"
#include "config/FormTexts.h"
#include "config/WindowMeasures.h"
#include "config/win32/ControlTables.h"
#include "config/win32/EditBoxes.h"

namespace zsr::config::win32 {

namespace {

// One direction's controls as the shared side has them, and the numbers of
// those that only this window has.
struct Side {
    // A reference into kFormSides, so the shared description is not copied.
    const FormSide& form;
    int browse, test, upDown, logList, logStatus, refresh, version, logo, innerTabs;
};

// Index 0 is Upload and 1 Download, as in the arrays of WindowControls. The ids are filled in by
// position and are all plain ints, so a swapped pair would still compile; keep them in the order
// of the members.
constexpr Side kSides[] = {
    {kFormSides[0], kIdBrowseRootUpload, kIdTestPhpUpload, kIdUpDownUploadPort, kIdLogListUpload, kIdLogStatusUpload,
        kIdRefreshUpload, kIdVersion1, kIdLogo1, kIdInnerTabsUpload},
    {kFormSides[1], kIdBrowseRootDownload, kIdTestPhpDownload, kIdUpDownDownloadPort, kIdLogListDownload,
        kIdLogStatusDownload, kIdRefreshDownload, kIdVersion2, kIdLogo2, kIdInnerTabsDownload},
};

// Lives for a single call of Window and holds references to the maker and the handles, both of
// which belong to the caller.
class Layout {
public:
    Layout(const ControlMaker& maker, WindowControls& controls) : m_make(maker), m_controls(controls) {}

    void Window()
    {
        StatusGroup();
        const RECT sideArea = PageControl();
        std::vector<HWND> pagesInOrder;
        // Both sides get the same area and lie on top of each other; WindowView::UpdatePages later
        // shows one of them and hides the other.
        for (size_t side = 0; side < 2; ++side) {
            const RECT area = InnerTabs(side, sideArea);
            auto& pages = m_controls.pages[side];
            for (HWND& page : pages) {
                // The pages are children of the main window and not of the tab controls, so
                // selecting a tab does not show or hide them by itself.
                page = m_make.Page(m_controls.window, area);
                pagesInOrder.push_back(page);
            }
            const int width = area.right - area.left;
            OptionsPage(pages[kOptionsPage], side, width);
            ProxyPage(pages[kProxyPage], kSides[side]);
            LogPage(pages[kLogPage], side, width, area.bottom - area.top);
        }
        ButtonRow();
        // Has to come after the button row, because it places those buttons as well.
        StackingOrder(pagesInOrder);
    }

private:
    void StatusGroup()
    {
        const int inner = kClientWidth - 2 * kBorder;
        m_statusGroup = m_make.Control(m_controls.window, "BUTTON", TextOf(FormText::ServiceStatus), BS_GROUPBOX,
            Rect(kBorder, kBorder, inner, kStatusGroupHeight), kIdStatusGroup);
        // The label is a sibling of the group box, not its child, and is placed inside the frame
        // by coordinates: 8 pixels in from each side, hence the width of inner - 16.
        m_controls.info = m_make.Control(m_controls.window, "STATIC", "", SS_CENTER | SS_NOPREFIX,
            Rect(kBorder + 8, kBorder + 15, inner - 16, 16), kIdInfoLabel, 0, m_make.Fonts().status);
    }

    // The page control; returns the area its pages cover.
    RECT PageControl()
    {
        const int top = kBorder + kStatusGroupHeight;
        // The height is what remains between the status group above and the button row with its
        // border below.
        RECT area = Rect(kBorder, top, kClientWidth - 2 * kBorder, kClientHeight - kBorder - kButtonRowHeight - top);
        m_controls.pageControl = m_make.Tabs(m_controls.window, kIdPageControl, 0, area,
            {TextOf(FormText::PageUpload), TextOf(FormText::PageDownload)});
        // FALSE turns the control's outer rectangle into the part inside the tabs and edges, still
        // in the coordinates of the main window, where the pages are placed too.
        TabCtrl_AdjustRect(m_controls.pageControl, FALSE, &area);
        return area;
    }

    // One side's inner tabs at the bottom of its area; returns the area the
    // inner pages cover.
    RECT InnerTabs(size_t side, RECT area)
    {
        // The area comes in by value, so shrinking it below leaves the caller's rectangle intact
        // for the other side.
        HWND tabs = m_make.Tabs(m_controls.window, kSides[side].innerTabs, TCS_BOTTOM, area,
            {TextOf(FormText::TabOptions), TextOf(FormText::TabProxy), TextOf(FormText::TabLog)});
        m_controls.innerTabs[side] = tabs;
        TabCtrl_AdjustRect(tabs, FALSE, &area);
        return area;
    }

    // The two sides mirror each other: Upload has its logo on the right, Download on the left.
    // With a width of 400 the boxes are 400 - 104 - 32 - 70 = 194 wide. Upload's then run from 8
    // to 202, its test button ends at 270 and the logo starts at 288; Download's logo ends at 112,
    // its boxes run from 128 to 322 and its button ends at 390.
    void OptionsPage(HWND page, size_t sideIndex, int width)
    {
        const Side& side = kSides[sideIndex];
        const FormSide& form = side.form;
        const int logoWidth = 104;
        const int logoHeight = 88;
        const int logoX = form.upload ? width - logoWidth - 8 : 8;
        const int x = form.upload ? 8 : logoWidth + 24;
        const int boxWidth = width - logoWidth - 32 - 70;
        m_make.Control(page, "STATIC", "", SS_OWNERDRAW, Rect(logoX, 8, logoWidth, logoHeight), side.logo,
            WS_EX_STATICEDGE);
        m_controls.versionLabels[sideIndex] = m_make.Control(page, "STATIC", "", SS_RIGHT | SS_NOPREFIX,
            Rect(logoX, logoHeight + 14, logoWidth, 12), side.version, 0, m_make.Fonts().bold);

        m_make.Label(page, TextOf(form.folderLabel), x, 8, boxWidth + 70);
        MakeFolderBox(FieldEdit(page, form.root, x, 22, boxWidth));
        m_make.Button(page, TextOf(FormText::Browse), side.browse, Rect(x + boxWidth + 2, 22, 20, 19));
        m_make.Label(page, TextOf(form.linkLabel), x, 50, boxWidth);
        FieldEdit(page, form.php, x, 64, boxWidth);
        m_make.Button(page, TextOf(FormText::TestLink), side.test, Rect(x + boxWidth + 4, 63, 64, 21));
        // The file format exists on the Upload side alone, so this field is made once.
        if (form.upload) {
            m_make.Label(page, TextOf(FormText::FileFormat), x, 92, boxWidth);
            FieldEdit(page, Field::EditFormat, x, 106, 90);
        }
    }

    void ProxyPage(HWND page, const Side& side)
    {
        const FormSide& form = side.form;
        Note(form.enableProxy, m_make.CheckBox(page, TextOf(FormText::UsesProxy), IdOf(form.enableProxy),
                                   Rect(8, 8, 240, 16)));
        m_make.Label(page, TextOf(FormText::ServerAddress), 8, 34, 200);
        FieldEdit(page, form.host, 8, 48, 220);
        m_make.Label(page, TextOf(FormText::Port), 240, 34, 60);
        // The box is made before the arrows because they are given its handle; the router later
        // asks them for this buddy and steps its number.
        HWND port = FieldEdit(page, form.port, 240, 48, 64);
        MakeNumberBox(port);
        m_make.UpDown(page, side.upDown, port);
        m_make.Label(page, TextOf(FormText::Username), 8, 76, 140);
        FieldEdit(page, form.username, 8, 90, 140);
        m_make.Label(page, TextOf(FormText::Password), 160, 76, 140);
        HWND password = FieldEdit(page, form.password, 160, 90, 144, ES_PASSWORD);
        // Sets the asterisk outright; with ES_PASSWORD alone the mask character depends on the
        // version of the common controls.
        SendMessageA(password, EM_SETPASSWORDCHAR, '*', 0);
    }

    void LogPage(HWND page, size_t sideIndex, int width, int height)
    {
        const Side& side = kSides[sideIndex];
        const int buttonHeight = 22;
        // The list gives up 28 pixels above the status bar: a gap of 3, the button's 22 and
        // another gap of 3.
        const int listHeight = height - kLogStatusHeight - buttonHeight - 6;
        // LVS_OWNERDATA makes the list keep a row count but no text. WindowView::SetLogLineCount
        // sets the count, and MessageRouter::OnNotify supplies the lines.
        HWND list = m_make.Control(page, WC_LISTVIEWA, "",
            WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
            Rect(0, 0, width, listHeight), side.logList, WS_EX_CLIENTEDGE);
        ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
        const COLORREF grey = GetSysColor(COLOR_BTNFACE);
        ListView_SetBkColor(list, grey);
        // The cells behind the text have a background colour of their own and would otherwise
        // stand out from the grey list.
        ListView_SetTextBkColor(list, grey);
        // A report list shows no rows without a column, even with its header off. The width leaves
        // room for the vertical scroll bar, so that its appearance brings no horizontal one: 400
        // wide with a bar of 17 gives 379.
        LVCOLUMNA column {};
        column.mask = LVCF_WIDTH;
        column.cx = width - GetSystemMetrics(SM_CXVSCROLL) - 4;
        SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
        m_controls.logLists[sideIndex] = list;
        m_make.Button(page, TextOf(FormText::Refresh), side.refresh, Rect(width - 72, listHeight + 3, 70, buttonHeight));
        // Left to itself a status bar docks to the bottom of its parent and picks its own size;
        // the CCS flags make it keep this rectangle.
        HWND status = m_make.Control(page, STATUSCLASSNAMEA, "", CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER,
            Rect(0, height - kLogStatusHeight, width, kLogStatusHeight), side.logStatus);
        // The panels by their right edges.
        int parts[2] = {kLogStatusPanelWidths[0], kLogStatusPanelWidths[0] + kLogStatusPanelWidths[1]};
        SendMessageA(status, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
        m_controls.logStatus[sideIndex] = status;
    }

    void ButtonRow()
    {
        const int top = kClientHeight - kBorder - kButtonRowHeight + 8;
        const int right = kClientWidth - kBorder;
        HWND window = m_controls.window;
        // Buttons are 75 wide and stand 79 apart, which leaves gaps of 4. With right at 450 they
        // start at 213, 292 and 371.
        m_controls.okButton = m_make.Button(window, TextOf(FormText::Ok), kIdOkButton, Rect(right - 3 * 79, top, 75, 25));
        m_controls.cancelButton =
            m_make.Button(window, TextOf(FormText::Cancel), kIdCancelButton, Rect(right - 2 * 79, top, 75, 25));
        m_controls.applyButton =
            m_make.Button(window, TextOf(FormText::Apply), kIdApplyButton, Rect(right - 79, top, 75, 25));
    }

    // Pages lie over the tab controls, so they come first in the stacking
    // order (which is also the order of the Tab key).
    void StackingOrder(const std::vector<HWND>& pagesInOrder)
    {
        // The label comes before the group box, so that it lies above the box it is drawn in.
        std::vector<HWND> order {m_controls.info, m_statusGroup};
        order.insert(order.end(), pagesInOrder.begin(), pagesInOrder.end());
        order.insert(order.end(), {m_controls.innerTabs[0], m_controls.innerTabs[1], m_controls.pageControl,
                                      m_controls.okButton, m_controls.cancelButton, m_controls.applyButton});
        // Sending each control to the bottom in turn leaves the first of the list on top and the
        // last lowest. A child of the window missing from the list would end up above them all.
        for (HWND control : order)
            SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }

    HWND FieldEdit(HWND page, Field field, int x, int y, int width, DWORD style = 0)
    {
        return Note(field, m_make.Edit(page, IdOf(field), x, y, width, style));
    }

    // Keeps the handle of a field control under the presenter's name for it.
    HWND Note(Field field, HWND control)
    {
        // The view and the router look fields up with at(), which throws for a field that was
        // never noted here.
        m_controls.fields[field] = control;
        return control;
    }

    const ControlMaker& m_make;
    WindowControls& m_controls;
    HWND m_statusGroup = nullptr;
};

}  // namespace

void LayOutWindow(const ControlMaker& maker, WindowControls& controls)
{
    // The temporary Layout is gone when this statement ends, so a maker that is itself a temporary
    // of the caller outlives it.
    Layout(maker, controls).Window();
}

}  // namespace zsr::config::win32
