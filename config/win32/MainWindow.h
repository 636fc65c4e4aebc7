// The configuration window on Win32: the controls of TMainForm made in code,
// their events turned into the presenter's handlers and the presenter's view
// calls turned into control messages. No decision is taken here.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "config/MainForm.h"

namespace zsr::config::win32 {

struct MainWindowSetup {
    std::string programFolder;
    std::string versionText;
    platform::ServiceControlCalls& services;
    ServiceProgramRunner& serviceProgram;
};

class MainWindow {
public:
    // Makes the window (not yet shown) and runs window creation. Null when
    // creation ends the program (both directions switched off).
    static std::unique_ptr<MainWindow> Create(HINSTANCE instance, const MainWindowSetup& setup);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Shows the window centred, also when the program was started hidden.
    void Show();
    HWND Handle() const;

private:
    struct Parts;
    explicit MainWindow(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> m_parts;
};

// Runs the thread's messages, with Tab, the & keys and Esc handled as in a
// dialog, until the window is gone.
int RunMessageLoop(HWND window);

}  // namespace zsr::config::win32
