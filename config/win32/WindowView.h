// The presenter's view of the Win32 window: each call of MainFormView turned
// into control messages, the top pages' tabs kept to the visible pages, and
// the status poll's timer on the window.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "config/FormTexts.h"
#include "config/MainFormView.h"
#include "config/win32/PageLayout.h"
#include "config/win32/WindowControls.h"

namespace zsr::config::win32 {

class WindowView final : public MainFormView, public ServiceTimer {
public:
    // `controls` are laid out, with both top tabs in place.
    explicit WindowView(WindowControls& controls) : m_controls(controls) {}

    // Shows the inner page chosen on the shown side's tabs, and nothing of
    // the other side; after every change of a tab.
    void UpdatePages();

    // MainFormView
    void SetText(Field field, const std::string& text) override;
    std::string Text(Field field) const override;
    void SetChecked(Field field, bool checked) override;
    bool Checked(Field field) const override;
    void SetLabel(Label label, const std::string& text) override;
    void SetEnabled(Action action, bool enabled) override;
    void SetPageTabVisible(int page, bool visible) override;
    void ShowPage(int page) override;
    int ShownPage() const override;
    void ShowMessage(const MessageBoxRequest& box) override;
    void SetLogLineCount(LogSide side, size_t count) override;
    void ScrollLogToLastLine(LogSide side) override;
    void SetLogStatus(LogSide side, const std::string& text) override;
    void Close() override;

    // ServiceTimer
    void SetEnabled(bool enabled) override;

private:
    void RebuildTabs();

    WindowControls& m_controls;
    std::array<bool, 2> m_tabVisible {true, true};
    // The top page of each tab, left to right.
    std::vector<int> m_tabPages {kPageUpload, kPageDownload};
    // Until the presenter names the upload page.
    std::string m_uploadCaption = TextOf(FormText::PageUpload);
    bool m_timerOn = false;
};

}  // namespace zsr::config::win32
