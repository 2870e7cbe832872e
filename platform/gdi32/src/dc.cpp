// Device contexts: creation, saved states, selection of objects, modes and coordinate origins.
#include "dc.h"

#include "bitmaps.h"
#include "display_private.h"

#include <algorithm>
#include <utility>

namespace kodrin::gdi {

namespace {

DcState DefaultState(bool memory)
{
    DcState state;
    state.pen = StockObject(BLACK_PEN);
    state.brush = StockObject(WHITE_BRUSH);
    state.font = StockObject(SYSTEM_FONT);
    state.bitmap = memory ? DefaultMonoBitmap() : nullptr;
    return state;
}

void SetBitmapOwner(HGDIOBJ bitmap, HDC owner)
{
    if (Bitmap* b = As<Bitmap>(bitmap); b && !b->stock)
        b->selectedInto = owner;
}

HDC NewDc(std::unique_ptr<DeviceContext> dc)
{
    HoldState(dc->state);
    DeviceContext* raw = dc.get();
    HDC handle = static_cast<HDC>(Register(std::move(dc)));
    SetBitmapOwner(raw->state.bitmap, handle);
    return handle;
}

} // namespace

DeviceContext::~DeviceContext()
{
    ReleaseState(state);
    for (DcState& s : saved)
        ReleaseState(s);
}

DeviceContext* DcOf(HDC hdc)
{
    return As<DeviceContext>(hdc);
}

void HoldState(const DcState& state)
{
    for (HGDIOBJ h : {state.pen, state.brush, state.font, state.bitmap})
        if (h)
            AddSelection(h);
}

void ReleaseState(DcState& state)
{
    if (Bitmap* b = As<Bitmap>(state.bitmap); b && b->selections == 1)
        b->selectedInto = nullptr;
    for (HGDIOBJ h : {state.pen, state.brush, state.font, state.bitmap})
        if (h)
            EndSelection(h);
    state.pen = state.brush = state.font = state.bitmap = nullptr;
}

Surface DeviceContext::GetSurface() const
{
    if (!memory)
        return buffer ? SurfaceOf(*buffer) : Surface {};
    Bitmap* b = As<Bitmap>(state.bitmap);
    return b ? b->GetSurface() : Surface {};
}

Region DeviceContext::Bounds() const
{
    Surface s = GetSurface();
    RECT all {0, 0, s.width, s.height};
    if (memory)
        return Region(all);
    Region bounds;
    for (const RECT& r : vis)
        bounds.Unite(Region(r));
    bounds.Intersect(all);
    bounds.Offset(-origin.x, -origin.y);
    return bounds;
}

Canvas DeviceContext::MakeCanvas() const
{
    Canvas canvas;
    canvas.surface = GetSurface();
    if (!canvas.surface.valid())
        return canvas;
    Region region = Bounds();
    if (state.hasClip)
        region.Intersect(state.clip);
    POINT dev = DeviceOffset();
    region.Offset(dev.x, dev.y);
    canvas.clip = region.rects();
    canvas.deviceOffset = dev;
    canvas.offset
        = {dev.x + state.viewportOrg.x - state.windowOrg.x, dev.y + state.viewportOrg.y - state.windowOrg.y};
    return canvas;
}

} // namespace kodrin::gdi

using namespace kodrin::gdi;

namespace kodrin {

HDC CreateBufferDC(PixelBuffer* buffer, POINT origin, const std::vector<RECT>& clip)
{
    auto dc = std::make_unique<DeviceContext>();
    dc->buffer = buffer;
    dc->origin = origin;
    dc->vis = clip;
    dc->state = DefaultState(false);
    return NewDc(std::move(dc));
}

void SetBufferDCGeometry(HDC hdc, POINT origin, const std::vector<RECT>& clip)
{
    DeviceContext* dc = DcOf(hdc);
    if (!dc || dc->memory)
        return;
    dc->origin = origin;
    dc->vis = clip;
}

} // namespace kodrin

WINEXPORT HDC WINAPI CreateCompatibleDC(HDC hdc)
{
    if (hdc && !DcOf(hdc))
        return nullptr;
    auto dc = std::make_unique<DeviceContext>();
    dc->memory = true;
    dc->state = DefaultState(true);
    return NewDc(std::move(dc));
}

WINEXPORT BOOL WINAPI DeleteDC(HDC hdc)
{
    if (!DcOf(hdc))
        return FALSE;
    Destroy(hdc);
    return TRUE;
}

WINEXPORT int WINAPI SaveDC(HDC hdc)
{
    DeviceContext* dc = DcOf(hdc);
    if (!dc)
        return 0;
    HoldState(dc->state);
    dc->saved.push_back(dc->state);
    return static_cast<int>(dc->saved.size());
}

WINEXPORT BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC)
{
    DeviceContext* dc = DcOf(hdc);
    if (!dc)
        return FALSE;
    int count = static_cast<int>(dc->saved.size());
    int level = nSavedDC < 0 ? count + nSavedDC + 1 : nSavedDC;
    if (level < 1 || level > count)
        return FALSE;
    // Hold the restored objects before the current ones are let go: they may be the same.
    DcState restored = std::move(dc->saved[level - 1]);
    for (int i = count - 1; i >= level; --i)
        ReleaseState(dc->saved[i]);
    dc->saved.resize(level - 1);
    ReleaseState(dc->state);
    dc->state = std::move(restored);
    SetBitmapOwner(dc->state.bitmap, hdc);
    return TRUE;
}

WINEXPORT int WINAPI GetDeviceCaps(HDC hdc, int index)
{
    DeviceContext* dc = DcOf(hdc);
    if (!dc)
        return 0;
    SIZE screen = kodrin::gdi::ScreenSize();
    switch (index) {
    case DRIVERVERSION:
        return 0x4000;
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZRES:
    case DESKTOPHORZRES:
        return screen.cx;
    case VERTRES:
    case DESKTOPVERTRES:
        return screen.cy;
    case HORZSIZE:
        return screen.cx * 254 / 960; // millimetres at 96 pixels per inch
    case VERTSIZE:
        return screen.cy * 254 / 960;
    case BITSPIXEL:
        return dc->IsMono() ? 1 : 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return dc->IsMono() ? 2 : -1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMFONTS:
        return -1;
    case RASTERCAPS:
        return RC_BITBLT | RC_STRETCHBLT | RC_DI_BITMAP;
    case ASPECTX:
    case ASPECTY:
        return 36;
    case ASPECTXY:
        return 51;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case SIZEPALETTE:
        return 0;
    case COLORRES:
        return 24;
    case VREFRESH:
        return 60;
    default:
        return 0;
    }
}

WINEXPORT HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h)
{
    DeviceContext* dc = DcOf(hdc);
    Object* object = Lookup(h);
    if (!dc || !object)
        return nullptr;
    HGDIOBJ* slot = nullptr;
    switch (object->kind()) {
    case Kind::Pen:
        slot = &dc->state.pen;
        break;
    case Kind::Brush:
        slot = &dc->state.brush;
        break;
    case Kind::Font:
        slot = &dc->state.font;
        break;
    case Kind::Bitmap: {
        auto* bitmap = static_cast<Bitmap*>(object);
        if (!dc->memory)
            return nullptr;
        if (!bitmap->stock && bitmap->selectedInto && bitmap->selectedInto != hdc)
            return nullptr;
        slot = &dc->state.bitmap;
        break;
    }
    case Kind::Region: {
        int type = SelectClipRgn(hdc, static_cast<HRGN>(h));
        return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(type));
    }
    default:
        return nullptr;
    }
    HGDIOBJ previous = *slot;
    if (previous == h)
        return previous;
    AddSelection(h);
    *slot = h;
    if (object->kind() == Kind::Bitmap) {
        SetBitmapOwner(h, hdc);
        if (Bitmap* old = As<Bitmap>(previous); old && old->selections == 1)
            old->selectedInto = nullptr;
    }
    // The previous object may go here if it was deleted while selected; its handle is still the
    // right answer (and fails cleanly if used).
    EndSelection(previous);
    return previous;
}

WINEXPORT HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type)
{
    DeviceContext* dc = DcOf(hdc);
    if (!dc)
        return nullptr;
    switch (type) {
    case OBJ_PEN:
        return dc->state.pen;
    case OBJ_BRUSH:
        return dc->state.brush;
    case OBJ_FONT:
        return dc->state.font;
    case OBJ_BITMAP:
        return dc->state.bitmap;
    default:
        return nullptr;
    }
}

// ---- Colours and modes ----------------------------------------------------------------------------

#define DC_OR(hdc, fail)                                                                                     \
    DeviceContext* dc = DcOf(hdc);                                                                           \
    if (!dc)                                                                                                 \
    return fail

WINEXPORT COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color)
{
    DC_OR(hdc, CLR_INVALID);
    return std::exchange(dc->state.textColor, color);
}

WINEXPORT COLORREF WINAPI GetTextColor(HDC hdc)
{
    DC_OR(hdc, CLR_INVALID);
    return dc->state.textColor;
}

WINEXPORT COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color)
{
    DC_OR(hdc, CLR_INVALID);
    return std::exchange(dc->state.bkColor, color);
}

WINEXPORT COLORREF WINAPI GetBkColor(HDC hdc)
{
    DC_OR(hdc, CLR_INVALID);
    return dc->state.bkColor;
}

WINEXPORT int WINAPI SetBkMode(HDC hdc, int mode)
{
    DC_OR(hdc, 0);
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    return std::exchange(dc->state.bkMode, mode);
}

WINEXPORT int WINAPI GetBkMode(HDC hdc)
{
    DC_OR(hdc, 0);
    return dc->state.bkMode;
}

WINEXPORT UINT WINAPI SetTextAlign(HDC hdc, UINT align)
{
    DC_OR(hdc, GDI_ERROR);
    return std::exchange(dc->state.textAlign, align);
}

WINEXPORT UINT WINAPI GetTextAlign(HDC hdc)
{
    DC_OR(hdc, GDI_ERROR);
    return dc->state.textAlign;
}

WINEXPORT int WINAPI SetROP2(HDC hdc, int rop2)
{
    DC_OR(hdc, 0);
    if (rop2 < R2_BLACK || rop2 > R2_WHITE)
        return 0;
    return std::exchange(dc->state.rop2, rop2);
}

WINEXPORT int WINAPI GetROP2(HDC hdc)
{
    DC_OR(hdc, 0);
    return dc->state.rop2;
}

WINEXPORT int WINAPI SetMapMode(HDC hdc, int mode)
{
    DC_OR(hdc, 0);
    return mode == MM_TEXT ? MM_TEXT : 0;
}

WINEXPORT int WINAPI GetMapMode(HDC hdc)
{
    DC_OR(hdc, 0);
    return MM_TEXT;
}

WINEXPORT COLORREF WINAPI SetDCBrushColor(HDC hdc, COLORREF color)
{
    DC_OR(hdc, CLR_INVALID);
    return std::exchange(dc->state.dcBrushColor, color);
}

WINEXPORT COLORREF WINAPI SetDCPenColor(HDC hdc, COLORREF color)
{
    DC_OR(hdc, CLR_INVALID);
    return std::exchange(dc->state.dcPenColor, color);
}

// ---- Origins ----------------------------------------------------------------------------------------

namespace {

BOOL SetPoint(HDC hdc, POINT DcState::*member, int x, int y, bool relative, LPPOINT previous)
{
    DeviceContext* dc = DcOf(hdc);
    if (!dc)
        return FALSE;
    POINT& p = dc->state.*member;
    if (previous)
        *previous = p;
    p = relative ? POINT {p.x + x, p.y + y} : POINT {x, y};
    return TRUE;
}

BOOL GetPoint(HDC hdc, POINT DcState::*member, LPPOINT out)
{
    DeviceContext* dc = DcOf(hdc);
    if (!dc || !out)
        return FALSE;
    *out = dc->state.*member;
    return TRUE;
}

} // namespace

WINEXPORT BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return SetPoint(hdc, &DcState::windowOrg, x, y, false, lppt);
}

WINEXPORT BOOL WINAPI GetWindowOrgEx(HDC hdc, LPPOINT lppt)
{
    return GetPoint(hdc, &DcState::windowOrg, lppt);
}

WINEXPORT BOOL WINAPI OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return SetPoint(hdc, &DcState::windowOrg, x, y, true, lppt);
}

WINEXPORT BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return SetPoint(hdc, &DcState::viewportOrg, x, y, false, lppt);
}

WINEXPORT BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT lppt)
{
    return GetPoint(hdc, &DcState::viewportOrg, lppt);
}

WINEXPORT BOOL WINAPI OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return SetPoint(hdc, &DcState::viewportOrg, x, y, true, lppt);
}

WINEXPORT BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return SetPoint(hdc, &DcState::brushOrg, x, y, false, lppt);
}

WINEXPORT BOOL WINAPI GetBrushOrgEx(HDC hdc, LPPOINT lppt)
{
    return GetPoint(hdc, &DcState::brushOrg, lppt);
}

WINEXPORT BOOL WINAPI LPtoDP(HDC hdc, LPPOINT lppt, int c)
{
    DC_OR(hdc, FALSE);
    for (int i = 0; lppt && i < c; ++i)
        lppt[i] = dc->ToDevice(lppt[i].x, lppt[i].y);
    return TRUE;
}

WINEXPORT BOOL WINAPI DPtoLP(HDC hdc, LPPOINT lppt, int c)
{
    DC_OR(hdc, FALSE);
    for (int i = 0; lppt && i < c; ++i)
        lppt[i] = dc->ToLogical(lppt[i].x, lppt[i].y);
    return TRUE;
}
