// FindText and ReplaceText: the modeless Find and Replace dialogs. They hold no search of their
// own: each button puts the texts and options into the caller's FINDREPLACE and sends it to the
// owner as the registered FINDMSGSTRING message.
#include "dialog_template.h"
#include "extended_error.h"

#include <commdlg.h>

#include "dlgs.h"

#include <string>

namespace comdlg32 {

namespace {

constexpr DWORD kActions = FR_FINDNEXT | FR_REPLACE | FR_REPLACEALL | FR_DIALOGTERM;
constexpr DWORD kOptions = FR_DOWN | FR_MATCHCASE | FR_WHOLEWORD;

const char16_t kFont[] = u"MS Sans Serif";
const DWORD kButton = WS_TABSTOP | BS_PUSHBUTTON;
const DWORD kEdit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;

DialogTemplateBuilder FindTemplate()
{
    DialogTemplateBuilder t(DS_MODALFRAME | DS_3DLOOK | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0,
        236, 62, u"Find", 8, kFont);
    t.Add(u"Static", u"Fi&nd what:", SS_LEFT, 4, 9, 42, 8, 0xFFFF);
    t.Add(u"Edit", u"", kEdit | WS_GROUP, 47, 7, 128, 12, edt1);
    t.Add(
        u"Button", u"Match &whole word only", BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 4, 26, 100, 12, chx1);
    t.Add(u"Button", u"Match &case", BS_AUTOCHECKBOX | WS_TABSTOP, 4, 42, 64, 12, chx2);
    t.Add(u"Button", u"Direction", BS_GROUPBOX | WS_GROUP, 107, 26, 68, 28, grp1);
    t.Add(u"Button", u"&Up", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 111, 38, 25, 12, rad1);
    t.Add(u"Button", u"&Down", BS_AUTORADIOBUTTON, 138, 38, 35, 12, rad2);
    t.Add(u"Button", u"&Find Next", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 182, 5, 50, 14, IDOK);
    t.Add(u"Button", u"Cancel", kButton, 182, 23, 50, 14, IDCANCEL);
    return t;
}

DialogTemplateBuilder ReplaceTemplate()
{
    DialogTemplateBuilder t(DS_MODALFRAME | DS_3DLOOK | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0,
        230, 80, u"Replace", 8, kFont);
    t.Add(u"Static", u"Fi&nd what:", SS_LEFT, 4, 9, 48, 8, 0xFFFF);
    t.Add(u"Edit", u"", kEdit | WS_GROUP, 54, 7, 114, 12, edt1);
    t.Add(u"Static", u"Re&place with:", SS_LEFT, 4, 26, 48, 8, 0xFFFF);
    t.Add(u"Edit", u"", kEdit | WS_GROUP, 54, 24, 114, 12, edt2);
    t.Add(
        u"Button", u"Match &whole word only", BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 5, 46, 104, 12, chx1);
    t.Add(u"Button", u"Match &case", BS_AUTOCHECKBOX | WS_TABSTOP, 5, 62, 59, 12, chx2);
    t.Add(u"Button", u"&Find Next", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 174, 4, 50, 14, IDOK);
    t.Add(u"Button", u"&Replace", kButton, 174, 21, 50, 14, psh1);
    t.Add(u"Button", u"Replace &All", kButton, 174, 38, 50, 14, psh2);
    t.Add(u"Button", u"Cancel", kButton, 174, 55, 50, 14, IDCANCEL);
    return t;
}

UINT FindMessage()
{
    static UINT message = RegisterWindowMessageA(FINDMSGSTRINGA);
    return message;
}

LPFINDREPLACEA Request(HWND dialog)
{
    return reinterpret_cast<LPFINDREPLACEA>(GetWindowLongPtrA(dialog, DWLP_USER));
}

bool IsReplace(HWND dialog)
{
    return GetDlgItem(dialog, edt2) != nullptr;
}

void CopyText(HWND dialog, int id, LPSTR buffer, WORD size)
{
    if (buffer && size > 0)
        GetDlgItemTextA(dialog, id, buffer, size);
}

// Nothing can be looked for until there is something to look for.
void EnableButtons(HWND dialog)
{
    BOOL any = GetWindowTextLengthA(GetDlgItem(dialog, edt1)) > 0;
    for (int id : {IDOK, psh1, psh2}) {
        if (HWND button = GetDlgItem(dialog, id))
            EnableWindow(button, any);
    }
}

// Shows the request's options, and hides or grays what its flags take away.
void Initialize(HWND dialog, LPFINDREPLACEA fr)
{
    SendDlgItemMessageA(dialog, edt1, EM_LIMITTEXT, fr->wFindWhatLen - 1u, 0);
    SetDlgItemTextA(dialog, edt1, fr->lpstrFindWhat);
    if (IsReplace(dialog)) {
        SendDlgItemMessageA(dialog, edt2, EM_LIMITTEXT, fr->wReplaceWithLen - 1u, 0);
        SetDlgItemTextA(dialog, edt2, fr->lpstrReplaceWith);
    }
    CheckDlgButton(dialog, chx1, (fr->Flags & FR_WHOLEWORD) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, chx2, (fr->Flags & FR_MATCHCASE) ? BST_CHECKED : BST_UNCHECKED);
    if (GetDlgItem(dialog, rad1))
        CheckRadioButton(dialog, rad1, rad2, (fr->Flags & FR_DOWN) ? rad2 : rad1);
    struct Option {
        DWORD hide, gray;
        std::initializer_list<int> ids;
    };
    const Option options[] = {{FR_HIDEWHOLEWORD, FR_NOWHOLEWORD, {chx1}},
        {FR_HIDEMATCHCASE, FR_NOMATCHCASE, {chx2}}, {FR_HIDEUPDOWN, FR_NOUPDOWN, {grp1, rad1, rad2}}};
    for (const Option& option : options) {
        for (int id : option.ids) {
            HWND control = GetDlgItem(dialog, id);
            if (!control)
                continue;
            if (fr->Flags & option.hide)
                ShowWindow(control, SW_HIDE);
            else if (fr->Flags & option.gray)
                EnableWindow(control, FALSE);
        }
    }
    EnableButtons(dialog);
    SendDlgItemMessageA(dialog, edt1, EM_SETSEL, 0, -1);
}

// Puts what the dialog shows into the request and tells the owner to act on it.
void Tell(HWND dialog, DWORD action)
{
    LPFINDREPLACEA fr = Request(dialog);
    if (!fr)
        return;
    if (action != FR_DIALOGTERM) {
        CopyText(dialog, edt1, fr->lpstrFindWhat, fr->wFindWhatLen);
        if (IsReplace(dialog))
            CopyText(dialog, edt2, fr->lpstrReplaceWith, fr->wReplaceWithLen);
        DWORD options = 0;
        if (IsDlgButtonChecked(dialog, chx1) == BST_CHECKED)
            options |= FR_WHOLEWORD;
        if (IsDlgButtonChecked(dialog, chx2) == BST_CHECKED)
            options |= FR_MATCHCASE;
        // The Replace dialog always searches down.
        if (!GetDlgItem(dialog, rad1) || IsDlgButtonChecked(dialog, rad2) == BST_CHECKED)
            options |= FR_DOWN;
        fr->Flags = (fr->Flags & ~kOptions) | options;
    }
    fr->Flags = (fr->Flags & ~kActions) | action;
    SendMessageA(fr->hwndOwner, FindMessage(), 0, reinterpret_cast<LPARAM>(fr));
}

INT_PTR CALLBACK FindProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* fr = reinterpret_cast<LPFINDREPLACEA>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        Initialize(dialog, fr);
        LPFRHOOKPROC hook = (fr->Flags & FR_ENABLEHOOK) ? fr->lpfnHook : nullptr;
        return hook ? static_cast<INT_PTR>(hook(dialog, message, wParam, lParam)) : TRUE;
    }
    LPFINDREPLACEA fr = Request(dialog);
    if (fr && (fr->Flags & FR_ENABLEHOOK) && fr->lpfnHook && fr->lpfnHook(dialog, message, wParam, lParam))
        return TRUE;
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case edt1:
            if (HIWORD(wParam) == EN_CHANGE)
                EnableButtons(dialog);
            return TRUE;
        case IDOK:
            Tell(dialog, FR_FINDNEXT);
            return TRUE;
        case psh1:
            Tell(dialog, FR_REPLACE);
            return TRUE;
        case psh2:
            Tell(dialog, FR_REPLACEALL);
            return TRUE;
        case IDCANCEL:
            // The owner hears of it while the dialog is still there, and may free the request after.
            Tell(dialog, FR_DIALOGTERM);
            DestroyWindow(dialog);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_CLOSE:
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return TRUE;
    default:
        return FALSE;
    }
}

HWND Start(LPFINDREPLACEA fr, bool replace)
{
    SetExtendedError(0);
    if (!fr) {
        SetExtendedError(CDERR_INITIALIZATION);
        return nullptr;
    }
    DWORD error = 0;
    if (fr->lStructSize != sizeof(FINDREPLACEA))
        error = CDERR_STRUCTSIZE;
    else if (!IsWindow(fr->hwndOwner))
        error = CDERR_DIALOGFAILURE;
    else if (!fr->lpstrFindWhat || fr->wFindWhatLen == 0
        || (replace && (!fr->lpstrReplaceWith || fr->wReplaceWithLen == 0)))
        error = FRERR_BUFFERLENGTHZERO;
    else if ((fr->Flags & FR_ENABLEHOOK) && !fr->lpfnHook)
        error = CDERR_NOHOOK;
    else if (fr->Flags & (FR_ENABLETEMPLATE | FR_ENABLETEMPLATEHANDLE))
        error = CDERR_NOTEMPLATE;
    if (error) {
        SetExtendedError(error);
        return nullptr;
    }
    FindMessage();
    DialogTemplateBuilder t = replace ? ReplaceTemplate() : FindTemplate();
    HWND dialog
        = CreateDialogIndirectParamA(nullptr, t.Get(), fr->hwndOwner, FindProc, reinterpret_cast<LPARAM>(fr));
    if (!dialog)
        SetExtendedError(CDERR_DIALOGFAILURE);
    return dialog;
}

} // namespace

} // namespace comdlg32

using namespace comdlg32;

extern "C" {

HWND WINAPI FindTextA(LPFINDREPLACEA fr)
{
    return Start(fr, false);
}

HWND WINAPI ReplaceTextA(LPFINDREPLACEA fr)
{
    return Start(fr, true);
}

} // extern "C"
