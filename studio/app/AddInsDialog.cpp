#include "AddInsDialog.h"

#include "MenuText.h"
#include "resource.h"

#include <algorithm>

namespace {

RECT DialogUnits(HWND dialog, int x, int y, int cx, int cy)
{
    RECT r {x, y, x + cx, y + cy};
    MapDialogRect(dialog, &r);
    return r;
}

void MoveBy(HWND dialog, int id, int dy)
{
    HWND control = GetDlgItem(dialog, id);
    RECT r;
    GetWindowRect(control, &r);
    POINT at {r.left, r.top};
    ScreenToClient(dialog, &at);
    SetWindowPos(control, nullptr, at.x, at.y + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

void CAddInsDialog::Run(HWND owner)
{
    DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_ADDINS), owner, DialogProc,
        reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CAddInsDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<CAddInsDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        reinterpret_cast<CAddInsDialog*>(lParam)->OnInit(dialog);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (self && HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) >= IDC_ADDIN_FIRST
            && LOWORD(wParam) < IDC_ADDIN_FIRST + self->m_choices.size())
            self->OnClicked(dialog, LOWORD(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}

void CAddInsDialog::OnInit(HWND dialog)
{
    m_choices = m_manager.AddIns();
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    // One check box a row, between the heading and what moves down to make room for them.
    constexpr int kRow = 12;
    const int rows = std::max<int>(1, static_cast<int>(m_choices.size()));
    if (m_choices.empty())
        SetDlgItemTextA(dialog, IDC_ADDIN_STATUS, "No add-ins are registered.");
    for (size_t i = 0; i < m_choices.size(); ++i) {
        const CAddInChoice& choice = m_choices[i];
        std::string text
            = EscapeMnemonics(choice.description) + (choice.registered ? "" : " (not registered)");
        RECT r = DialogUnits(dialog, 7, 20 + static_cast<int>(i) * kRow, 226, 10);
        HWND box = CreateWindowExA(0, "Button", text.c_str(),
            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, r.left, r.top, r.right - r.left,
            r.bottom - r.top, dialog, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDC_ADDIN_FIRST + i)),
            GetModuleHandleA(nullptr), nullptr);
        SendMessageA(box, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        bool on = choice.enabled || m_manager.IsConnected(choice.progId);
        CheckDlgButton(dialog, static_cast<int>(IDC_ADDIN_FIRST + i), on ? BST_CHECKED : BST_UNCHECKED);
        // One that is not there can only be cleared.
        if (!choice.registered && !on)
            EnableWindow(box, FALSE);
    }
    RECT grow = DialogUnits(dialog, 0, 0, 0, (rows - 1) * kRow);
    int dy = grow.bottom;
    MoveBy(dialog, IDC_ADDIN_STATUS, dy);
    MoveBy(dialog, IDOK, dy);
    RECT frame;
    GetWindowRect(dialog, &frame);
    SetWindowPos(dialog, nullptr, frame.left, frame.top - dy / 2, frame.right - frame.left,
        frame.bottom - frame.top + dy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CAddInsDialog::OnClicked(HWND dialog, UINT id)
{
    const CAddInChoice& choice = m_choices[id - IDC_ADDIN_FIRST];
    bool on = IsDlgButtonChecked(dialog, static_cast<int>(id)) == BST_CHECKED;
    std::string error;
    if (m_manager.SetAddInEnabled(choice.progId, on, error)) {
        SetDlgItemTextA(dialog, IDC_ADDIN_STATUS, "");
        return;
    }
    CheckDlgButton(dialog, static_cast<int>(id), on ? BST_UNCHECKED : BST_CHECKED);
    SetDlgItemTextA(dialog, IDC_ADDIN_STATUS, error.c_str());
}
