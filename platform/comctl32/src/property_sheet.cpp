// Property sheets: the sheet's dialog with its tab control, OK, Cancel and Apply, the pages made
// from their templates when first shown, and the PSN_ notifications that tell the pages what happens.
#include "comctl32.h"
#include "page_template.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

// A page handle: the caller's PROPSHEETPAGEA with whatever bytes it put after it.
struct _PSP {
    std::vector<BYTE> bytes;
    PROPSHEETPAGEA* Page() { return reinterpret_cast<PROPSHEETPAGEA*>(bytes.data()); }
};

namespace comctl32 {

namespace {

constexpr int kTabId = 0x3020;
constexpr int kApplyId = 0x3021;
constexpr const char* kSheetProperty = "comctl32.PropertySheet";
constexpr const char* kPropertiesFor = "Properties for ";

// Layout in dialog units of the sheet's font.
constexpr int kMargin = 4;
constexpr int kGap = 4;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;

struct SheetPage {
    HPROPSHEETPAGE handle = nullptr;
    PageTemplate layout;
    std::string title;
    HWND hwnd = nullptr;
    bool changed = false;
};

struct Sheet {
    HWND hwnd = nullptr;
    HWND tab = nullptr;
    DWORD flags = 0;
    HINSTANCE instance = nullptr;
    std::string caption;
    PFNPROPSHEETCALLBACK callback = nullptr;
    std::vector<SheetPage> pages;
    int startPage = 0;
    int current = -1;
    int creating = -1; // the page whose window is being made, until CreateDialog returns
    RECT display = {}; // where pages go, in the sheet's client coordinates
    bool failed = false;
    bool ended = false;
    bool applied = false;
    INT_PTR result = 0;
    bool ownedByWindow = false; // a modeless sheet goes with its window

    ~Sheet()
    {
        for (SheetPage& page : pages)
            DestroyPropertySheetPage(page.handle);
    }
};

Sheet* SheetOf(HWND hwnd)
{
    return static_cast<Sheet*>(GetPropA(hwnd, kSheetProperty));
}

HPROPSHEETPAGE NewPage(const PROPSHEETPAGEA* psp)
{
    if (!psp || psp->dwSize < PROPSHEETPAGEA_V1_SIZE)
        return nullptr;
    auto* page = new _PSP;
    const BYTE* bytes = reinterpret_cast<const BYTE*>(psp);
    page->bytes.assign(bytes, bytes + psp->dwSize);
    PROPSHEETPAGEA* copy = page->Page();
    if ((copy->dwFlags & PSP_USEREFPARENT) && copy->pcRefParent)
        ++*copy->pcRefParent;
    return page;
}

bool LoadLayout(PROPSHEETPAGEA* psp, PageTemplate* layout)
{
    if (psp->dwFlags & PSP_DLGINDIRECT)
        return ReadPageTemplate(psp->pResource, static_cast<size_t>(-1) / 2, layout);
    HRSRC resource = FindResourceA(psp->hInstance, psp->pszTemplate, RT_DIALOG);
    if (!resource)
        return false;
    const void* data = LockResource(LoadResource(psp->hInstance, resource));
    return ReadPageTemplate(data, SizeofResource(psp->hInstance, resource), layout);
}

// The pages the header names, each with its template read; false when one cannot be.
bool CollectPages(const PROPSHEETHEADERA& header, Sheet* sheet)
{
    const BYTE* next = reinterpret_cast<const BYTE*>(header.ppsp);
    for (UINT i = 0; i < header.nPages; ++i) {
        SheetPage page;
        if (header.dwFlags & PSH_PROPSHEETPAGE) {
            auto* psp = reinterpret_cast<const PROPSHEETPAGEA*>(next);
            page.handle = NewPage(psp);
            if (!page.handle)
                return false;
            next += psp->dwSize;
        } else {
            // Handles given to a sheet are the sheet's from now on.
            page.handle = header.phpage ? header.phpage[i] : nullptr;
            if (!page.handle)
                return false;
        }
        sheet->pages.push_back(page);
        PROPSHEETPAGEA* psp = page.handle->Page();
        SheetPage& added = sheet->pages.back();
        if (!LoadLayout(psp, &added.layout))
            return false;
        added.title = (psp->dwFlags & PSP_USETITLE) ? TextOrResource(psp->hInstance, psp->pszTitle)
                                                    : added.layout.caption;
    }
    return !sheet->pages.empty();
}

int StartPage(const PROPSHEETHEADERA& header, const Sheet& sheet)
{
    int count = static_cast<int>(sheet.pages.size());
    if (header.dwFlags & PSH_USEPSTARTPAGE) {
        std::string title = TextOrResource(header.hInstance, header.pStartPage);
        for (int i = 0; i < count; ++i) {
            if (sheet.pages[static_cast<size_t>(i)].title == title)
                return i;
        }
        return 0;
    }
    return header.nStartPage < static_cast<UINT>(count) ? static_cast<int>(header.nStartPage) : 0;
}

// ---- Talking to pages ---------------------------------------------------------------------------

LRESULT NotifyPage(Sheet* sheet, HWND page, UINT code, LPARAM lParam = 0)
{
    PSHNOTIFY note = {};
    note.hdr.hwndFrom = sheet->hwnd;
    note.hdr.idFrom = 0;
    note.hdr.code = code;
    note.lParam = lParam;
    return SendMessageA(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note));
}

HWND CurrentPage(const Sheet* sheet)
{
    if (sheet->ended || sheet->current < 0)
        return nullptr;
    return sheet->pages[static_cast<size_t>(sheet->current)].hwnd;
}

int IndexOfWindow(const Sheet* sheet, HWND hwnd)
{
    for (size_t i = 0; i < sheet->pages.size(); ++i) {
        if (hwnd && sheet->pages[i].hwnd == hwnd)
            return static_cast<int>(i);
    }
    return -1;
}

// The same, for a page that speaks to the sheet from its WM_INITDIALOG, before the sheet knows its
// window.
int IndexOfPage(Sheet* sheet, HWND hwnd)
{
    int index = IndexOfWindow(sheet, hwnd);
    if (index < 0 && sheet->creating >= 0 && hwnd && GetParent(hwnd) == sheet->hwnd) {
        index = sheet->creating;
        sheet->pages[static_cast<size_t>(index)].hwnd = hwnd;
    }
    return index;
}

bool MakePageWindow(Sheet* sheet, SheetPage& page)
{
    PROPSHEETPAGEA* psp = page.handle->Page();
    if ((psp->dwFlags & PSP_USECALLBACK) && psp->pfnCallback && !psp->pfnCallback(nullptr, PSPCB_CREATE, psp))
        return false;
    std::vector<BYTE> child = ChildTemplate(page.layout);
    sheet->creating = static_cast<int>(&page - sheet->pages.data());
    HWND hwnd = CreateDialogIndirectParamA(psp->hInstance, reinterpret_cast<LPCDLGTEMPLATE>(child.data()),
        sheet->hwnd, psp->pfnDlgProc, reinterpret_cast<LPARAM>(psp));
    sheet->creating = -1;
    if (!hwnd)
        return false;
    page.hwnd = hwnd;
    // Above the tab control, so that the page covers the tab's body; in tab order the page still
    // follows the tab control, which is last.
    const RECT& r = sheet->display;
    SetWindowPos(hwnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE);
    return true;
}

HWND FirstTabStop(HWND page)
{
    HWND first = GetNextDlgTabItem(page, nullptr, FALSE);
    return first && first != page && IsChild(page, first) ? first : nullptr;
}

// Shows page `index`, making its window first when it has none. The page that was current has been
// told it is left; when the new one cannot be shown, the old one comes back.
bool EnterPage(Sheet* sheet, int index)
{
    int old = sheet->current;
    HWND oldWindow = old >= 0 ? sheet->pages[static_cast<size_t>(old)].hwnd : nullptr;
    SheetPage& page = sheet->pages[static_cast<size_t>(index)];
    bool shown
        = (page.hwnd || MakePageWindow(sheet, page)) && NotifyPage(sheet, page.hwnd, PSN_SETACTIVE) != -1;
    if (!shown) {
        if (oldWindow)
            NotifyPage(sheet, oldWindow, PSN_SETACTIVE);
        SendMessageA(sheet->tab, TCM_SETCURSEL, static_cast<WPARAM>(old), 0);
        return false;
    }
    HWND focus = GetFocus();
    bool focusWasInPage = oldWindow && oldWindow != page.hwnd && focus && IsChild(oldWindow, focus);
    sheet->current = index;
    SendMessageA(sheet->tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    ShowWindow(page.hwnd, SW_SHOW);
    if (oldWindow && oldWindow != page.hwnd)
        ShowWindow(oldWindow, SW_HIDE);
    // The focus never stays behind in a hidden page.
    if (focusWasInPage) {
        HWND first = FirstTabStop(page.hwnd);
        SetFocus(first ? first : sheet->tab);
    }
    return true;
}

bool LeaveCurrent(Sheet* sheet)
{
    HWND page = CurrentPage(sheet);
    return !page || NotifyPage(sheet, page, PSN_KILLACTIVE) == 0;
}

bool ChangePage(Sheet* sheet, int index)
{
    if (index < 0 || index >= static_cast<int>(sheet->pages.size()))
        return false;
    if (index == sheet->current)
        return true;
    return LeaveCurrent(sheet) && EnterPage(sheet, index);
}

// Ctrl+Tab and Ctrl+Page Down go to the next page, with Shift or Page Up to the one before.
bool StepByKeyboard(Sheet* sheet, const MSG* msg)
{
    if (msg->message != WM_KEYDOWN || !(GetKeyState(VK_CONTROL) & 0x8000))
        return false;
    int step = 0;
    if (msg->wParam == VK_TAB)
        step = (GetKeyState(VK_SHIFT) & 0x8000) ? -1 : 1;
    else if (msg->wParam == VK_NEXT)
        step = 1;
    else if (msg->wParam == VK_PRIOR)
        step = -1;
    if (!step)
        return false;
    int count = static_cast<int>(sheet->pages.size());
    if (count > 1 && sheet->current >= 0)
        ChangePage(sheet, (sheet->current + step + count) % count);
    return true;
}

BOOL SheetMessage(Sheet* sheet, MSG* msg)
{
    if (!msg || (msg->hwnd != sheet->hwnd && !IsChild(sheet->hwnd, msg->hwnd)))
        return FALSE;
    if (StepByKeyboard(sheet, msg))
        return TRUE;
    return IsDialogMessageA(sheet->hwnd, msg);
}

// ---- The buttons ------------------------------------------------------------------------------------

void UpdateApply(Sheet* sheet)
{
    HWND apply = GetDlgItem(sheet->hwnd, kApplyId);
    if (!apply)
        return;
    bool any
        = std::any_of(sheet->pages.begin(), sheet->pages.end(), [](const SheetPage& p) { return p.changed; });
    EnableWindow(apply, any);
}

// PSN_KILLACTIVE to the current page, then PSN_APPLY to every page that has a window.
bool ApplyPages(Sheet* sheet, bool closing)
{
    if (!LeaveCurrent(sheet))
        return false;
    for (size_t i = 0; i < sheet->pages.size(); ++i) {
        HWND page = sheet->pages[i].hwnd;
        if (!page)
            continue;
        LRESULT answer = NotifyPage(sheet, page, PSN_APPLY, closing ? TRUE : FALSE);
        if (answer == PSNRET_INVALID) {
            EnterPage(sheet, static_cast<int>(i));
            return false;
        }
        if (answer == PSNRET_INVALID_NOCHANGEPAGE)
            return false;
    }
    for (SheetPage& page : sheet->pages)
        page.changed = false;
    sheet->applied = true;
    UpdateApply(sheet);
    return true;
}

void EndSheet(Sheet* sheet, INT_PTR result)
{
    sheet->ended = true;
    sheet->result = result;
    // Wakes a loop that waits for the next message.
    PostMessageA(sheet->hwnd, WM_NULL, 0, 0);
}

void PressOk(Sheet* sheet)
{
    if (ApplyPages(sheet, true))
        EndSheet(sheet, 1);
}

void PressCancel(Sheet* sheet)
{
    HWND current = CurrentPage(sheet);
    if (current && NotifyPage(sheet, current, PSN_QUERYCANCEL))
        return;
    for (SheetPage& page : sheet->pages) {
        if (page.hwnd)
            NotifyPage(sheet, page.hwnd, PSN_RESET);
    }
    EndSheet(sheet, sheet->applied ? 1 : 0);
}

void PressButton(Sheet* sheet, WPARAM button)
{
    int id = 0;
    switch (button) {
    case PSBTN_OK:
        id = IDOK;
        break;
    case PSBTN_CANCEL:
        id = IDCANCEL;
        break;
    case PSBTN_APPLYNOW:
        id = kApplyId;
        break;
    default:
        return;
    }
    HWND control = GetDlgItem(sheet->hwnd, id);
    if (control && IsWindowEnabled(control))
        PostMessageA(sheet->hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

// ---- Making the sheet ---------------------------------------------------------------------------------

void SetTitle(Sheet* sheet, DWORD style, LPCSTR text)
{
    std::string title = TextOrResource(sheet->instance, text);
    if (style & PSH_PROPTITLE)
        title = kPropertiesFor + title;
    SetWindowTextA(sheet->hwnd, title.c_str());
}

HWND MakeButton(Sheet* sheet, const char* text, int id, DWORD style, HFONT font)
{
    HWND button = CreateWindowExA(0, WC_BUTTONA, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 0, 0, 0, 0,
        sheet->hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), sheet->instance, nullptr);
    SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return button;
}

RECT DialogRect(HWND sheet, int x, int y, int cx, int cy)
{
    RECT r = {x, y, x + cx, y + cy};
    MapDialogRect(sheet, &r);
    return r;
}

void Place(HWND hwnd, const RECT& r)
{
    SetWindowPos(
        hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Sizes the tab control to the largest page, the buttons under it on the right, and the sheet
// around them, centred over its owner.
void LayOut(Sheet* sheet, const std::vector<HWND>& buttons)
{
    short cx = 0, cy = 0;
    for (const SheetPage& page : sheet->pages) {
        cx = std::max(cx, page.layout.cx);
        cy = std::max(cy, page.layout.cy);
    }
    RECT page = DialogRect(sheet->hwnd, 0, 0, cx, cy);
    RECT margin = DialogRect(sheet->hwnd, 0, 0, kMargin, kMargin);
    RECT gap = DialogRect(sheet->hwnd, 0, 0, kGap, kGap);
    RECT button = DialogRect(sheet->hwnd, 0, 0, kButtonWidth, kButtonHeight);
    int count = static_cast<int>(buttons.size());
    int rowWidth = count * button.right + (count - 1) * gap.right;

    RECT tab = page;
    SendMessageA(sheet->tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&tab));
    int tabWidth = std::max<int>(tab.right - tab.left, rowWidth);
    int tabHeight = tab.bottom - tab.top;
    RECT tabRect = {margin.right, margin.bottom, margin.right + tabWidth, margin.bottom + tabHeight};
    Place(sheet->tab, tabRect);
    sheet->display = tabRect;
    SendMessageA(sheet->tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&sheet->display));

    int clientWidth = tabWidth + 2 * margin.right;
    int y = tabRect.bottom + gap.bottom;
    int x = clientWidth - margin.right - rowWidth;
    for (HWND b : buttons) {
        Place(b, {x, y, x + button.right, y + button.bottom});
        x += button.right + gap.right;
    }
    RECT frame = {0, 0, clientWidth, y + button.bottom + margin.bottom};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(sheet->hwnd, GWL_STYLE)), FALSE,
        static_cast<DWORD>(GetWindowLongA(sheet->hwnd, GWL_EXSTYLE)));
    int width = frame.right - frame.left;
    int height = frame.bottom - frame.top;
    RECT around;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &around, 0);
    HWND owner = GetWindow(sheet->hwnd, GW_OWNER);
    if (owner && IsWindowVisible(owner))
        GetWindowRect(owner, &around);
    int left = around.left + ((around.right - around.left) - width) / 2;
    int top = around.top + ((around.bottom - around.top) - height) / 2;
    SetWindowPos(sheet->hwnd, nullptr, std::max(0, left), std::max(0, top), width, height,
        SWP_NOZORDER | SWP_NOACTIVATE);
}

bool InitSheet(Sheet* sheet)
{
    HWND hwnd = sheet->hwnd;
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
    // Created in tab order: the pages go in front of the buttons, the tab control comes last.
    std::vector<HWND> buttons;
    buttons.push_back(MakeButton(sheet, "OK", IDOK, BS_DEFPUSHBUTTON | WS_GROUP, font));
    buttons.push_back(MakeButton(sheet, "Cancel", IDCANCEL, BS_PUSHBUTTON, font));
    if (!(sheet->flags & PSH_NOAPPLYNOW)) {
        buttons.push_back(MakeButton(sheet, "&Apply", kApplyId, BS_PUSHBUTTON, font));
        EnableWindow(buttons.back(), FALSE);
    }
    // Enter means OK wherever the focus is, even after another button showed itself as default.
    SendMessageA(hwnd, DM_SETDEFID, IDOK, 0);
    sheet->tab = CreateWindowExA(0, WC_TABCONTROLA, "",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | WS_CLIPSIBLINGS | TCS_FOCUSONBUTTONDOWN, 0, 0, 0, 0,
        hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTabId)), sheet->instance, nullptr);
    if (!sheet->tab)
        return false;
    SendMessageA(sheet->tab, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    for (size_t i = 0; i < sheet->pages.size(); ++i) {
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(sheet->pages[i].title.c_str());
        SendMessageA(sheet->tab, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
    }
    LayOut(sheet, buttons);
    SetTitle(sheet, sheet->flags & PSH_PROPTITLE, sheet->caption.c_str());
    if (!EnterPage(sheet, sheet->startPage))
        return false;
    SetFocus(sheet->tab);
    return true;
}

// Answers a message of the dialog procedure with a result.
INT_PTR Answer(HWND hwnd, LRESULT result)
{
    SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, result);
    return TRUE;
}

INT_PTR Notified(Sheet* sheet, const NMHDR* header)
{
    if (!header || header->hwndFrom != sheet->tab)
        return FALSE;
    switch (header->code) {
    case TCN_SELCHANGING:
        return Answer(sheet->hwnd, LeaveCurrent(sheet) ? FALSE : TRUE);
    case TCN_SELCHANGE: {
        int index = static_cast<int>(SendMessageA(sheet->tab, TCM_GETCURSEL, 0, 0));
        if (index >= 0 && index != sheet->current)
            EnterPage(sheet, index);
        return TRUE;
    }
    }
    return FALSE;
}

INT_PTR SheetCommand(Sheet* sheet, WPARAM wParam)
{
    if (sheet->ended || HIWORD(wParam) != BN_CLICKED)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDOK:
        PressOk(sheet);
        return TRUE;
    case IDCANCEL:
        PressCancel(sheet);
        return TRUE;
    case kApplyId:
        ApplyPages(sheet, false);
        return TRUE;
    }
    return FALSE;
}

INT_PTR SheetMessageOfItsOwn(Sheet* sheet, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND hwnd = sheet->hwnd;
    switch (msg) {
    case PSM_SETCURSEL: {
        int index = static_cast<int>(wParam);
        if (lParam) {
            index = -1;
            for (size_t i = 0; i < sheet->pages.size(); ++i) {
                if (sheet->pages[i].handle == reinterpret_cast<HPROPSHEETPAGE>(lParam))
                    index = static_cast<int>(i);
            }
        }
        return Answer(hwnd, ChangePage(sheet, index));
    }
    case PSM_CHANGED:
    case PSM_UNCHANGED: {
        int index = IndexOfPage(sheet, reinterpret_cast<HWND>(wParam));
        if (index >= 0) {
            sheet->pages[static_cast<size_t>(index)].changed = msg == PSM_CHANGED;
            UpdateApply(sheet);
        }
        return Answer(hwnd, index >= 0);
    }
    case PSM_APPLY:
        return Answer(hwnd, ApplyPages(sheet, false));
    case PSM_QUERYSIBLINGS:
        for (const SheetPage& page : sheet->pages) {
            if (!page.hwnd)
                continue;
            if (LRESULT answer = SendMessageA(page.hwnd, PSM_QUERYSIBLINGS, wParam, lParam))
                return Answer(hwnd, answer);
        }
        return Answer(hwnd, 0);
    case PSM_CANCELTOCLOSE:
        SetDlgItemTextA(hwnd, IDOK, "Close");
        EnableWindow(GetDlgItem(hwnd, IDCANCEL), FALSE);
        return Answer(hwnd, 0);
    case PSM_SETTITLEA:
        SetTitle(sheet, static_cast<DWORD>(wParam), reinterpret_cast<LPCSTR>(lParam));
        return Answer(hwnd, 0);
    case PSM_PRESSBUTTON:
        PressButton(sheet, wParam);
        return Answer(hwnd, 0);
    case PSM_GETTABCONTROL:
        return Answer(hwnd, reinterpret_cast<LRESULT>(sheet->tab));
    case PSM_ISDIALOGMESSAGE:
        return Answer(hwnd, SheetMessage(sheet, reinterpret_cast<MSG*>(lParam)));
    case PSM_GETCURRENTPAGEHWND:
        return Answer(hwnd, reinterpret_cast<LRESULT>(CurrentPage(sheet)));
    case PSM_HWNDTOINDEX:
        return Answer(hwnd, IndexOfWindow(sheet, reinterpret_cast<HWND>(wParam)));
    case PSM_INDEXTOHWND:
        return Answer(
            hwnd, wParam < sheet->pages.size() ? reinterpret_cast<LRESULT>(sheet->pages[wParam].hwnd) : 0);
    case PSM_PAGETOINDEX:
        for (size_t i = 0; i < sheet->pages.size(); ++i) {
            if (sheet->pages[i].handle == reinterpret_cast<HPROPSHEETPAGE>(lParam))
                return Answer(hwnd, static_cast<LRESULT>(i));
        }
        return Answer(hwnd, -1);
    case PSM_INDEXTOPAGE:
        return Answer(
            hwnd, wParam < sheet->pages.size() ? reinterpret_cast<LRESULT>(sheet->pages[wParam].handle) : 0);
    case PSM_GETRESULT:
        return Answer(hwnd, sheet->ended ? sheet->result : -1);
    }
    return FALSE;
}

INT_PTR CALLBACK SheetProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        auto* sheet = reinterpret_cast<Sheet*>(lParam);
        sheet->hwnd = hwnd;
        SetPropA(hwnd, kSheetProperty, sheet);
        sheet->failed = !InitSheet(sheet);
        return FALSE; // the focus is on the tab control already
    }
    Sheet* sheet = SheetOf(hwnd);
    if (!sheet)
        return FALSE;
    switch (msg) {
    case WM_COMMAND:
        return SheetCommand(sheet, wParam);
    case WM_NOTIFY:
        return Notified(sheet, reinterpret_cast<const NMHDR*>(lParam));
    case WM_NCDESTROY:
        RemovePropA(hwnd, kSheetProperty);
        sheet->hwnd = nullptr;
        if (sheet->ownedByWindow)
            delete sheet;
        return FALSE;
    }
    if (msg >= PSM_SETCURSEL && msg <= PSM_GETRESULT)
        return SheetMessageOfItsOwn(sheet, msg, wParam, lParam);
    return FALSE;
}

void AppendString(std::vector<WORD>& out, const char16_t* text)
{
    do {
        out.push_back(static_cast<WORD>(*text));
    } while (*text++);
}

// The sheet's own dialog: a modal frame with the dialog font, sized once the pages are known.
std::vector<WORD> SheetTemplate()
{
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    DLGTEMPLATE head = {};
    head.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK;
    head.dwExtendedStyle = WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME;
    memcpy(words.data(), &head, sizeof head);
    words.push_back(0); // no menu
    words.push_back(0); // the dialog class
    words.push_back(0); // the caption comes later
    words.push_back(8);
    AppendString(words, u"MS Sans Serif");
    return words;
}

INT_PTR RunModal(Sheet* sheet, HWND owner)
{
    for (;;) {
        if (sheet->ended || !IsWindow(sheet->hwnd))
            break;
        MSG msg;
        if (!GetMessageA(&msg, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!SheetMessage(sheet, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    INT_PTR result = sheet->ended ? sheet->result : (sheet->applied ? 1 : 0);
    if (owner)
        EnableWindow(owner, TRUE);
    if (sheet->hwnd)
        DestroyWindow(sheet->hwnd);
    return result;
}

INT_PTR Run(const PROPSHEETHEADERA* header)
{
    if (!header || header->dwSize < PROPSHEETHEADERA_V1_SIZE || (header->dwFlags & PSH_WIZARD))
        return -1;
    auto sheet = std::make_unique<Sheet>();
    sheet->flags = header->dwFlags;
    sheet->instance = header->hInstance;
    sheet->caption = TextOrResource(header->hInstance, header->pszCaption);
    sheet->callback = (header->dwFlags & PSH_USECALLBACK) ? header->pfnCallback : nullptr;
    if (!CollectPages(*header, sheet.get()))
        return -1;
    sheet->startPage = StartPage(*header, *sheet);

    bool modeless = (header->dwFlags & PSH_MODELESS) != 0;
    HWND owner = header->hwndParent ? GetAncestor(header->hwndParent, GA_ROOT) : nullptr;
    HWND disabledOwner = nullptr;
    if (!modeless && owner && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        disabledOwner = owner;
    }
    std::vector<WORD> words = SheetTemplate();
    if (sheet->callback)
        sheet->callback(nullptr, PSCB_PRECREATE, reinterpret_cast<LPARAM>(words.data()));
    HWND hwnd = CreateDialogIndirectParamA(header->hInstance, reinterpret_cast<LPCDLGTEMPLATE>(words.data()),
        owner, SheetProc, reinterpret_cast<LPARAM>(sheet.get()));
    if (!hwnd || sheet->failed) {
        if (hwnd)
            DestroyWindow(hwnd);
        if (disabledOwner)
            EnableWindow(disabledOwner, TRUE);
        return -1;
    }
    if (sheet->callback)
        sheet->callback(hwnd, PSCB_INITIALIZED, 0);
    if (modeless) {
        sheet->ownedByWindow = true;
        sheet.release();
        return reinterpret_cast<INT_PTR>(hwnd);
    }
    return RunModal(sheet.get(), disabledOwner);
}

} // namespace

} // namespace comctl32

using namespace comctl32;

extern "C" {

INT_PTR WINAPI PropertySheetA(LPCPROPSHEETHEADERA lppsph)
{
    EnsureClasses();
    return Run(lppsph);
}

HPROPSHEETPAGE WINAPI CreatePropertySheetPageA(LPCPROPSHEETPAGEA lppsp)
{
    EnsureClasses();
    return NewPage(lppsp);
}

BOOL WINAPI DestroyPropertySheetPage(HPROPSHEETPAGE hPSPage)
{
    if (!hPSPage)
        return FALSE;
    PROPSHEETPAGEA* psp = hPSPage->Page();
    if ((psp->dwFlags & PSP_USECALLBACK) && psp->pfnCallback)
        psp->pfnCallback(nullptr, PSPCB_RELEASE, psp);
    if ((psp->dwFlags & PSP_USEREFPARENT) && psp->pcRefParent)
        --*psp->pcRefParent;
    delete hPSPage;
    return TRUE;
}

} // extern "C"
