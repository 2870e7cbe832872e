// Creating and destroying windows, the handle table and the window tree.
#include "menu.h"
#include "window.h"

#include <strings.h>

#include <algorithm>
#include <unordered_map>

namespace user32 {

namespace {

std::unordered_map<HWND, Window*>& Handles()
{
    static std::unordered_map<HWND, Window*> handles;
    return handles;
}

uintptr_t g_nextHandle = 0x00010020;
int g_depth = 0;

// The desktop: the parent of nothing, but a real handle with the screen as its rectangle.
const HWND kDesktop = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x00010010));

HWND NewHandle()
{
    HWND h = reinterpret_cast<HWND>(g_nextHandle);
    g_nextHandle += 4;
    return h;
}

void Unlink(Window* w)
{
    if (w->parent) {
        auto& siblings = w->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), w), siblings.end());
    } else {
        auto& tops = TopLevelWindows();
        tops.erase(std::remove(tops.begin(), tops.end(), w), tops.end());
    }
}

void LinkTopLevel(Window* w)
{
    auto& tops = TopLevelWindows();
    auto it = tops.begin();
    if (!(w->exStyle & WS_EX_TOPMOST)) {
        while (it != tops.end() && ((*it)->exStyle & WS_EX_TOPMOST))
            ++it;
    }
    tops.insert(it, w);
}

void SendParentNotify(Window* w, UINT event)
{
    HWND child = w->hwnd;
    UINT_PTR id = w->id;
    for (Window* c = w; c && c->IsChild() && !(c->exStyle & WS_EX_NOPARENTNOTIFY) && c->parent;
         c = c->parent) {
        Window* parent = c->parent;
        Send(parent, WM_PARENTNOTIFY, MAKEWPARAM(event, id), reinterpret_cast<LPARAM>(child));
        if (!FromHandle(child))
            return;
    }
}

void SendDestroyMessages(Window* w)
{
    HWND h = w->hwnd;
    w->state = WindowState::Destroying;
    WindowGoingAway(w);
    Send(w, WM_DESTROY, 0, 0);
    if (!FromHandle(h))
        return;
    std::vector<HWND> kids;
    for (Window* c : w->children)
        kids.push_back(c->hwnd);
    for (HWND k : kids) {
        if (Window* c = FromHandle(k); c && c->state != WindowState::Destroying)
            SendDestroyMessages(c);
    }
}

void FreeWindow(Window* w)
{
    std::vector<HWND> kids;
    for (Window* c : w->children)
        kids.push_back(c->hwnd);
    for (HWND k : kids) {
        if (Window* c = FromHandle(k))
            FreeWindow(c);
    }
    WindowGoingAway(w);
    Send(w, WM_NCDESTROY, 0, 0);
    if (w->state == WindowState::Destroyed)
        return;
    w->state = WindowState::Destroyed;
    DialogControlDestroyed(w);
    RemoveMessagesFor(w->hwnd);
    KillTimersOf(w->hwnd);
    if (!w->parent && IsVisibleChain(w))
        MarkScreenDirty(w->rect);
    Unlink(w);
    for (Window* c : w->children)
        c->parent = nullptr;
    w->children.clear();
    for (Window* t : TopLevelWindows()) {
        if (t->owner == w)
            t->owner = nullptr;
    }
    w->surface.reset();
    if (w->cls)
        w->cls->liveWindows--;
    Handles().erase(w->hwnd);
}

// Records of windows whose creation or destruction has started are owned here until collected.
std::vector<std::unique_ptr<Window>>& Records()
{
    static std::vector<std::unique_ptr<Window>> records;
    return records;
}

POINT DefaultTopLevelPosition()
{
    static int cascade = 0;
    int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    POINT p = {step * (cascade % 8), step * (cascade % 8)};
    cascade++;
    return p;
}

} // namespace

Window* FromHandle(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    auto it = Handles().find(hwnd);
    if (it == Handles().end() || !it->second->Alive())
        return nullptr;
    return it->second;
}

std::vector<Window*>& TopLevelWindows()
{
    static std::vector<Window*> tops;
    return tops;
}

Window* RootOf(Window* w)
{
    while (w && w->parent)
        w = w->parent;
    return w;
}

bool IsDescendant(Window* ancestor, Window* w)
{
    for (Window* p = w ? w->parent : nullptr; p; p = p->parent) {
        if (p == ancestor)
            return true;
    }
    return false;
}

bool IsVisibleChain(const Window* w)
{
    for (; w; w = w->parent) {
        if (!(w->style & WS_VISIBLE))
            return false;
    }
    return true;
}

bool IsEnabledChain(const Window* w)
{
    for (; w; w = w->parent) {
        if (w->style & WS_DISABLED)
            return false;
    }
    return true;
}

int ProcedureDepth()
{
    return g_depth;
}

void CollectDestroyedWindows()
{
    if (g_depth != 0)
        return;
    auto& records = Records();
    records.erase(std::remove_if(records.begin(), records.end(),
                      [](const std::unique_ptr<Window>& w) { return w->state == WindowState::Destroyed; }),
        records.end());
}

LRESULT CallProcedure(Window* w, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WNDPROC proc = w->proc;
    if (!proc)
        return 0;
    ++g_depth;
    LRESULT r = proc(w->hwnd, msg, wParam, lParam);
    --g_depth;
    return r;
}

LRESULT Send(Window* w, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!w || !w->Alive())
        return 0;
    return CallProcedure(w, msg, wParam, lParam);
}

} // namespace user32

using namespace user32;

extern "C" {

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
    int cx, int cy, HWND parentHandle, HMENU menu, HINSTANCE instance, LPVOID param)
{
    WindowClass* cls = FindClass(className, instance);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    Window* parent = nullptr;
    Window* owner = nullptr;
    if (parentHandle == kDesktop || parentHandle == HWND_MESSAGE)
        parentHandle = nullptr;
    if (style & WS_CHILD) {
        parent = FromHandle(parentHandle);
        if (!parent) {
            SetLastError(parentHandle ? ERROR_INVALID_WINDOW_HANDLE : 1406 /* ERROR_TLW_WITH_WSCHILD */);
            return nullptr;
        }
    } else if (parentHandle) {
        Window* p = FromHandle(parentHandle);
        if (!p) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        owner = RootOf(p);
    }

    bool overlapped = !(style & (WS_CHILD | WS_POPUP));
    if (overlapped) {
        style |= WS_CAPTION | WS_CLIPSIBLINGS;
        if (x == CW_USEDEFAULT) {
            POINT p = DefaultTopLevelPosition();
            x = p.x;
            y = p.y;
        }
        if (cx == CW_USEDEFAULT) {
            cx = ScreenWidth() * 3 / 4;
            cy = ScreenHeight() * 3 / 4;
        }
    } else {
        if (x == CW_USEDEFAULT)
            x = y = 0;
        if (cx == CW_USEDEFAULT)
            cx = cy = 0;
    }
    cx = std::max(cx, 0);
    cy = std::max(cy, 0);

    auto record = std::make_unique<Window>();
    Window* w = record.get();
    Records().push_back(std::move(record));
    w->hwnd = NewHandle();
    w->cls = cls;
    cls->liveWindows++;
    w->parent = parent;
    w->owner = owner;
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->proc = cls->proc;
    w->instance = instance;
    // A top-level window without a menu of its own gets its class's.
    if (!(style & WS_CHILD) && !menu && cls->menuName)
        menu = LoadMenuA(cls->instance, cls->menuName);
    w->id = reinterpret_cast<UINT_PTR>(menu);
    w->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
    w->rect = {x, y, x + cx, y + cy};
    w->client = {0, 0, cx, cy};
    Handles()[w->hwnd] = w;
    if (parent)
        parent->children.push_back(w); // new children go to the bottom: template order is tab order
    else
        LinkTopLevel(w);
    if (!parent)
        w->surface = std::make_unique<kodrin::PixelBuffer>();

    HWND hwnd = w->hwnd;
    CREATESTRUCTA cs = {param, instance, menu, parentHandle, cy, cx, y, x, static_cast<LONG>(style),
        windowName, className, exStyle};
    CBT_CREATEWNDA cbt = {&cs, HWND_TOP};
    if (CallCbtHooks(HCBT_CREATEWND, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&cbt))) {
        FreeWindow(w);
        return nullptr;
    }

    if ((style & WS_THICKFRAME) || overlapped) {
        MINMAXINFO mmi = {};
        mmi.ptMaxSize = {ScreenWidth(), ScreenHeight()};
        mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
        mmi.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
        Send(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        if (!FromHandle(hwnd))
            return nullptr;
        int width
            = std::clamp<int>(cx, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
        int height
            = std::clamp<int>(cy, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
        w->rect.right = w->rect.left + width;
        w->rect.bottom = w->rect.top + height;
    }

    if (!Send(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        if (Window* still = FromHandle(hwnd))
            FreeWindow(still);
        return nullptr;
    }
    if (!FromHandle(hwnd))
        return nullptr;

    RECT r = w->rect;
    Send(w, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
    if (!FromHandle(hwnd))
        return nullptr;
    w->client = RectOffset(r, -w->rect.left, -w->rect.top);
    w->client
        = Intersection(w->client, RECT {0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top});
    if (w->surface)
        SurfaceResized(w);

    if (Send(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (FromHandle(hwnd))
            DestroyWindow(hwnd);
        return nullptr;
    }
    if (!FromHandle(hwnd))
        return nullptr;
    if (w->state == WindowState::Creating)
        w->state = WindowState::Alive;

    RECT client = w->client;
    Send(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right - client.left, client.bottom - client.top));
    if (!FromHandle(hwnd))
        return nullptr;
    Send(w, WM_MOVE, 0, MAKELPARAM(w->rect.left + w->client.left, w->rect.top + w->client.top));
    if (!FromHandle(hwnd))
        return nullptr;

    SendParentNotify(w, WM_CREATE);
    if (!FromHandle(hwnd))
        return nullptr;

    if (style & WS_VISIBLE)
        ShowWindow(hwnd, SW_SHOW);
    return FromHandle(hwnd) ? hwnd : nullptr;
}

BOOL WINAPI DestroyWindow(HWND hwnd)
{
    Window* w = FromHandle(hwnd);
    if (!w || hwnd == kDesktop) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (w->state == WindowState::Destroying)
        return TRUE;
    if (CallCbtHooks(HCBT_DESTROYWND, reinterpret_cast<WPARAM>(hwnd), 0))
        return FALSE;

    if (w->IsChild())
        SendParentNotify(w, WM_DESTROY);
    if (!FromHandle(hwnd))
        return TRUE;

    if (w->style & WS_VISIBLE) {
        if (w->IsChild())
            ShowWindow(hwnd, SW_HIDE);
        else
            SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    }
    if (!FromHandle(hwnd))
        return TRUE;
    if (!w->IsChild() && ActiveWindow() == w)
        ActivateOtherWindow(w);

    if (!w->IsChild()) {
        for (;;) {
            HWND owned = nullptr;
            for (Window* t : TopLevelWindows()) {
                if (t->owner == w && t->state != WindowState::Destroying) {
                    owned = t->hwnd;
                    break;
                }
            }
            if (!owned)
                break;
            DestroyWindow(owned);
        }
    }
    if (!FromHandle(hwnd))
        return TRUE;

    SendDestroyMessages(w);
    if (Window* still = FromHandle(hwnd)) {
        WindowMenuGone(still);
        FreeWindow(still);
    }
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hwnd)
{
    return hwnd == kDesktop || FromHandle(hwnd) != nullptr;
}

BOOL WINAPI IsWindowVisible(HWND hwnd)
{
    Window* w = FromHandle(hwnd);
    return w && IsVisibleChain(w);
}

BOOL WINAPI IsWindowEnabled(HWND hwnd)
{
    Window* w = FromHandle(hwnd);
    return w && !(w->style & WS_DISABLED);
}

BOOL WINAPI IsWindowUnicode(HWND)
{
    return FALSE;
}

BOOL WINAPI IsChild(HWND parentHandle, HWND hwnd)
{
    Window* parent = FromHandle(parentHandle);
    Window* w = FromHandle(hwnd);
    if (!parent || !w)
        return FALSE;
    for (Window* c = w; c && c->IsChild(); c = c->parent) {
        if (c->parent == parent)
            return TRUE;
    }
    return FALSE;
}

BOOL WINAPI IsIconic(HWND hwnd)
{
    Window* w = FromHandle(hwnd);
    return w && (w->style & WS_MINIMIZE);
}

BOOL WINAPI IsZoomed(HWND hwnd)
{
    Window* w = FromHandle(hwnd);
    return w && (w->style & WS_MAXIMIZE);
}

HWND WINAPI GetParent(HWND hwnd)
{
    Window* w = FromHandle(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (w->IsChild())
        return w->parent ? w->parent->hwnd : nullptr;
    if ((w->style & WS_POPUP) && w->owner)
        return w->owner->hwnd;
    return nullptr;
}

HWND WINAPI GetAncestor(HWND hwnd, UINT flags)
{
    Window* w = FromHandle(hwnd);
    if (!w)
        return nullptr;
    switch (flags) {
    case GA_PARENT:
        return w->parent ? w->parent->hwnd : kDesktop;
    case GA_ROOT:
        return RootOf(w)->hwnd;
    case GA_ROOTOWNER: {
        Window* r = RootOf(w);
        while (r->owner)
            r = r->owner;
        return r->hwnd;
    }
    }
    return nullptr;
}

HWND WINAPI SetParent(HWND child, HWND newParent)
{
    Window* w = FromHandle(child);
    Window* p = FromHandle(newParent);
    if (!w || !p || !w->IsChild() || w == p || IsDescendant(w, p)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Window* old = w->parent;
    bool visible = IsVisibleChain(w);
    if (visible)
        InvalidateParentArea(w, w->rect);
    Unlink(w);
    w->parent = p;
    p->children.insert(p->children.begin(), w);
    if (IsVisibleChain(w)) {
        InvalidateWindow(w, nullptr, true, true);
        InvalidateNonClient(w);
    }
    return old ? old->hwnd : kDesktop;
}

HWND WINAPI GetDesktopWindow(void)
{
    return kDesktop;
}

HWND WINAPI GetWindow(HWND hwnd, UINT cmd)
{
    if (hwnd == kDesktop) {
        if (cmd == GW_CHILD && !TopLevelWindows().empty())
            return TopLevelWindows().front()->hwnd;
        return nullptr;
    }
    Window* w = FromHandle(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    const std::vector<Window*>& siblings = w->parent ? w->parent->children : TopLevelWindows();
    auto it = std::find(siblings.begin(), siblings.end(), w);
    switch (cmd) {
    case GW_HWNDFIRST:
        return siblings.empty() ? nullptr : siblings.front()->hwnd;
    case GW_HWNDLAST:
        return siblings.empty() ? nullptr : siblings.back()->hwnd;
    case GW_HWNDNEXT:
        if (it == siblings.end() || it + 1 == siblings.end())
            return nullptr;
        return (*(it + 1))->hwnd;
    case GW_HWNDPREV:
        if (it == siblings.end() || it == siblings.begin())
            return nullptr;
        return (*(it - 1))->hwnd;
    case GW_OWNER:
        return w->owner ? w->owner->hwnd : nullptr;
    case GW_CHILD:
        return w->children.empty() ? nullptr : w->children.front()->hwnd;
    case GW_ENABLEDPOPUP:
        for (Window* t : TopLevelWindows()) {
            if (t->owner == w && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED))
                return t->hwnd;
        }
        return nullptr;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

HWND WINAPI GetTopWindow(HWND hwnd)
{
    return GetWindow(hwnd ? hwnd : kDesktop, GW_CHILD);
}

HWND WINAPI GetLastActivePopup(HWND hwnd)
{
    Window* w = FromHandle(hwnd);
    if (!w)
        return nullptr;
    // The topmost visible enabled window that this one owns, directly or through others.
    for (Window* t : TopLevelWindows()) {
        if (t == w || !(t->style & WS_VISIBLE) || (t->style & WS_DISABLED))
            continue;
        for (Window* o = t->owner; o; o = o->owner) {
            if (o == w)
                return t->hwnd;
        }
    }
    return hwnd;
}

static bool TextMatches(Window* w, LPCSTR title)
{
    return !title || strcasecmp(w->text.c_str(), title) == 0;
}

static bool ClassMatches(Window* w, LPCSTR className)
{
    if (!className)
        return true;
    WindowClass* c = FindClass(className, w->instance);
    return c && c == w->cls;
}

HWND WINAPI FindWindowExA(HWND parentHandle, HWND after, LPCSTR className, LPCSTR title)
{
    std::vector<Window*> list;
    if (!parentHandle || parentHandle == kDesktop) {
        list = TopLevelWindows();
    } else {
        Window* p = FromHandle(parentHandle);
        if (!p)
            return nullptr;
        list = p->children;
    }
    bool started = after == nullptr;
    for (Window* w : list) {
        if (!started) {
            started = w->hwnd == after;
            continue;
        }
        if (ClassMatches(w, className) && TextMatches(w, title))
            return w->hwnd;
    }
    return nullptr;
}

HWND WINAPI FindWindowA(LPCSTR className, LPCSTR title)
{
    return FindWindowExA(nullptr, nullptr, className, title);
}

BOOL WINAPI EnumWindows(WNDENUMPROC proc, LPARAM lParam)
{
    std::vector<HWND> list;
    for (Window* w : TopLevelWindows())
        list.push_back(w->hwnd);
    for (HWND h : list) {
        if (IsWindow(h) && !proc(h, lParam))
            return FALSE;
    }
    return TRUE;
}

static void CollectDescendants(Window* w, std::vector<HWND>& out)
{
    for (Window* c : w->children) {
        out.push_back(c->hwnd);
        CollectDescendants(c, out);
    }
}

BOOL WINAPI EnumChildWindows(HWND parentHandle, WNDENUMPROC proc, LPARAM lParam)
{
    Window* p = FromHandle(parentHandle);
    if (!p)
        return EnumWindows(proc, lParam);
    std::vector<HWND> list;
    CollectDescendants(p, list);
    for (HWND h : list) {
        if (IsWindow(h) && !proc(h, lParam))
            return FALSE;
    }
    return TRUE;
}

DWORD WINAPI GetWindowThreadProcessId(HWND hwnd, LPDWORD processId)
{
    if (!IsWindow(hwnd))
        return 0;
    if (processId)
        *processId = GetCurrentProcessId();
    return GetCurrentThreadId();
}

} // extern "C"
