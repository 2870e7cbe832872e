// Region objects and the clip region of a DC.
#include "dc.h"

using namespace kodrin::gdi;

namespace {

HRGN NewRegion(const RECT& r)
{
    auto object = std::make_unique<RegionObject>();
    object->region.Set(Normalized(r.left, r.top, r.right, r.bottom));
    return static_cast<HRGN>(Register(std::move(object)));
}

Region* RegionOf(HRGN hrgn)
{
    RegionObject* object = As<RegionObject>(hrgn);
    return object ? &object->region : nullptr;
}

// The region the DC draws through, in device coordinates.
Region Effective(const DeviceContext& dc)
{
    Region region = dc.Bounds();
    if (dc.state.hasClip)
        region.Intersect(dc.state.clip);
    return region;
}

int Combine(Region& target, const Region& other, int mode)
{
    switch (mode) {
    case RGN_AND:
        target.Intersect(other);
        break;
    case RGN_OR:
        target.Unite(other);
        break;
    case RGN_XOR:
        target.Xor(other);
        break;
    case RGN_DIFF:
        target.Subtract(other);
        break;
    case RGN_COPY:
        target = other;
        break;
    default:
        return ERROR;
    }
    return target.Type();
}

// A DC without a clip region draws wherever its bounds allow, which may change as user32 moves it.
Region Everything()
{
    constexpr LONG kFar = 1 << 28;
    return Region(RECT {-kFar, -kFar, kFar, kFar});
}

RECT DeviceRect(const DeviceContext& dc, int left, int top, int right, int bottom)
{
    POINT a = dc.ToDevice(left, top), b = dc.ToDevice(right, bottom);
    return Normalized(a.x, a.y, b.x, b.y);
}

} // namespace

WINEXPORT HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2)
{
    return NewRegion({x1, y1, x2, y2});
}

WINEXPORT HRGN WINAPI CreateRectRgnIndirect(const RECT* lprect)
{
    return lprect ? NewRegion(*lprect) : nullptr;
}

WINEXPORT BOOL WINAPI SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom)
{
    Region* region = RegionOf(hrgn);
    if (!region)
        return FALSE;
    region->Set(Normalized(left, top, right, bottom));
    return TRUE;
}

WINEXPORT int WINAPI CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode)
{
    Region* dst = RegionOf(hrgnDst);
    Region* a = RegionOf(hrgnSrc1);
    Region* b = RegionOf(hrgnSrc2);
    if (!dst || !a || (iMode != RGN_COPY && !b))
        return ERROR;
    Region result = *a;
    if (iMode != RGN_COPY && Combine(result, *b, iMode) == ERROR)
        return ERROR;
    *dst = result;
    return dst->Type();
}

WINEXPORT int WINAPI OffsetRgn(HRGN hrgn, int x, int y)
{
    Region* region = RegionOf(hrgn);
    if (!region)
        return ERROR;
    region->Offset(x, y);
    return region->Type();
}

WINEXPORT int WINAPI GetRgnBox(HRGN hrgn, LPRECT lprc)
{
    Region* region = RegionOf(hrgn);
    if (!region || !lprc)
        return ERROR;
    *lprc = region->Box();
    return region->Type();
}

WINEXPORT BOOL WINAPI PtInRegion(HRGN hrgn, int x, int y)
{
    Region* region = RegionOf(hrgn);
    return region && region->Contains(x, y);
}

WINEXPORT BOOL WINAPI RectInRegion(HRGN hrgn, const RECT* lprect)
{
    Region* region = RegionOf(hrgn);
    return region && lprect
        && region->Overlaps(Normalized(lprect->left, lprect->top, lprect->right, lprect->bottom));
}

WINEXPORT BOOL WINAPI EqualRgn(HRGN hrgn1, HRGN hrgn2)
{
    Region* a = RegionOf(hrgn1);
    Region* b = RegionOf(hrgn2);
    return a && b && a->SameAs(*b);
}

WINEXPORT int WINAPI ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode)
{
    DeviceContext* dc = DcOf(hdc);
    if (!dc)
        return ERROR;
    if (!hrgn) {
        if (mode != RGN_COPY)
            return ERROR;
        dc->state.hasClip = false;
        dc->state.clip.Clear();
        return Effective(*dc).Type();
    }
    Region* region = RegionOf(hrgn);
    if (!region)
        return ERROR;
    Region clip = dc->state.hasClip ? dc->state.clip : Everything();
    if (Combine(clip, *region, mode) == ERROR)
        return ERROR;
    dc->state.clip = clip;
    dc->state.hasClip = true;
    return Effective(*dc).Type();
}

WINEXPORT int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn)
{
    return ExtSelectClipRgn(hdc, hrgn, RGN_COPY);
}

WINEXPORT int WINAPI GetClipRgn(HDC hdc, HRGN hrgn)
{
    DeviceContext* dc = DcOf(hdc);
    Region* region = RegionOf(hrgn);
    if (!dc || !region)
        return -1;
    if (!dc->state.hasClip)
        return 0;
    *region = dc->state.clip;
    return 1;
}

WINEXPORT int WINAPI GetClipBox(HDC hdc, LPRECT lprect)
{
    DeviceContext* dc = DcOf(hdc);
    if (!dc || !lprect)
        return ERROR;
    Region region = Effective(*dc);
    RECT box = region.Box();
    POINT a = dc->ToLogical(box.left, box.top), b = dc->ToLogical(box.right, box.bottom);
    *lprect = {a.x, a.y, b.x, b.y};
    return region.Type();
}

WINEXPORT int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    DeviceContext* dc = DcOf(hdc);
    if (!dc)
        return ERROR;
    Region clip = dc->state.hasClip ? dc->state.clip : Everything();
    clip.Intersect(DeviceRect(*dc, left, top, right, bottom));
    dc->state.clip = clip;
    dc->state.hasClip = true;
    return Effective(*dc).Type();
}

WINEXPORT int WINAPI ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    DeviceContext* dc = DcOf(hdc);
    if (!dc)
        return ERROR;
    Region clip = dc->state.hasClip ? dc->state.clip : Everything();
    clip.Subtract(Region(DeviceRect(*dc, left, top, right, bottom)));
    dc->state.clip = clip;
    dc->state.hasClip = true;
    return Effective(*dc).Type();
}

WINEXPORT int WINAPI OffsetClipRgn(HDC hdc, int x, int y)
{
    DeviceContext* dc = DcOf(hdc);
    if (!dc)
        return ERROR;
    if (dc->state.hasClip)
        dc->state.clip.Offset(x, y);
    return Effective(*dc).Type();
}

WINEXPORT BOOL WINAPI PtVisible(HDC hdc, int x, int y)
{
    DeviceContext* dc = DcOf(hdc);
    if (!dc)
        return FALSE;
    POINT p = dc->ToDevice(x, y);
    return Effective(*dc).Contains(p.x, p.y);
}

WINEXPORT BOOL WINAPI RectVisible(HDC hdc, const RECT* lprect)
{
    DeviceContext* dc = DcOf(hdc);
    if (!dc || !lprect)
        return FALSE;
    return Effective(*dc).Overlaps(DeviceRect(*dc, lprect->left, lprect->top, lprect->right, lprect->bottom));
}
