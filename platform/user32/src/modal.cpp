// Modal dialogs: DialogBox, its message loop, and EndDialog. Loops nest: a dialog over a dialog over
// a main window disables each owner for the length of its loop and gives it back after.
#include "dialog.h"

namespace user32 {

namespace {

INT_PTR RunModal(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param)
{
    if (owner) {
        if (!IsWindow(owner)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return -1;
        }
        owner = GetAncestor(owner, GA_ROOT);
    }
    HWND dlg = CreateDialogFromTemplate(instance, t, owner, proc, param, true);
    if (!dlg)
        return -1;
    return RunModalLoop(dlg);
}

} // namespace

INT_PTR RunModalLoop(HWND dlg)
{
    for (;;) {
        Window* w = FromHandle(dlg);
        if (!w || !w->dialog)
            return -1;
        if (w->dialog->ended)
            break;
        MSG msg;
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!(w = FromHandle(dlg)))
                return -1;
            // The dialog shows once everything its creation queued has been done.
            if (!(w->style & WS_VISIBLE) && !w->dialog->ended) {
                ShowWindow(dlg, SW_SHOWNORMAL);
                continue;
            }
            if (w->owner && !(GetWindowLongA(dlg, GWL_STYLE) & DS_NOIDLEMSG))
                SendMessageA(
                    w->owner->hwnd, WM_ENTERIDLE, 0 /* MSGF_DIALOGBOX */, reinterpret_cast<LPARAM>(dlg));
            if (!(w = FromHandle(dlg)))
                return -1;
            if (w->dialog->ended)
                break;
            WaitMessage();
            continue;
        }
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            if (!IsWindow(dlg))
                return -1;
            break;
        }
        if (!IsDialogMessageA(dlg, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    Window* w = FromHandle(dlg);
    if (!w)
        return -1;
    INT_PTR result = w->dialog->result;
    if (HWND owner = w->dialog->disabledOwner) {
        w->dialog->disabledOwner = nullptr;
        EnableWindow(owner, TRUE);
    }
    DestroyWindow(dlg);
    return result;
}

} // namespace user32

using namespace user32;

extern "C" {

INT_PTR WINAPI DialogBoxIndirectParamA(
    HINSTANCE instance, LPCDLGTEMPLATEA tmpl, HWND owner, DLGPROC proc, LPARAM param)
{
    DialogTemplate t;
    std::string error;
    if (!ParseDialogTemplate(tmpl, static_cast<size_t>(-1) / 2, &t, &error)) {
        SetLastError(ERROR_INVALID_DATA);
        return -1;
    }
    return RunModal(instance, t, owner, proc, param);
}

INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param)
{
    DialogTemplate t;
    if (!LoadDialogTemplate(instance, name, &t))
        return -1;
    return RunModal(instance, t, owner, proc, param);
}

BOOL WINAPI EndDialog(HWND dlg, INT_PTR result)
{
    Window* w = FromHandle(dlg);
    if (!w || !w->dialog) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    w->dialog->result = result;
    w->dialog->ended = true;
    if (HWND owner = w->dialog->disabledOwner) {
        w->dialog->disabledOwner = nullptr;
        EnableWindow(owner, TRUE);
    }
    if (!(w = FromHandle(dlg)))
        return TRUE;
    HWND focus = GetFocus();
    if (focus && IsChild(dlg, focus))
        SetFocus(dlg);
    SetWindowPos(
        dlg, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    PostMessageA(dlg, WM_NULL, 0, 0);
    return TRUE;
}

} // extern "C"
