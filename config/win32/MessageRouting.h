// The window's messages to the presenter: commands through the routing
// tables, tab changes, the lines of the virtual log lists, the number boxes'
// arrows, the status timer's ticks, the status text's colour and the logos.
#pragma once

#include <windows.h>

#include "config/MainForm.h"
#include "config/win32/WindowControls.h"
#include "config/win32/WindowView.h"

namespace zsr::config::win32 {

class MessageRouter {
public:
    MessageRouter(WindowControls& controls, WindowView& view) : m_controls(controls), m_view(view) {}
    MessageRouter(const MessageRouter&) = delete;
    MessageRouter& operator=(const MessageRouter&) = delete;

    // Handlers run from here on; before, the window only draws.
    void Attach(TMainForm& form) { m_form = &form; }

    // The main window's procedure; the router comes as the creation parameter.
    static LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Page windows hold the controls of one inner tab and hand their
    // notifications to the main window.
    static LRESULT CALLBACK PageWindowProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

private:
    LRESULT Route(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OnCommand(int id, int code, HWND control);
    LRESULT OnNotify(NMHDR& header);

    WindowControls& m_controls;
    WindowView& m_view;
    TMainForm* m_form = nullptr;
};

}  // namespace zsr::config::win32
