// Dialogs: the "#32770" class and DefDlgProc, creation from templates with dialog units from the
// dialog font, the saved focus, the default push button, and the dialog helpers of GetDlgItem's kind.
#include "dialog.h"

#include "../controls/controls.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace user32 {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

SIZE BaseUnitsOf(HFONT font)
{
    HDC hdc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(hdc, font);
    SIZE extent = {0, 0};
    GetTextExtentPoint32A(hdc, kAlphabet, 52, &extent);
    TEXTMETRICA tm = {};
    GetTextMetricsA(hdc, &tm);
    SelectObject(hdc, old);
    ReleaseDC(nullptr, hdc);
    SIZE units = {(extent.cx / 26 + 1) / 2, tm.tmHeight};
    if (units.cx <= 0)
        units.cx = 1;
    if (units.cy <= 0)
        units.cy = 1;
    return units;
}

LONG_PTR DialogLong(HWND hwnd, int index)
{
    return GetWindowLongPtrA(hwnd, index);
}

UINT DialogCode(HWND hwnd)
{
    return static_cast<UINT>(SendMessageA(hwnd, WM_GETDLGCODE, 0, 0));
}

void SaveFocus(Window* dlg)
{
    HWND focus = GetFocus();
    if (focus && IsChild(dlg->hwnd, focus))
        EnsureDialogInfo(dlg)->focus = focus;
}

void RestoreFocus(Window* dlg)
{
    if (dlg->style & WS_MINIMIZE)
        return;
    DialogInfo* info = EnsureDialogInfo(dlg);
    HWND target = info->focus;
    if (!target || !IsChild(dlg->hwnd, target) || !IsWindowVisible(target) || !IsWindowEnabled(target))
        target = GetNextDlgTabItem(dlg->hwnd, nullptr, FALSE);
    if (target && target != dlg->hwnd)
        SetFocus(target);
}

HWND FindDefaultButton(HWND dlg)
{
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (DialogCode(c) & DLGC_DEFPUSHBUTTON)
            return c;
    }
    return nullptr;
}

// Gives the default look to `button`, taking it from every other push button of the dialog.
void ShowAsDefault(HWND dlg, HWND button)
{
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (c != button && (DialogCode(c) & DLGC_DEFPUSHBUTTON))
            SendMessageA(c, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    }
    if (button && (DialogCode(button) & DLGC_UNDEFPUSHBUTTON))
        SendMessageA(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

LRESULT DefaultDialogMessage(Window* w, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND hwnd = w->hwnd;
    DialogInfo* info = EnsureDialogInfo(w);
    switch (msg) {
    case WM_ERASEBKGND: {
        HBRUSH brush = reinterpret_cast<HBRUSH>(
            SendMessageA(hwnd, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hwnd)));
        if (!brush)
            brush = reinterpret_cast<HBRUSH>(
                DefWindowProcA(hwnd, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hwnd)));
        if (brush) {
            RECT r;
            GetClientRect(hwnd, &r);
            FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
        }
        return 1;
    }
    case WM_NCDESTROY:
        if (info->ownsFont && info->font)
            DeleteObject(info->font);
        info->font = nullptr;
        info->ownsFont = false;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_SHOWWINDOW:
        if (!wParam)
            SaveFocus(w);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            RestoreFocus(w);
        else
            SaveFocus(w);
        return 0;
    case WM_SETFOCUS:
        RestoreFocus(w);
        return 0;
    case DM_SETDEFID: {
        HWND oldButton = info->defId ? GetDlgItem(hwnd, static_cast<int>(info->defId)) : nullptr;
        info->defId = static_cast<UINT>(wParam);
        HWND newButton = GetDlgItem(hwnd, static_cast<int>(wParam));
        if (oldButton && oldButton != newButton && (DialogCode(oldButton) & DLGC_DEFPUSHBUTTON))
            SendMessageA(oldButton, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        HWND focus = GetFocus();
        bool focusOnButton = focus && IsChild(hwnd, focus)
            && (DialogCode(focus) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
        if (newButton && !focusOnButton && (DialogCode(newButton) & DLGC_UNDEFPUSHBUTTON))
            SendMessageA(newButton, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        return TRUE;
    }
    case DM_GETDEFID: {
        if (info->defId)
            return MAKELONG(info->defId, DC_HASDEFID);
        if (HWND def = FindDefaultButton(hwnd))
            return MAKELONG(GetDlgCtrlID(def), DC_HASDEFID);
        return 0;
    }
    case WM_NEXTDLGCTL: {
        HWND target
            = lParam ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0);
        if (target)
            SetDialogFocus(target);
        return 0;
    }
    case WM_ENTERMENULOOP:
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
        if (HWND focus = GetFocus()) {
            // A click anywhere else closes a dropped-down list.
            if (!SendMessageA(focus, CB_SHOWDROPDOWN, FALSE, 0))
                SendMessageA(GetParent(focus), CB_SHOWDROPDOWN, FALSE, 0);
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(info->font);
    case WM_CLOSE:
        PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
            reinterpret_cast<LPARAM>(GetDlgItem(hwnd, IDCANCEL)));
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

bool ReturnsDirectly(UINT msg)
{
    return (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) || msg == WM_COMPAREITEM
        || msg == WM_VKEYTOITEM || msg == WM_CHARTOITEM || msg == WM_QUERYDRAGICON || msg == WM_INITDIALOG;
}

std::string ClassNameOf(const NameOrOrdinal& n, char* buffer, size_t size)
{
    if (!n.ordinal)
        return n.name;
    if (const char* known = ControlClassOfOrdinal(n.ordinal))
        return known;
    snprintf(buffer, size, "#%u", n.ordinal);
    return buffer;
}

} // namespace

DialogInfo* EnsureDialogInfo(Window* w)
{
    if (!w->dialog) {
        w->dialog = std::make_unique<DialogInfo>();
        if (w->extra.size() < DLGWINDOWEXTRA)
            w->extra.resize(DLGWINDOWEXTRA, 0);
        LONG units = GetDialogBaseUnits();
        w->dialog->baseX = LOWORD(units);
        w->dialog->baseY = HIWORD(units);
    }
    return w->dialog.get();
}

bool IsDialogWindow(const Window* w)
{
    return w && w->dialog;
}

void DialogFocusChanged(Window* control)
{
    Window* dlg = control->parent;
    if (!control->IsChild() || !IsDialogWindow(dlg))
        return;
    dlg->dialog->focus = control->hwnd;
    UINT code = DialogCode(control->hwnd);
    HWND button = nullptr;
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
        button = control->hwnd;
    } else {
        LRESULT def = SendMessageA(dlg->hwnd, DM_GETDEFID, 0, 0);
        if (HIWORD(def) == DC_HASDEFID)
            button = GetDlgItem(dlg->hwnd, LOWORD(def));
    }
    ShowAsDefault(dlg->hwnd, button);
}

void DialogControlDestroyed(Window* w)
{
    if (w->parent && w->parent->dialog && w->parent->dialog->focus == w->hwnd)
        w->parent->dialog->focus = nullptr;
}

void SetDialogFocus(HWND control)
{
    if (DialogCode(control) & DLGC_HASSETSEL)
        SendMessageA(control, EM_SETSEL, 0, -1);
    SetFocus(control);
}

bool LoadDialogTemplate(HINSTANCE instance, LPCSTR name, DialogTemplate* t)
{
    HRSRC res = FindResourceA(instance, name, RT_DIALOG);
    if (!res)
        return false;
    HGLOBAL loaded = LoadResource(instance, res);
    const void* data = LockResource(loaded);
    DWORD size = SizeofResource(instance, res);
    std::string error;
    if (!ParseDialogTemplate(data, size, t, &error)) {
        fprintf(stderr, "user32: dialog template %s: %s\n",
            IS_INTRESOURCE(name) ? std::to_string(LOWORD(reinterpret_cast<ULONG_PTR>(name))).c_str() : name,
            error.c_str());
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    return true;
}

HWND CreateDialogFromTemplate(
    HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param, bool modal)
{
    HFONT font = nullptr;
    bool ownsFont = false;
    SIZE units = {LOWORD(GetDialogBaseUnits()), HIWORD(GetDialogBaseUnits())};
    if (t.style & DS_SETFONT) {
        if (t.pointSize == 0x7FFF) {
            font = SystemFont();
        } else {
            int height = -Scale(t.pointSize, 96, 72);
            font = CreateFontA(height, 0, 0, 0, t.weight, t.italic, FALSE, FALSE, t.charset,
                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                t.face.c_str());
            ownsFont = font != nullptr;
        }
        if (font)
            units = BaseUnitsOf(font);
    }

    DWORD style = t.style;
    DWORD exStyle = t.exStyle;
    if (style & DS_MODALFRAME)
        exStyle |= WS_EX_DLGMODALFRAME;
    if (style & DS_CONTROL) {
        style &= ~(WS_CAPTION | WS_SYSMENU);
        exStyle |= WS_EX_CONTROLPARENT;
    }
    RECT r = {0, 0, Scale(t.cx, units.cx, 4), Scale(t.cy, units.cy, 8)};
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    POINT pos = {Scale(t.x, units.cx, 4), Scale(t.y, units.cy, 8)};
    int width = r.right - r.left;
    int height = r.bottom - r.top;
    if (!(style & WS_CHILD)) {
        if (owner && !(style & DS_ABSALIGN))
            ClientToScreen(owner, &pos);
        pos.x += r.left;
        pos.y += r.top;
        RECT work;
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        if (style & DS_CENTER) {
            RECT around = work;
            if (owner && IsWindowVisible(owner))
                GetWindowRect(owner, &around);
            pos.x = around.left + ((around.right - around.left) - width) / 2;
            pos.y = around.top + ((around.bottom - around.top) - height) / 2;
        }
        pos.x = std::max(std::min<LONG>(pos.x, work.right - width), work.left);
        pos.y = std::max(std::min<LONG>(pos.y, work.bottom - height), work.top);
    }

    char buffer[16];
    std::string className = t.className.present ? ClassNameOf(t.className, buffer, sizeof buffer) : "#32770";
    LPCSTR classArg = t.className.ordinal && !ControlClassOfOrdinal(t.className.ordinal)
        ? MAKEINTATOM(t.className.ordinal)
        : className.c_str();
    HWND hwnd = CreateWindowExA(exStyle, classArg, t.caption.name.c_str(), style & ~WS_VISIBLE, pos.x, pos.y,
        width, height, owner, nullptr, instance, nullptr);
    if (!hwnd) {
        if (ownsFont)
            DeleteObject(font);
        return nullptr;
    }
    Window* w = FromHandle(hwnd);
    DialogInfo* info = EnsureDialogInfo(w);
    info->font = font;
    info->ownsFont = ownsFont;
    info->baseX = units.cx;
    info->baseY = units.cy;
    SetWindowLongPtrA(hwnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    if (modal && owner && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        if ((w = FromHandle(hwnd)))
            w->dialog->disabledOwner = owner;
    }
    if (font)
        SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);

    HWND defButton = nullptr;
    for (const DialogItem& item : t.items) {
        std::string cls = ClassNameOf(item.className, buffer, sizeof buffer);
        LPCSTR clsArg = item.className.ordinal && !ControlClassOfOrdinal(item.className.ordinal)
            ? MAKEINTATOM(item.className.ordinal)
            : cls.c_str();
        LPCSTR text = item.title.ordinal ? MAKEINTRESOURCEA(item.title.ordinal) : item.title.name.c_str();
        HWND ctrl = CreateWindowExA(item.exStyle | WS_EX_NOPARENTNOTIFY, clsArg, text, item.style | WS_CHILD,
            Scale(item.x, units.cx, 4), Scale(item.y, units.cy, 8), Scale(item.cx, units.cx, 4),
            Scale(item.cy, units.cy, 8), hwnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)),
            instance, const_cast<BYTE*>(item.creationData));
        if (!IsWindow(hwnd))
            return nullptr;
        if (!ctrl) {
            if (t.style & DS_NOFAILCREATE)
                continue;
            DWORD error = GetLastError();
            fprintf(stderr, "user32: the dialog's control %u of class \"%s\" cannot be created\n",
                static_cast<unsigned>(item.id), cls.c_str());
            DestroyWindow(hwnd);
            SetLastError(error ? error : ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        if (font)
            SendMessageA(ctrl, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
        if (DialogCode(ctrl) & DLGC_DEFPUSHBUTTON) {
            if (defButton)
                SendMessageA(defButton, BM_SETSTYLE, BS_PUSHBUTTON, FALSE);
            defButton = ctrl;
            if ((w = FromHandle(hwnd)))
                w->dialog->defId = item.id;
        }
    }

    if (!(w = FromHandle(hwnd)))
        return nullptr;
    w->dialog->focus = GetNextDlgTabItem(hwnd, nullptr, FALSE);
    LRESULT wantsFocus = SendMessageA(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(w->dialog->focus), param);
    if (!(w = FromHandle(hwnd)))
        return nullptr;
    if (wantsFocus && (!(style & DS_CONTROL) || (style & WS_VISIBLE))) {
        // WM_INITDIALOG may have changed the controls: the first tab stop is looked for again.
        HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE);
        if (first) {
            SetDialogFocus(first);
            if ((w = FromHandle(hwnd)))
                w->dialog->focus = first;
        }
    }
    if (!(w = FromHandle(hwnd)))
        return nullptr;
    if ((t.style & WS_VISIBLE) && !(w->style & WS_VISIBLE)) {
        ShowWindow(hwnd, SW_SHOWNORMAL);
        UpdateWindow(hwnd);
    }
    return IsWindow(hwnd) ? hwnd : nullptr;
}

} // namespace user32

using namespace user32;

namespace {

LRESULT CALLBACK DialogClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefDlgProcA(hwnd, msg, wParam, lParam);
}

} // namespace

namespace user32 {

void RegisterDialogClass()
{
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = DialogClassProc;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "#32770";
    RegisterSystemClass(wc, 0x8002);
}

} // namespace user32

extern "C" {

LRESULT WINAPI DefDlgProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = FromHandle(hwnd);
    if (!w)
        return 0;
    EnsureDialogInfo(w);
    SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, 0);
    auto proc = reinterpret_cast<DLGPROC>(DialogLong(hwnd, DWLP_DLGPROC));
    INT_PTR result = proc ? proc(hwnd, msg, wParam, lParam) : 0;
    if (!(w = FromHandle(hwnd)))
        return result;
    if (!result) {
        switch (msg) {
        case WM_INITDIALOG:
        case WM_VKEYTOITEM:
        case WM_COMPAREITEM:
        case WM_CHARTOITEM:
            break;
        default:
            return DefaultDialogMessage(w, msg, wParam, lParam);
        }
    }
    if (ReturnsDirectly(msg))
        return result;
    return DialogLong(hwnd, DWLP_MSGRESULT);
}

HWND WINAPI CreateDialogIndirectParamA(
    HINSTANCE instance, LPCDLGTEMPLATEA tmpl, HWND owner, DLGPROC proc, LPARAM param)
{
    DialogTemplate t;
    std::string error;
    // The caller vouches for the size of a template it hands over in memory.
    if (!ParseDialogTemplate(tmpl, static_cast<size_t>(-1) / 2, &t, &error)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return CreateDialogFromTemplate(instance, t, owner, proc, param, false);
}

HWND WINAPI CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param)
{
    DialogTemplate t;
    if (!LoadDialogTemplate(instance, name, &t))
        return nullptr;
    return CreateDialogFromTemplate(instance, t, owner, proc, param, false);
}

HWND WINAPI GetDlgItem(HWND dlg, int id)
{
    Window* w = FromHandle(dlg);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    for (Window* c : w->children) {
        if (static_cast<int>(static_cast<UINT>(c->id)) == id
            || c->id == static_cast<UINT_PTR>(static_cast<WORD>(id)))
            return c->hwnd;
    }
    SetLastError(1421); // ERROR_CONTROL_ID_NOT_FOUND
    return nullptr;
}

int WINAPI GetDlgCtrlID(HWND hwnd)
{
    Window* w = FromHandle(hwnd);
    if (!w || !w->IsChild())
        return 0;
    return static_cast<int>(w->id);
}

LRESULT WINAPI SendDlgItemMessageA(HWND dlg, int id, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND ctrl = GetDlgItem(dlg, id);
    return ctrl ? SendMessageA(ctrl, msg, wParam, lParam) : 0;
}

UINT WINAPI GetDlgItemTextA(HWND dlg, int id, LPSTR buffer, int size)
{
    if (buffer && size > 0)
        buffer[0] = 0;
    HWND ctrl = GetDlgItem(dlg, id);
    return ctrl ? static_cast<UINT>(GetWindowTextA(ctrl, buffer, size)) : 0;
}

BOOL WINAPI SetDlgItemTextA(HWND dlg, int id, LPCSTR text)
{
    HWND ctrl = GetDlgItem(dlg, id);
    return ctrl ? SetWindowTextA(ctrl, text) : FALSE;
}

UINT WINAPI GetDlgItemInt(HWND dlg, int id, BOOL* translated, BOOL isSigned)
{
    if (translated)
        *translated = FALSE;
    HWND ctrl = GetDlgItem(dlg, id);
    if (!ctrl)
        return 0;
    int length = GetWindowTextLengthA(ctrl);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    GetWindowTextA(ctrl, text.data(), length + 1);
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    char* end = nullptr;
    long long v = strtoll(p, &end, 10);
    if (end == p)
        return 0;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end)
        return 0;
    if (isSigned ? (v < INT32_MIN || v > INT32_MAX) : (v < 0 || v > UINT32_MAX))
        return 0;
    if (translated)
        *translated = TRUE;
    return static_cast<UINT>(v);
}

BOOL WINAPI SetDlgItemInt(HWND dlg, int id, UINT value, BOOL isSigned)
{
    char text[16];
    if (isSigned)
        snprintf(text, sizeof text, "%d", static_cast<int>(value));
    else
        snprintf(text, sizeof text, "%u", value);
    return SetDlgItemTextA(dlg, id, text);
}

BOOL WINAPI CheckDlgButton(HWND dlg, int id, UINT check)
{
    HWND ctrl = GetDlgItem(dlg, id);
    if (!ctrl)
        return FALSE;
    SendMessageA(ctrl, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND dlg, int id)
{
    return static_cast<UINT>(SendDlgItemMessageA(dlg, id, BM_GETCHECK, 0, 0));
}

BOOL WINAPI CheckRadioButton(HWND dlg, int first, int last, int check)
{
    for (int id = first; id <= last; ++id) {
        if (HWND ctrl = GetDlgItem(dlg, id))
            SendMessageA(ctrl, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}

BOOL WINAPI MapDialogRect(HWND dlg, LPRECT rect)
{
    Window* w = FromHandle(dlg);
    if (!w || !w->dialog || !rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    int bx = w->dialog->baseX;
    int by = w->dialog->baseY;
    rect->left = Scale(rect->left, bx, 4);
    rect->right = Scale(rect->right, bx, 4);
    rect->top = Scale(rect->top, by, 8);
    rect->bottom = Scale(rect->bottom, by, 8);
    return TRUE;
}

LONG WINAPI GetDialogBaseUnits(void)
{
    static LONG units = 0;
    if (!units) {
        SIZE s = BaseUnitsOf(SystemFont());
        units = MAKELONG(s.cx, s.cy);
    }
    return units;
}

} // extern "C"
