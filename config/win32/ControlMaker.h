// Making the configuration window's parts: its fonts, its main menu and its
// child controls, each control in the window's font and with its number.
#pragma once

#include <windows.h>

#include <initializer_list>

namespace zsr::config::win32 {

// The window's font for the controls, bold for the version labels, and the
// service status's.
struct WindowFonts {
    WindowFonts();
    ~WindowFonts();
    WindowFonts(const WindowFonts&) = delete;
    WindowFonts& operator=(const WindowFonts&) = delete;

    HFONT normal = nullptr;
    HFONT bold = nullptr;
    HFONT status = nullptr;
};

// "&File", "&Service" (its items greyed) and "&Language" with "English"
// ticked; `languageMenu` gets the last one, whose opening the window reports.
HMENU MakeMainMenu(HMENU& languageMenu);

class ControlMaker {
public:
    ControlMaker(HINSTANCE instance, const WindowFonts& fonts) : m_instance(instance), m_fonts(fonts) {}

    // A visible child of `parent`; `font` defaults to the window's font.
    HWND Control(HWND parent, const char* windowClass, const char* text, DWORD style, RECT area, int id,
        DWORD exStyle = 0, HFONT font = nullptr) const;
    HWND Label(HWND parent, const char* text, int x, int y, int width) const;
    HWND Edit(HWND parent, int id, int x, int y, int width, DWORD style = 0) const;
    HWND Button(HWND parent, const char* text, int id, RECT area) const;
    HWND CheckBox(HWND parent, const char* text, int id, RECT area) const;
    // Arrows that sit at the right edge of `buddy`.
    HWND UpDown(HWND parent, int id, HWND buddy) const;
    // A tab control with `captions` as its tabs.
    HWND Tabs(HWND parent, int id, DWORD style, RECT area, std::initializer_list<const char*> captions) const;
    // A hidden window of the page class that holds one inner page's controls.
    HWND Page(HWND window, const RECT& area) const;

    const WindowFonts& Fonts() const { return m_fonts; }

private:
    HINSTANCE m_instance;
    const WindowFonts& m_fonts;
};

// Adds a tab with `caption` at `index` of a tab control.
void InsertTab(HWND tabs, int index, const char* caption);

// The rectangle from its left, top, width and height.
inline RECT Rect(int x, int y, int width, int height)
{
    return RECT {x, y, x + width, y + height};
}

inline constexpr char kPageClass[] = "ZSRConfigPage";

}  // namespace zsr::config::win32
