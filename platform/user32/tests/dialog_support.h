// Running a modal dialog of the test module with a script of steps done whenever it waits for input.
#pragma once

#include "ui_fixture.h"

#include <functional>
#include <vector>

namespace usertest {

HINSTANCE TestModule();

// The dialog procedure of the tests: logs its messages, ends the dialog on IDOK, IDCANCEL and
// IDC_OPT, and answers WM_INITDIALOG with `InitResult()`.
INT_PTR CALLBACK TestDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
struct DialogHooks {
    INT_PTR initResult = TRUE;
    std::function<void(HWND)> onInit;
    std::function<bool(HWND, WORD id, WORD code)> onCommand; // true when it handled the command
};
DialogHooks& Hooks();

// Each step runs the next time the program waits for input; a step returns false to wait for another
// idle moment before the next one. After the last step the dialog is expected to have ended.
class Script {
public:
    void Then(std::function<void()> step);
    void ThenWait(std::function<bool()> step);
    void Install();
    bool Finished() const { return m_next >= m_steps.size(); }

private:
    std::vector<std::function<bool()>> m_steps;
    size_t m_next = 0;
    int m_overrun = 0;
};

// The visible top-level dialog with this caption.
HWND DialogWithCaption(const char* caption);

} // namespace usertest
