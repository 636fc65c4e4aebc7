/*
 * Creates the Win32 window's fonts, menu and child controls through the ANSI calls. Labels, edits,
 * buttons, check boxes and tab controls go through Control, which makes the window and then sets
 * its font; UpDown and Page create theirs directly. A window does not own the font it is given, so
 * the WindowFonts object must outlive the controls.
 */
#include "config/win32/ControlMaker.h"

#include <commctrl.h>

#include <cstdint>

#include "config/FormTexts.h"
#include "config/WindowMeasures.h"
#include "config/win32/ControlIds.h"

namespace zsr::config::win32 {

namespace {

// The minus sign asks for a character height in pixels; a positive value would mean the cell
// height, leading included, and give smaller letters.
HFONT MakeFont(int height, int weight)
{
    return CreateFontA(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Tahoma");
}

// For a child window CreateWindowEx takes the control's number in its menu parameter. The step
// through INT_PTR widens the int to pointer size first.
HMENU ControlNumber(int id)
{
    return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
}

}  // namespace

WindowFonts::WindowFonts()
    : normal(MakeFont(kWindowFontPixels, FW_NORMAL)),
      bold(MakeFont(kWindowFontPixels, FW_BOLD)),
      status(MakeFont(kStatusFontPixels, FW_BOLD))
{
}

WindowFonts::~WindowFonts()
{
    // A font that could not be made is null and is skipped.
    for (HFONT font : {normal, bold, status})
        if (font)
            DeleteObject(font);
}

HMENU MakeMainMenu(HMENU& languageMenu)
{
    HMENU menu = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, kIdMenuExit, TextOf(FormText::MenuExit));
    HMENU service = CreatePopupMenu();
    AppendMenuA(service, MF_STRING | MF_GRAYED, kIdMenuStart, TextOf(FormText::MenuStart));
    AppendMenuA(service, MF_STRING | MF_GRAYED, kIdMenuStop, TextOf(FormText::MenuStop));
    AppendMenuA(service, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(service, MF_STRING | MF_GRAYED, kIdMenuInstall, TextOf(FormText::MenuInstall));
    AppendMenuA(service, MF_STRING | MF_GRAYED, kIdMenuUninstall, TextOf(FormText::MenuUninstall));
    languageMenu = CreatePopupMenu();
    AppendMenuA(languageMenu, MF_STRING | MF_CHECKED, kIdMenuEnglish, TextOf(FormText::MenuEnglish));
    // With MF_POPUP the item's number parameter carries the submenu's handle. The submenu then
    // belongs to the bar and is destroyed with it, so `languageMenu` is a borrowed handle.
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(file), TextOf(FormText::MenuFile));
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(service), TextOf(FormText::MenuService));
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(languageMenu), TextOf(FormText::MenuLanguage));
    return menu;
}

void InsertTab(HWND tabs, int index, const char* caption)
{
    TCITEMA item {};
    item.mask = TCIF_TEXT;
    // The structure also serves for reading tabs, hence the non-const pointer; inserting only
    // reads the caption.
    item.pszText = const_cast<char*>(caption);
    SendMessageA(tabs, TCM_INSERTITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

HWND ControlMaker::Control(HWND parent, const char* windowClass, const char* text, DWORD style, RECT area, int id,
    DWORD exStyle, HFONT font) const
{
    // RECT holds edges while the call wants width and height, hence the subtractions.
    HWND control = CreateWindowExA(exStyle, windowClass, text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style,
        area.left, area.top, area.right - area.left, area.bottom - area.top, parent, ControlNumber(id), m_instance,
        nullptr);
    // A null font stands for the normal one. FALSE asks for no immediate redraw.
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font : m_fonts.normal), FALSE);
    return control;
}

HWND ControlMaker::Label(HWND parent, const char* text, int x, int y, int width) const
{
    // SS_NOPREFIX shows an "&" as itself. Labels share the number -1, so none can be found by its
    // number.
    return Control(parent, "STATIC", text, SS_LEFT | SS_NOPREFIX, Rect(x, y, width, 12), -1);
}

HWND ControlMaker::Edit(HWND parent, int id, int x, int y, int width, DWORD style) const
{
    return Control(parent, "EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL | style, Rect(x, y, width, 19), id,
        WS_EX_CLIENTEDGE);
}

HWND ControlMaker::Button(HWND parent, const char* text, int id, RECT area) const
{
    return Control(parent, "BUTTON", text, WS_TABSTOP | BS_PUSHBUTTON, area, id);
}

HWND ControlMaker::CheckBox(HWND parent, const char* text, int id, RECT area) const
{
    return Control(parent, "BUTTON", text, WS_TABSTOP | BS_AUTOCHECKBOX, area, id);
}

HWND ControlMaker::UpDown(HWND parent, int id, HWND buddy) const
{
    // Created with no size: UDM_SETBUDDY then places it at the buddy's right edge and narrows the
    // buddy to make room. Without UDS_SETBUDDYINT the arrows do not write into the box themselves;
    // the parent must act on their notification.
    HWND upDown = CreateWindowExA(0, UPDOWN_CLASSA, "", WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_NOTHOUSANDS, 0,
        0, 0, 0, parent, ControlNumber(id), m_instance, nullptr);
    SendMessageA(upDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
    // The lower limit goes in wParam and the upper in lParam, here the full range of an int.
    SendMessageA(upDown, UDM_SETRANGE32, static_cast<WPARAM>(INT32_MIN), INT32_MAX);
    return upDown;
}

HWND ControlMaker::Tabs(HWND parent, int id, DWORD style, RECT area, std::initializer_list<const char*> captions) const
{
    HWND tabs = Control(parent, WC_TABCONTROLA, "", WS_TABSTOP | style, area, id);
    int index = 0;
    for (const char* caption : captions)
        InsertTab(tabs, index++, caption);
    return tabs;
}

HWND ControlMaker::Page(HWND window, const RECT& area) const
{
    // Lacks WS_VISIBLE, so it stays hidden until shown. WS_EX_CONTROLPARENT lets the Tab key reach
    // the controls inside. The class kPageClass must be registered beforehand.
    return CreateWindowExA(WS_EX_CONTROLPARENT, kPageClass, "", WS_CHILD | WS_CLIPSIBLINGS, area.left, area.top,
        area.right - area.left, area.bottom - area.top, window, nullptr, m_instance, nullptr);
}

}  // namespace zsr::config::win32
