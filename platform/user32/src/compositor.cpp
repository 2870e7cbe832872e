// The screen: top-level surfaces composed in z-order onto the display's one buffer, the caret drawn
// over its window, and only the changed parts presented.
#include "window.h"

#include <algorithm>
#include <cstring>

namespace user32 {

namespace {

Region& ScreenDirty()
{
    static Region dirty;
    return dirty;
}

void FillScreen(kodrin::PixelBuffer& screen, const RECT& r, uint32_t pixel)
{
    for (int y = r.top; y < r.bottom; ++y)
        std::fill(screen.Row(y) + r.left, screen.Row(y) + r.right, pixel);
}

void Blit(kodrin::PixelBuffer& screen, const kodrin::PixelBuffer& surface, POINT at, const RECT& area)
{
    RECT src = {at.x, at.y, at.x + surface.width, at.y + surface.height};
    RECT r = Intersection(src, area);
    if (IsEmpty(r))
        return;
    for (int y = r.top; y < r.bottom; ++y) {
        const uint32_t* from = surface.Row(y - at.y) + (r.left - at.x);
        memcpy(screen.Row(y) + r.left, from, sizeof(uint32_t) * static_cast<size_t>(r.right - r.left));
    }
}

void InvertArea(kodrin::PixelBuffer& screen, const RECT& r)
{
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* row = screen.Row(y);
        for (int x = r.left; x < r.right; ++x)
            row[x] ^= 0x00FFFFFF;
    }
}

} // namespace

void MarkScreenDirty(const RECT& screenRect)
{
    ScreenDirty().AddLoosely(screenRect);
}

void MarkWindowDirty(Window* root, const RECT& surfaceRect)
{
    if (!root || root->parent || !IsVisibleChain(root))
        return;
    MarkScreenDirty(RectOffset(surfaceRect, root->rect.left, root->rect.top));
}

void SurfaceResized(Window* top)
{
    if (!top->surface)
        return;
    int w = top->rect.right - top->rect.left;
    int h = top->rect.bottom - top->rect.top;
    if (w == top->surface->width && h == top->surface->height)
        return;
    top->surface->Resize(w, h, kodrin::PixelFromColorref(GetSysColor(COLOR_3DFACE)));
}

void ComposeScreen()
{
    kodrin::Display* display = kodrin::GetDisplay();
    Region& dirty = ScreenDirty();
    if (!display) {
        dirty.Clear();
        return;
    }
    if (dirty.Empty())
        return;
    kodrin::PixelBuffer& screen = display->Screen();
    RECT bounds = {0, 0, screen.width, screen.height};
    dirty.Intersect(bounds);
    RECT caret;
    bool hasCaret = CaretScreenRect(&caret);
    Window* caretRoot = nullptr;
    if (hasCaret) {
        caretRoot = RootOf(FromHandle(CaretOwner()));
    }
    uint32_t desktop = kodrin::PixelFromColorref(GetSysColor(COLOR_BACKGROUND));
    const auto& tops = TopLevelWindows();
    for (const RECT& r : dirty.Rects()) {
        FillScreen(screen, r, desktop);
        for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
            Window* t = *it;
            if (!(t->style & WS_VISIBLE) || !t->surface)
                continue;
            Blit(screen, *t->surface, {t->rect.left, t->rect.top}, r);
            if (t == caretRoot)
                InvertArea(screen, Intersection(caret, r));
        }
        display->Present(r);
    }
    dirty.Clear();
}

} // namespace user32
