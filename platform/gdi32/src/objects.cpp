// The handle table, stock objects, pens and brushes, and the calls common to every object.
#include "objects.h"

#include "bitmaps.h"
#include "dc.h"
#include "font.h"
#include "icons.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

namespace kodrin::gdi {

namespace {

struct HandleTable {
    std::mutex mutex;
    std::unordered_map<uintptr_t, std::unique_ptr<Object>> objects;
    uintptr_t next = 0x10000;
};

// Never destroyed: modules may still release objects while the process exits.
HandleTable& Table()
{
    static auto* table = new HandleTable;
    return *table;
}

} // namespace

HANDLE Register(std::unique_ptr<Object> object)
{
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    uintptr_t value = table.next;
    table.next += 4;
    HANDLE handle = reinterpret_cast<HANDLE>(value);
    object->handle = handle;
    table.objects.emplace(value, std::move(object));
    return handle;
}

Object* Lookup(HANDLE handle)
{
    if (!handle)
        return nullptr;
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    return it == table.objects.end() ? nullptr : it->second.get();
}

void Destroy(HANDLE handle)
{
    std::unique_ptr<Object> doomed;
    {
        HandleTable& table = Table();
        std::lock_guard lock(table.mutex);
        auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
        if (it == table.objects.end())
            return;
        doomed = std::move(it->second);
        table.objects.erase(it);
    }
    // Destructors may release other objects: run them outside the lock.
    doomed.reset();
}

void AddSelection(HANDLE handle)
{
    if (Object* object = Lookup(handle))
        ++object->selections;
}

void EndSelection(HANDLE handle)
{
    Object* object = Lookup(handle);
    if (!object || object->selections <= 0)
        return;
    if (--object->selections == 0 && object->deletePending)
        Destroy(handle);
}

namespace {

HGDIOBJ MakePen(UINT style, int width, COLORREF color, bool stock, bool dcPen = false)
{
    auto pen = std::make_unique<Pen>();
    pen->log = {style, {width, 0}, color};
    pen->stock = stock;
    pen->dcPen = dcPen;
    return Register(std::move(pen));
}

HGDIOBJ MakeBrush(UINT style, COLORREF color, bool stock, bool dcBrush = false)
{
    auto brush = std::make_unique<Brush>();
    brush->log = {style, color, 0};
    brush->stock = stock;
    brush->dcBrush = dcBrush;
    return Register(std::move(brush));
}

HGDIOBJ MakeStockFont(LONG height, LONG weight, const char* face)
{
    LOGFONTA lf {};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = ANSI_CHARSET;
    strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    HGDIOBJ font = NewFont(lf);
    Lookup(font)->stock = true;
    return font;
}

HGDIOBJ MakeStock(int index)
{
    switch (index) {
    case WHITE_BRUSH:
        return MakeBrush(BS_SOLID, RGB(255, 255, 255), true);
    case LTGRAY_BRUSH:
        return MakeBrush(BS_SOLID, RGB(192, 192, 192), true);
    case GRAY_BRUSH:
        return MakeBrush(BS_SOLID, RGB(128, 128, 128), true);
    case DKGRAY_BRUSH:
        return MakeBrush(BS_SOLID, RGB(64, 64, 64), true);
    case BLACK_BRUSH:
        return MakeBrush(BS_SOLID, RGB(0, 0, 0), true);
    case NULL_BRUSH:
        return MakeBrush(BS_NULL, 0, true);
    case WHITE_PEN:
        return MakePen(PS_SOLID, 1, RGB(255, 255, 255), true);
    case BLACK_PEN:
        return MakePen(PS_SOLID, 1, RGB(0, 0, 0), true);
    case NULL_PEN:
        return MakePen(PS_NULL, 1, 0, true);
    case OEM_FIXED_FONT:
        return MakeStockFont(12, FW_NORMAL, "Terminal");
    case ANSI_FIXED_FONT:
        return MakeStockFont(12, FW_NORMAL, "Courier");
    case ANSI_VAR_FONT:
        return MakeStockFont(-11, FW_NORMAL, "MS Sans Serif");
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
        return MakeStockFont(16, FW_BOLD, "System");
    case SYSTEM_FIXED_FONT:
        return MakeStockFont(15, FW_NORMAL, "Fixedsys");
    case DEFAULT_GUI_FONT:
        return MakeStockFont(-11, FW_NORMAL, "MS Shell Dlg");
    case DC_BRUSH:
        return MakeBrush(BS_SOLID, RGB(255, 255, 255), true, true);
    case DC_PEN:
        return MakePen(PS_SOLID, 1, RGB(0, 0, 0), true, true);
    default:
        return nullptr;
    }
}

} // namespace

HGDIOBJ StockObject(int index)
{
    constexpr int kCount = DC_PEN + 1;
    static std::once_flag once;
    static HGDIOBJ objects[kCount];
    std::call_once(once, [] {
        for (int i = 0; i < kCount; ++i)
            objects[i] = MakeStock(i);
    });
    return index >= 0 && index < kCount ? objects[index] : nullptr;
}

Pen* PenOf(HGDIOBJ handle)
{
    return As<Pen>(handle);
}

Brush* BrushOf(HGDIOBJ handle)
{
    return As<Brush>(handle);
}

} // namespace kodrin::gdi

using namespace kodrin::gdi;

WINEXPORT HGDIOBJ WINAPI GetStockObject(int i)
{
    return StockObject(i);
}

WINEXPORT BOOL WINAPI DeleteObject(HGDIOBJ ho)
{
    Object* object = Lookup(ho);
    if (!object || object->kind() == Kind::DC || object->kind() == Kind::Icon)
        return FALSE;
    if (object->stock)
        return TRUE;
    if (object->selections > 0) {
        object->deletePending = true;
        return TRUE;
    }
    Destroy(ho);
    return TRUE;
}

WINEXPORT DWORD WINAPI GetObjectType(HGDIOBJ h)
{
    Object* object = Lookup(h);
    if (!object)
        return 0;
    switch (object->kind()) {
    case Kind::Pen:
        return OBJ_PEN;
    case Kind::Brush:
        return OBJ_BRUSH;
    case Kind::Font:
        return OBJ_FONT;
    case Kind::Bitmap:
        return OBJ_BITMAP;
    case Kind::Region:
        return OBJ_REGION;
    case Kind::DC:
        return static_cast<DeviceContext*>(object)->memory ? OBJ_MEMDC : OBJ_DC;
    default:
        return 0;
    }
}

namespace {

template <class T> int CopyOut(const T& value, int size, LPVOID out)
{
    if (!out)
        return sizeof(T);
    int n = size < static_cast<int>(sizeof(T)) ? size : static_cast<int>(sizeof(T));
    if (n <= 0)
        return 0;
    memcpy(out, &value, static_cast<size_t>(n));
    return n;
}

int BitmapObject(Bitmap& bitmap, int size, LPVOID out)
{
    BITMAP bm {};
    bm.bmType = 0;
    bm.bmWidth = bitmap.width;
    bm.bmHeight = bitmap.height;
    bm.bmPlanes = 1;
    if (bitmap.IsDibSection()) {
        bm.bmBitsPixel = 32;
        bm.bmWidthBytes = bitmap.width * 4;
        bm.bmBits = bitmap.dibBits.get();
        if (out && size >= static_cast<int>(sizeof(DIBSECTION))) {
            DIBSECTION ds {};
            ds.dsBm = bm;
            ds.dsBmih = bitmap.dibHeader;
            return CopyOut(ds, size, out);
        }
    } else {
        bm.bmBitsPixel = bitmap.mono ? 1 : 32;
        bm.bmWidthBytes = bitmap.mono ? ((bitmap.width + 15) / 16) * 2 : bitmap.width * 4;
    }
    return CopyOut(bm, size, out);
}

} // namespace

WINEXPORT int WINAPI GetObjectA(HANDLE h, int c, LPVOID pv)
{
    Object* object = Lookup(h);
    if (!object)
        return 0;
    switch (object->kind()) {
    case Kind::Pen:
        return CopyOut(static_cast<Pen*>(object)->log, c, pv);
    case Kind::Brush: {
        LOGBRUSH lb = static_cast<Brush*>(object)->log;
        return CopyOut(lb, c, pv);
    }
    case Kind::Font:
        return CopyOut(static_cast<FontObject*>(object)->log, c, pv);
    case Kind::Bitmap:
        return BitmapObject(*static_cast<Bitmap*>(object), c, pv);
    default:
        return 0;
    }
}

// ---- Pens ------------------------------------------------------------------------------------------

WINEXPORT HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color)
{
    int style = iStyle & PS_STYLE_MASK;
    if (style > PS_INSIDEFRAME)
        return nullptr;
    return static_cast<HPEN>(MakePen(static_cast<UINT>(style), cWidth < 1 ? 1 : cWidth, color, false));
}

WINEXPORT HPEN WINAPI CreatePenIndirect(const LOGPEN* plpen)
{
    if (!plpen)
        return nullptr;
    return CreatePen(static_cast<int>(plpen->lopnStyle), plpen->lopnWidth.x, plpen->lopnColor);
}

// ---- Brushes ---------------------------------------------------------------------------------------

WINEXPORT HBRUSH WINAPI CreateSolidBrush(COLORREF color)
{
    return static_cast<HBRUSH>(MakeBrush(BS_SOLID, color, false));
}

WINEXPORT HBRUSH WINAPI CreateHatchBrush(int iHatch, COLORREF color)
{
    if (iHatch < HS_HORIZONTAL || iHatch > HS_DIAGCROSS)
        return nullptr;
    auto brush = std::make_unique<Brush>();
    brush->log = {BS_HATCHED, color, static_cast<ULONG_PTR>(iHatch)};
    return static_cast<HBRUSH>(Register(std::move(brush)));
}

WINEXPORT HBRUSH WINAPI CreatePatternBrush(HBITMAP hbm)
{
    Bitmap* bitmap = As<Bitmap>(hbm);
    if (!bitmap)
        return nullptr;
    Surface s = bitmap->GetSurface();
    if (!s.valid())
        return nullptr;
    auto brush = std::make_unique<Brush>();
    brush->log = {BS_PATTERN, 0, reinterpret_cast<ULONG_PTR>(hbm)};
    brush->monoPattern = s.mono;
    // The pattern is copied: the bitmap may be deleted while the brush lives.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            brush->pattern[y * 8 + x] = s.Row(y % s.height)[x % s.width] & kWhite;
    return static_cast<HBRUSH>(Register(std::move(brush)));
}

WINEXPORT HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* plbrush)
{
    if (!plbrush)
        return nullptr;
    switch (plbrush->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(plbrush->lbColor);
    case BS_NULL:
        return static_cast<HBRUSH>(StockObject(NULL_BRUSH));
    case BS_HATCHED:
        return CreateHatchBrush(static_cast<int>(plbrush->lbHatch), plbrush->lbColor);
    case BS_PATTERN:
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(plbrush->lbHatch));
    default:
        return nullptr;
    }
}
