// Invalidation, WM_PAINT and the device contexts of windows. Every window paints into the surface of
// its top-level window, clipped to what of it is visible there.
#include "window.h"

#include <algorithm>
#include <unordered_map>

namespace user32 {

namespace {

struct DcRecord {
    HWND root;
    RECT bounds; // surface coordinates
};

std::unordered_map<HDC, DcRecord>& WindowDCs()
{
    static std::unordered_map<HDC, DcRecord> dcs;
    return dcs;
}

bool NeedsPaint(const Window* w)
{
    return !w->update.Empty() || w->ncDirty || w->internalPaint;
}

bool HasNonClient(const Window* w)
{
    RECT whole = {0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return !EqualRect(&whole, &w->client);
}

Window* FindIn(Window* w)
{
    if (!(w->style & WS_VISIBLE))
        return nullptr;
    if (NeedsPaint(w))
        return w;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        if (Window* found = FindIn(*it))
            return found;
    }
    return nullptr;
}

void PaintNow(Window* w)
{
    PaintWindowNow(w);
}

} // namespace

// A window that does not validate itself is validated here so that it is not asked again and again.
void PaintWindowNow(Window* w)
{
    HWND h = w->hwnd;
    if (NeedsPaint(w) && IsVisibleChain(w)) {
        Send(w, WM_PAINT, 0, 0);
        w = FromHandle(h);
        if (!w)
            return;
        if (w->ncDirty) {
            w->ncDirty = false;
            Send(w, WM_NCPAINT, 1, 0);
            w = FromHandle(h);
            if (!w)
                return;
        }
        w->update.Clear();
        w->erase = false;
        w->internalPaint = false;
    }
}

namespace {

void PaintTreeNow(Window* w)
{
    HWND h = w->hwnd;
    PaintNow(w);
    w = FromHandle(h);
    if (!w)
        return;
    std::vector<HWND> kids;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        kids.push_back((*it)->hwnd);
    for (HWND k : kids) {
        if (Window* c = FromHandle(k))
            PaintTreeNow(c);
    }
}

std::vector<RECT> ClipRects(const Region& r)
{
    if (r.Empty())
        return {RECT {0, 0, 0, 0}};
    return r.Rects();
}

void ValidateTree(Window* w, const RECT* rect, bool children)
{
    if (rect)
        w->update.Subtract(*rect);
    else
        w->update.Clear();
    if (w->update.Empty())
        w->erase = false;
    w->internalPaint = false;
    if (!children)
        return;
    for (Window* c : w->children) {
        if (!rect) {
            ValidateTree(c, nullptr, true);
            continue;
        }
        RECT r = RectOffset(*rect, -c->rect.left - c->client.left, -c->rect.top - c->client.top);
        ValidateTree(c, &r, true);
    }
}

void Redraw(Window* w, const RECT* rect, UINT flags)
{
    bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
    if (flags & RDW_INVALIDATE) {
        InvalidateWindow(w, rect, (flags & RDW_ERASE) != 0, children);
        if (flags & RDW_FRAME)
            InvalidateNonClient(w);
        if (flags & RDW_INTERNALPAINT)
            w->internalPaint = true;
    } else if (flags & RDW_VALIDATE) {
        ValidateTree(w, rect, children);
        if (flags & RDW_NOFRAME)
            w->ncDirty = false;
    }
    if (flags & RDW_UPDATENOW) {
        if (flags & RDW_ALLCHILDREN)
            PaintTreeNow(w);
        else
            PaintNow(w);
    }
}

} // namespace

void InvalidateWindow(Window* w, const RECT* clientRect, bool erase, bool children)
{
    if (!IsVisibleChain(w))
        return;
    RECT local = ClientRectLocal(w);
    RECT r = clientRect ? Intersection(*clientRect, local) : local;
    if (!IsEmpty(r)) {
        w->update.AddLoosely(r);
        if (erase)
            w->erase = true;
    }
    if (!children && (w->style & WS_CLIPCHILDREN))
        return;
    RECT area = clientRect ? *clientRect : local;
    for (Window* c : w->children) {
        if (!(c->style & WS_VISIBLE))
            continue;
        RECT hit = Intersection(area, c->rect);
        if (IsEmpty(hit))
            continue;
        if (HasNonClient(c))
            c->ncDirty = true;
        RECT inChild = RectOffset(hit, -c->rect.left - c->client.left, -c->rect.top - c->client.top);
        InvalidateWindow(c, &inChild, erase, children);
    }
}

void InvalidateNonClient(Window* w)
{
    if (HasNonClient(w) && IsVisibleChain(w))
        w->ncDirty = true;
}

void InvalidateParentArea(Window* w, const RECT& rectInParent)
{
    Window* p = w->parent;
    if (!p || !IsVisibleChain(p))
        return;
    InvalidateWindow(p, &rectInParent, true, true);
    // The parent's frame may lie under the child too (a child is clipped to the client, but a
    // window can be larger than its parent's client area).
}

Window* FindWindowToPaint()
{
    const auto& tops = TopLevelWindows();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        if (Window* w = FindIn(*it))
            return w;
    }
    return nullptr;
}

bool AnyWindowNeedsPaint()
{
    return FindWindowToPaint() != nullptr;
}

void PaintAllNow()
{
    // Each pass paints one window; a window that keeps invalidating itself while painting must
    // not hold the caller forever.
    for (int guard = 0; guard < 100000; ++guard) {
        Window* w = FindWindowToPaint();
        if (!w)
            return;
        PaintNow(w);
    }
}

Region VisibleRegion(const Window* w, bool clientOnly, bool clipChildren)
{
    POINT off = SurfaceOffset(w);
    RECT whole = {0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    Region r(RectOffset(clientOnly ? w->client : whole, off.x, off.y));
    const Window* root = RootOf(const_cast<Window*>(w));
    r.Intersect({0, 0, root->rect.right - root->rect.left, root->rect.bottom - root->rect.top});
    for (const Window* c = w; c->parent; c = c->parent) {
        const Window* p = c->parent;
        POINT po = SurfaceOffset(p);
        r.Intersect(RectOffset(p->client, po.x, po.y));
        if (c->style & WS_CLIPSIBLINGS) {
            POINT pc = {po.x + p->client.left, po.y + p->client.top};
            for (const Window* s : p->children) {
                if (s == c)
                    break;
                if (s->style & WS_VISIBLE)
                    r.Subtract(RectOffset(s->rect, pc.x, pc.y));
            }
        }
    }
    if (clipChildren) {
        POINT pc = {off.x + w->client.left, off.y + w->client.top};
        for (const Window* c : w->children) {
            if (c->style & WS_VISIBLE)
                r.Subtract(RectOffset(c->rect, pc.x, pc.y));
        }
    }
    return r;
}

HDC CreateWindowDC(Window* w, bool clientOnly, const Region* limit)
{
    Window* root = RootOf(w);
    if (!root->surface)
        return nullptr;
    bool clipChildren = (w->style & WS_CLIPCHILDREN) != 0;
    Region clip = IsVisibleChain(w) ? VisibleRegion(w, clientOnly, clipChildren) : Region();
    if (limit) {
        Region limited;
        for (const RECT& l : limit->Rects()) {
            Region part = clip;
            part.Intersect(l);
            limited.Add(part);
        }
        clip = limited;
    }
    POINT off = SurfaceOffset(w);
    if (clientOnly) {
        off.x += w->client.left;
        off.y += w->client.top;
    }
    HDC dc = kodrin::CreateBufferDC(root->surface.get(), off, ClipRects(clip));
    if (dc)
        WindowDCs()[dc] = DcRecord {root->hwnd, clip.Bounds()};
    return dc;
}

} // namespace user32

using namespace user32;

extern "C" {

HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT ps)
{
    Window* w = FromHandle(hwnd);
    if (!w || !ps) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (w->ncDirty) {
        w->ncDirty = false;
        Send(w, WM_NCPAINT, 1, 0);
        w = FromHandle(hwnd);
        if (!w)
            return nullptr;
    }
    Region update = w->update;
    bool erase = w->erase;
    w->update.Clear();
    w->erase = false;
    w->internalPaint = false;

    POINT off = SurfaceOffset(w);
    off.x += w->client.left;
    off.y += w->client.top;
    Region limit = update;
    limit.Offset(off.x, off.y);
    HDC dc = CreateWindowDC(w, true, &limit);
    *ps = PAINTSTRUCT {};
    ps->hdc = dc;
    ps->rcPaint = update.Bounds();
    if (erase && dc) {
        ps->fErase = Send(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    }
    return dc;
}

BOOL WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT* ps)
{
    if (!ps)
        return FALSE;
    if (ps->hdc)
        ReleaseDC(hwnd, ps->hdc);
    return TRUE;
}

HDC WINAPI GetDC(HWND hwnd)
{
    if (!hwnd || hwnd == GetDesktopWindow()) {
        static kodrin::PixelBuffer nothing;
        kodrin::Display* display = kodrin::GetDisplay();
        if (display) {
            kodrin::PixelBuffer& screen = display->Screen();
            return kodrin::CreateBufferDC(&screen, {0, 0}, {RECT {0, 0, screen.width, screen.height}});
        }
        return kodrin::CreateBufferDC(&nothing, {0, 0}, {RECT {0, 0, 0, 0}});
    }
    Window* w = FromHandle(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return CreateWindowDC(w, true, nullptr);
}

HDC WINAPI GetWindowDC(HWND hwnd)
{
    if (!hwnd || hwnd == GetDesktopWindow())
        return GetDC(nullptr);
    Window* w = FromHandle(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return CreateWindowDC(w, false, nullptr);
}

int WINAPI ReleaseDC(HWND, HDC hdc)
{
    if (!hdc)
        return 0;
    auto it = WindowDCs().find(hdc);
    if (it != WindowDCs().end()) {
        if (Window* root = FromHandle(it->second.root))
            MarkWindowDirty(root, it->second.bounds);
        WindowDCs().erase(it);
    }
    DeleteDC(hdc);
    return 1;
}

BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    if (!hwnd) {
        for (Window* t : TopLevelWindows()) {
            InvalidateWindow(t, nullptr, erase != 0, true);
            InvalidateNonClient(t);
        }
        return TRUE;
    }
    Window* w = FromHandle(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    InvalidateWindow(w, rect, erase != 0, false);
    return TRUE;
}

BOOL WINAPI ValidateRect(HWND hwnd, const RECT* rect)
{
    Window* w = FromHandle(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    ValidateTree(w, rect, !(w->style & WS_CLIPCHILDREN));
    return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase)
{
    Window* w = FromHandle(hwnd);
    if (!w)
        return FALSE;
    if (rect)
        *rect = w->update.Bounds();
    if (erase && w->erase && !w->update.Empty()) {
        POINT off = SurfaceOffset(w);
        off.x += w->client.left;
        off.y += w->client.top;
        Region limit = w->update;
        limit.Offset(off.x, off.y);
        HDC dc = CreateWindowDC(w, true, &limit);
        w->erase = false;
        if (dc) {
            Send(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
            ReleaseDC(hwnd, dc);
        }
    }
    w = FromHandle(hwnd);
    return w && !w->update.Empty();
}

BOOL WINAPI UpdateWindow(HWND hwnd)
{
    return RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

BOOL WINAPI RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags)
{
    RECT box;
    if (region && !rect && GetRgnBox(region, &box) != ERROR)
        rect = &box;
    if (!hwnd || hwnd == GetDesktopWindow()) {
        std::vector<HWND> tops;
        for (Window* t : TopLevelWindows())
            tops.push_back(t->hwnd);
        for (HWND t : tops) {
            if (Window* w = FromHandle(t))
                Redraw(w, nullptr, flags | RDW_ALLCHILDREN);
        }
        return TRUE;
    }
    Window* w = FromHandle(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    Redraw(w, rect, flags);
    return TRUE;
}

BOOL WINAPI ScrollWindow(HWND hwnd, int dx, int dy, const RECT* rect, const RECT* clip)
{
    Window* w = FromHandle(hwnd);
    if (!w)
        return FALSE;
    if (!rect) {
        for (Window* c : w->children)
            c->rect = RectOffset(c->rect, dx, dy);
    }
    RECT area = rect ? *rect : ClientRectLocal(w);
    if (clip)
        area = Intersection(area, *clip);
    // The pixels are painted again rather than moved: the same picture, one path fewer.
    InvalidateWindow(w, &area, true, true);
    return TRUE;
}

} // extern "C"

extern "C" {

int WINAPI ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
    LPRECT updateRect, UINT flags)
{
    Window* w = FromHandle(hwnd);
    if (!w)
        return ERROR;
    if ((flags & SW_SCROLLCHILDREN) || !scroll) {
        for (Window* c : w->children) {
            RECT hit = scroll ? Intersection(c->rect, *scroll) : c->rect;
            if (!scroll || !IsEmpty(hit))
                c->rect = RectOffset(c->rect, dx, dy);
        }
    }
    RECT area = scroll ? *scroll : ClientRectLocal(w);
    if (clip)
        area = Intersection(area, *clip);
    if (updateRect)
        *updateRect = area;
    if (update)
        SetRectRgn(update, area.left, area.top, area.right, area.bottom);
    if (flags & SW_INVALIDATE)
        InvalidateWindow(w, &area, (flags & SW_ERASE) != 0, (flags & SW_SCROLLCHILDREN) != 0);
    return IsEmpty(area) ? NULLREGION : SIMPLEREGION;
}

BOOL WINAPI InvalidateRgn(HWND hwnd, HRGN region, BOOL erase)
{
    RECT box;
    if (region && GetRgnBox(region, &box) == ERROR)
        return FALSE;
    return InvalidateRect(hwnd, region ? &box : nullptr, erase);
}

BOOL WINAPI ValidateRgn(HWND hwnd, HRGN region)
{
    RECT box;
    if (region && GetRgnBox(region, &box) == ERROR)
        return FALSE;
    return ValidateRect(hwnd, region ? &box : nullptr);
}

int WINAPI GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase)
{
    RECT box;
    BOOL any = GetUpdateRect(hwnd, &box, erase);
    if (!region)
        return ERROR;
    if (!any)
        box = {0, 0, 0, 0};
    SetRectRgn(region, box.left, box.top, box.right, box.bottom);
    return any ? SIMPLEREGION : NULLREGION;
}

} // extern "C"
