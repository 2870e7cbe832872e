/*
 * Drives modal dialogs from a list of steps while a shared set of hooks adjusts how they answer.
 * TestDialogProc logs each message before it consults Hooks(), so a hook can already find its
 * message in the log. Script::Install hands the idle hook a pointer to the script, which must
 * outlive the dialogs it drives.
 */
#include "dialog_support.h"

namespace usertest {

HINSTANCE TestModule()
{
    return GetModuleHandleA(nullptr);
}

DialogHooks& Hooks()
{
    static DialogHooks hooks;
    return hooks;
}

INT_PTR CALLBACK TestDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Log().Add(dlg, msg, wParam, lParam);
    switch (msg) {
    case WM_INITDIALOG:
        if (Hooks().onInit)
            Hooks().onInit(dlg);
        return Hooks().initResult;
    case WM_COMMAND: {
        WORD id = LOWORD(wParam);
        if (Hooks().onCommand && Hooks().onCommand(dlg, id, HIWORD(wParam)))
            return TRUE;
        if (id == IDOK || id == IDCANCEL || id == 1003) {
            EndDialog(dlg, id);
            return TRUE;
        }
        return FALSE;
    }
    }
    return FALSE;
}

void Script::Then(std::function<void()> step)
{
    m_steps.push_back([step] {
        step();
        return true;
    });
}

void Script::ThenWait(std::function<bool()> step)
{
    m_steps.push_back(std::move(step));
}

void Script::Install()
{
    kodrin::ui::SetIdleHook([this] {
        if (m_next < m_steps.size()) {
            // At most one step runs per idle call, and a step that returns false is run again at
            // the next one.
            if (m_steps[m_next]())
                ++m_next;
            return;
        }
        // The script is over but a dialog still waits: end whatever is up so that the test fails
        // rather than hangs.
        ADD_FAILURE() << "the script ended while a dialog was still running";
        // Three overruns try to end the active dialog with -2, and the fourth aborts the process.
        if (++m_overrun > 3)
            std::abort();
        if (HWND active = GetActiveWindow())
            EndDialog(active, -2);
    });
}

HWND DialogWithCaption(const char* caption)
{
    kodrin::ui::WindowQuery q;
    q.className = "#32770";
    q.text = caption;
    return kodrin::ui::FindWindowMatching(q);
}

} // namespace usertest
