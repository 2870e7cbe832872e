// ChooseColor: the classic colour dialog. Its boxes, spectrum, luminance bar and sample are small
// controls of this module that draw what the dialog's state says and hand clicks back to it.
#include "color_math.h"
#include "dialog_template.h"
#include "extended_error.h"

#include <commdlg.h>

#include "colordlg.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace comdlg32 {

namespace {

constexpr const char* kDialogProperty = "comdlg32.ChooseColor";
constexpr const char* kGridClass = "ComDlg32ColorBoxes";
constexpr const char* kSpectrumClass = "ComDlg32ColorSpectrum";
constexpr const char* kLuminanceClass = "ComDlg32ColorLuminance";
constexpr const char* kSampleClass = "ComDlg32ColorSample";

constexpr int kCustomCount = 16;
constexpr int kColumns = 8;

// The labels of the right half, which shows and hides with it.
constexpr WORD kLabelHue = 750;
constexpr WORD kLabelSat = 751;
constexpr WORD kLabelLum = 752;
constexpr WORD kLabelRed = 753;
constexpr WORD kLabelGreen = 754;
constexpr WORD kLabelBlue = 755;
constexpr WORD kLabelSample = 756;
const WORD kRightHalf[] = {COLOR_RAINBOW, COLOR_LUMSCROLL, COLOR_CURRENT, COLOR_HUE, COLOR_SAT, COLOR_LUM,
    COLOR_RED, COLOR_GREEN, COLOR_BLUE, COLOR_ADD, kLabelHue, kLabelSat, kLabelLum, kLabelRed, kLabelGreen,
    kLabelBlue, kLabelSample};

// Dialog units: the left half alone, and both halves.
constexpr short kLeftWidth = 150;
constexpr short kFullWidth = 300;
constexpr short kHeight = 186;

// Six rows of eight, lightest first.
const COLORREF kBasicColors[48] = {
    RGB(255, 128, 128),
    RGB(255, 255, 128),
    RGB(128, 255, 128),
    RGB(0, 255, 128),
    RGB(128, 255, 255),
    RGB(0, 128, 255),
    RGB(255, 128, 192),
    RGB(255, 128, 255),
    RGB(255, 0, 0),
    RGB(255, 255, 0),
    RGB(128, 255, 0),
    RGB(0, 255, 64),
    RGB(0, 255, 255),
    RGB(0, 128, 192),
    RGB(128, 128, 192),
    RGB(255, 0, 255),
    RGB(128, 64, 64),
    RGB(255, 128, 64),
    RGB(0, 255, 0),
    RGB(0, 128, 128),
    RGB(0, 64, 128),
    RGB(128, 128, 255),
    RGB(128, 0, 64),
    RGB(255, 0, 128),
    RGB(128, 0, 0),
    RGB(255, 128, 0),
    RGB(0, 128, 0),
    RGB(0, 128, 64),
    RGB(0, 0, 255),
    RGB(0, 0, 160),
    RGB(128, 0, 128),
    RGB(128, 0, 255),
    RGB(64, 0, 0),
    RGB(128, 64, 0),
    RGB(0, 64, 0),
    RGB(0, 64, 64),
    RGB(0, 0, 128),
    RGB(0, 0, 64),
    RGB(64, 0, 64),
    RGB(64, 0, 128),
    RGB(0, 0, 0),
    RGB(128, 128, 0),
    RGB(128, 128, 64),
    RGB(128, 128, 128),
    RGB(64, 128, 128),
    RGB(192, 192, 192),
    RGB(64, 0, 64),
    RGB(255, 255, 255),
};

// Where a new colour came from, which decides what must be shown again.
enum class Source { Box, TypedRgb, TypedHls, Picker };

struct ColorDialog {
    CHOOSECOLORA* cc = nullptr;
    HWND hwnd = nullptr;
    COLORREF custom[kCustomCount] = {};
    COLORREF color = 0;
    Hls hls = {kUndefinedHue, 0, 0};
    int basicSelected = -1;
    int customSelected = -1;
    int slot = 0; // the custom box that "Add to Custom Colors" fills next
    bool open = false;
    bool updating = false; // the fields are being written, not typed into
};

ColorDialog* DialogOf(HWND hwnd)
{
    return static_cast<ColorDialog*>(GetPropA(hwnd, kDialogProperty));
}

ColorDialog* DialogOfControl(HWND control)
{
    return DialogOf(GetParent(control));
}

void Redraw(ColorDialog* d, int id)
{
    if (HWND control = GetDlgItem(d->hwnd, id))
        InvalidateRect(control, nullptr, FALSE);
}

void WriteField(ColorDialog* d, int id, int value)
{
    d->updating = true;
    SetDlgItemInt(d->hwnd, id, static_cast<UINT>(value), FALSE);
    d->updating = false;
}

void SetColor(ColorDialog* d, COLORREF color, Source source)
{
    d->color = color;
    if (source == Source::Box || source == Source::TypedRgb)
        d->hls = HlsFromRgb(color);
    if (source != Source::TypedHls) {
        WriteField(d, COLOR_HUE, d->hls.hue);
        WriteField(d, COLOR_SAT, d->hls.sat);
        WriteField(d, COLOR_LUM, d->hls.lum);
    }
    if (source != Source::TypedRgb) {
        WriteField(d, COLOR_RED, GetRValue(color));
        WriteField(d, COLOR_GREEN, GetGValue(color));
        WriteField(d, COLOR_BLUE, GetBValue(color));
    }
    for (int id : {COLOR_RAINBOW, COLOR_LUMSCROLL, COLOR_CURRENT, COLOR_BOX1, COLOR_CUSTOM1})
        Redraw(d, id);
}

HBRUSH SolidBrush(COLORREF color)
{
    return CreateSolidBrush(color & 0x00FFFFFF);
}

void FillColor(HDC dc, const RECT& r, COLORREF color)
{
    HBRUSH brush = SolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// The sunken frame the dialog's colour areas have, and what it leaves inside.
RECT SunkenInside(HDC dc, RECT r)
{
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    return r;
}

RECT ClientOf(HWND hwnd)
{
    RECT r;
    GetClientRect(hwnd, &r);
    return r;
}

// ---- The colour boxes ---------------------------------------------------------------------------------

struct Boxes {
    const COLORREF* colors;
    int count;
    int selected;
};

Boxes BoxesOf(ColorDialog* d, HWND grid)
{
    if (GetDlgCtrlID(grid) == COLOR_CUSTOM1)
        return {d->custom, kCustomCount, d->customSelected};
    return {kBasicColors, static_cast<int>(std::size(kBasicColors)), d->basicSelected};
}

RECT BoxRect(HWND grid, int count, int index)
{
    RECT client = ClientOf(grid);
    int rows = count / kColumns;
    int width = client.right / kColumns;
    int height = client.bottom / rows;
    int column = index % kColumns;
    int row = index / kColumns;
    return {column * width, row * height, (column + 1) * width, (row + 1) * height};
}

void ChooseBox(ColorDialog* d, HWND grid, int index)
{
    Boxes boxes = BoxesOf(d, grid);
    if (index < 0 || index >= boxes.count)
        return;
    if (GetDlgCtrlID(grid) == COLOR_CUSTOM1) {
        d->customSelected = index;
        d->slot = index;
        d->basicSelected = -1;
    } else {
        d->basicSelected = index;
        d->customSelected = -1;
    }
    SetColor(d, boxes.colors[index], Source::Box);
}

void PaintBoxes(HWND grid)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(grid, &ps);
    ColorDialog* d = DialogOfControl(grid);
    if (!d) {
        EndPaint(grid, &ps);
        return;
    }
    RECT client = ClientOf(grid);
    FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
    Boxes boxes = BoxesOf(d, grid);
    for (int i = 0; i < boxes.count; ++i) {
        RECT cell = BoxRect(grid, boxes.count, i);
        RECT swatch = cell;
        InflateRect(&swatch, -3, -3);
        if (i == boxes.selected) {
            // The chosen box has a black frame around its own.
            RECT frame = swatch;
            InflateRect(&frame, 1, 1);
            FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            InflateRect(&frame, -1, -1);
            FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        } else {
            swatch = SunkenInside(dc, swatch);
        }
        RECT inside = swatch;
        if (i == boxes.selected)
            InflateRect(&inside, -1, -1);
        FillColor(dc, inside, boxes.colors[i]);
        if (i == boxes.selected && GetFocus() == grid) {
            RECT focus = cell;
            InflateRect(&focus, -1, -1);
            DrawFocusRect(dc, &focus);
        }
    }
    EndPaint(grid, &ps);
}

int BoxAt(HWND grid, int count, POINT pt)
{
    for (int i = 0; i < count; ++i) {
        RECT r = BoxRect(grid, count, i);
        if (PtInRect(&r, pt))
            return i;
    }
    return -1;
}

void BoxKey(ColorDialog* d, HWND grid, WPARAM key)
{
    Boxes boxes = BoxesOf(d, grid);
    int at = boxes.selected < 0 ? 0 : boxes.selected;
    int column = at % kColumns;
    switch (key) {
    case VK_LEFT:
        at = column > 0 ? at - 1 : at;
        break;
    case VK_RIGHT:
        at = column < kColumns - 1 ? at + 1 : at;
        break;
    case VK_UP:
        at = at >= kColumns ? at - kColumns : at;
        break;
    case VK_DOWN:
        at = at + kColumns < boxes.count ? at + kColumns : at;
        break;
    case VK_SPACE:
        break;
    default:
        return;
    }
    ChooseBox(d, grid, at);
}

LRESULT CALLBACK BoxesProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    ColorDialog* d = DialogOfControl(hwnd);
    switch (msg) {
    case WM_PAINT:
        PaintBoxes(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        SetFocus(hwnd);
        if (d) {
            POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ChooseBox(d, hwnd, BoxAt(hwnd, BoxesOf(d, hwnd).count, pt));
        }
        return 0;
    case WM_KEYDOWN:
        if (d)
            BoxKey(d, hwnd, wParam);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// ---- The spectrum and the luminance bar ------------------------------------------------------------

int Along(int value, int max, int pixels)
{
    return pixels > 1 ? value * (pixels - 1) / max : 0;
}

int Back(int pixel, int pixels, int max)
{
    return pixels > 1 ? (std::clamp(pixel, 0, pixels - 1) * max + (pixels - 1) / 2) / (pixels - 1) : 0;
}

// The spectrum's picture: hue across, saturation upwards, at half luminance. Kept until the size changes.
struct Spectrum {
    HBITMAP bitmap = nullptr;
    SIZE size = {0, 0};
};

void DrawSpectrumPicture(HDC dc, HWND hwnd, const RECT& r)
{
    auto* cache = reinterpret_cast<Spectrum*>(GetWindowLongPtrA(hwnd, 0));
    int width = r.right - r.left;
    int height = r.bottom - r.top;
    if (!cache || width <= 0 || height <= 0)
        return;
    if (!cache->bitmap || cache->size.cx != width || cache->size.cy != height) {
        if (cache->bitmap)
            DeleteObject(cache->bitmap);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        cache->bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        cache->size = {width, height};
        if (!cache->bitmap || !bits)
            return;
        auto* pixels = static_cast<DWORD*>(bits);
        for (int y = 0; y < height; ++y) {
            int sat = kHlsMax - Back(y, height, kHlsMax);
            for (int x = 0; x < width; ++x) {
                COLORREF c = RgbFromHls({Back(x, width, kHlsMax - 1), kHlsMax / 2, sat});
                pixels[y * width + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
            }
        }
    }
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, cache->bitmap);
    BitBlt(dc, r.left, r.top, width, height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
}

void PaintSpectrum(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    ColorDialog* d = DialogOfControl(hwnd);
    RECT inside = SunkenInside(dc, ClientOf(hwnd));
    DrawSpectrumPicture(dc, hwnd, inside);
    if (d) {
        // A cross at the hue and saturation, open in the middle so that the colour shows.
        int x = inside.left + Along(d->hls.hue, kHlsMax - 1, inside.right - inside.left);
        int y = inside.top + Along(kHlsMax - d->hls.sat, kHlsMax, inside.bottom - inside.top);
        IntersectClipRect(dc, inside.left, inside.top, inside.right, inside.bottom);
        HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        RECT arms[] = {{x - 10, y - 1, x - 3, y + 2}, {x + 4, y - 1, x + 11, y + 2},
            {x - 1, y - 10, x + 2, y - 3}, {x - 1, y + 4, x + 2, y + 11}};
        for (const RECT& arm : arms)
            FillRect(dc, &arm, black);
    }
    EndPaint(hwnd, &ps);
}

RECT SpectrumInside(HWND hwnd)
{
    RECT r = ClientOf(hwnd);
    InflateRect(&r, -2, -2);
    return r;
}

void PickInSpectrum(HWND hwnd, POINT pt)
{
    ColorDialog* d = DialogOfControl(hwnd);
    if (!d)
        return;
    RECT r = SpectrumInside(hwnd);
    d->hls.hue = Back(pt.x - r.left, r.right - r.left, kHlsMax - 1);
    d->hls.sat = kHlsMax - Back(pt.y - r.top, r.bottom - r.top, kHlsMax);
    SetColor(d, RgbFromHls(d->hls), Source::Picker);
}

constexpr int kArrowWidth = 8;

RECT LuminanceBar(HWND hwnd)
{
    RECT r = ClientOf(hwnd);
    r.right = std::max(r.left, r.right - kArrowWidth);
    return r;
}

void PaintLuminance(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    ColorDialog* d = DialogOfControl(hwnd);
    RECT client = ClientOf(hwnd);
    FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
    RECT bar = LuminanceBar(hwnd);
    RECT inside = SunkenInside(dc, bar);
    if (d) {
        int height = inside.bottom - inside.top;
        for (int y = 0; y < height; ++y) {
            int lum = kHlsMax - Back(y, height, kHlsMax);
            FillColor(dc, {inside.left, inside.top + y, inside.right, inside.top + y + 1},
                RgbFromHls({d->hls.hue, lum, d->hls.sat}));
        }
        // The arrow beside the bar points at the luminance.
        int y = inside.top + Along(kHlsMax - d->hls.lum, kHlsMax, height);
        POINT arrow[] = {{bar.right + 1, y}, {client.right - 1, y - 5}, {client.right - 1, y + 5}};
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        Polygon(dc, arrow, 3);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
    }
    EndPaint(hwnd, &ps);
}

void PickLuminance(HWND hwnd, POINT pt)
{
    ColorDialog* d = DialogOfControl(hwnd);
    if (!d)
        return;
    RECT r = LuminanceBar(hwnd);
    InflateRect(&r, -2, -2);
    d->hls.lum = kHlsMax - Back(pt.y - r.top, r.bottom - r.top, kHlsMax);
    SetColor(d, RgbFromHls(d->hls), Source::Picker);
}

// The spectrum and the bar follow the mouse while its button is down.
LRESULT Track(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, void (*pick)(HWND, POINT))
{
    POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (msg) {
    case WM_LBUTTONDOWN:
        SetCapture(hwnd);
        pick(hwnd, pt);
        return 0;
    case WM_MOUSEMOVE:
        if (GetCapture() == hwnd && (wParam & MK_LBUTTON))
            pick(hwnd, pt);
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == hwnd)
            ReleaseCapture();
        return 0;
    }
    return -1;
}

LRESULT CALLBACK SpectrumProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_NCCREATE:
        SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(new Spectrum));
        break;
    case WM_NCDESTROY:
        if (auto* cache = reinterpret_cast<Spectrum*>(GetWindowLongPtrA(hwnd, 0))) {
            if (cache->bitmap)
                DeleteObject(cache->bitmap);
            delete cache;
            SetWindowLongPtrA(hwnd, 0, 0);
        }
        break;
    case WM_PAINT:
        PaintSpectrum(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        return Track(hwnd, msg, wParam, lParam, PickInSpectrum);
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK LuminanceProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT:
        PaintLuminance(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        return Track(hwnd, msg, wParam, lParam, PickLuminance);
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// ---- The sample -----------------------------------------------------------------------------------------

LRESULT CALLBACK SampleProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_ERASEBKGND)
        return 1;
    if (msg != WM_PAINT)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT inside = SunkenInside(dc, ClientOf(hwnd));
    if (ColorDialog* d = DialogOfControl(hwnd)) {
        // "Color" on the left and "Solid" on the right: one and the same on a display of every colour.
        int middle = (inside.left + inside.right) / 2;
        FillColor(dc, {inside.left, inside.top, middle, inside.bottom}, d->color);
        FillColor(dc, {middle, inside.top, inside.right, inside.bottom}, d->color);
    }
    EndPaint(hwnd, &ps);
    return 0;
}

// The dialog's own controls. They live as long as the module's code: a class left behind when the
// module is unloaded would send its windows' messages to code that is gone, and refuse the next
// load's registration.
class ControlClasses {
public:
    ControlClasses()
    {
        for (const Class& c : kClasses) {
            WNDCLASSEXA wc = {};
            wc.cbSize = sizeof wc;
            wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
            wc.lpfnWndProc = c.proc;
            wc.cbWndExtra = c.extra;
            wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
            wc.lpszClassName = c.name;
            RegisterClassExA(&wc);
        }
    }
    ~ControlClasses()
    {
        for (const Class& c : kClasses)
            UnregisterClassA(c.name, nullptr);
    }

private:
    struct Class {
        const char* name;
        WNDPROC proc;
        int extra;
    };
    static constexpr Class kClasses[]
        = {{kGridClass, BoxesProc, 0}, {kSpectrumClass, SpectrumProc, sizeof(Spectrum*)},
            {kLuminanceClass, LuminanceProc, 0}, {kSampleClass, SampleProc, 0}};
};

void RegisterClasses()
{
    static ControlClasses classes;
}

// ---- The dialog -------------------------------------------------------------------------------------

DialogTemplateBuilder ColorTemplate()
{
    DialogTemplateBuilder t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK,
        WS_EX_DLGMODALFRAME, kFullWidth, kHeight, u"Color", 8, u"MS Sans Serif");
    const DWORD label = SS_LEFT;
    const DWORD field = WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL;
    t.Add(u"Static", u"&Basic colors:", label, 4, 4, 140, 9, 0xFFFF);
    t.Add(u"ComDlg32ColorBoxes", u"", WS_TABSTOP | WS_GROUP, 4, 14, 140, 86, COLOR_BOX1);
    t.Add(u"Static", u"&Custom colors:", label, 4, 106, 140, 9, 0xFFFF);
    t.Add(u"ComDlg32ColorBoxes", u"", WS_TABSTOP | WS_GROUP, 4, 116, 140, 28, COLOR_CUSTOM1);
    t.Add(u"Button", u"&Define Custom Colors >>", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 4, 150, 140, 14,
        COLOR_MIX);
    t.Add(u"Button", u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 4, 168, 44, 14, IDOK);
    t.Add(u"Button", u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 52, 168, 44, 14, IDCANCEL);

    t.Add(u"ComDlg32ColorSpectrum", u"", 0, 152, 4, 118, 116, COLOR_RAINBOW);
    t.Add(u"ComDlg32ColorLuminance", u"", 0, 276, 4, 16, 116, COLOR_LUMSCROLL);
    t.Add(u"ComDlg32ColorSample", u"", 0, 152, 124, 40, 26, COLOR_CURRENT);
    t.Add(u"Static", u"Color|S&olid", label, 152, 152, 40, 9, kLabelSample);
    t.Add(u"Static", u"Hu&e:", SS_RIGHT, 194, 126, 20, 9, kLabelHue);
    t.Add(u"Edit", u"", field, 216, 124, 20, 12, COLOR_HUE, WS_EX_CLIENTEDGE);
    t.Add(u"Static", u"&Sat:", SS_RIGHT, 194, 140, 20, 9, kLabelSat);
    t.Add(u"Edit", u"", field, 216, 138, 20, 12, COLOR_SAT, WS_EX_CLIENTEDGE);
    t.Add(u"Static", u"&Lum:", SS_RIGHT, 194, 154, 20, 9, kLabelLum);
    t.Add(u"Edit", u"", field, 216, 152, 20, 12, COLOR_LUM, WS_EX_CLIENTEDGE);
    t.Add(u"Static", u"&Red:", SS_RIGHT, 240, 126, 28, 9, kLabelRed);
    t.Add(u"Edit", u"", field, 270, 124, 20, 12, COLOR_RED, WS_EX_CLIENTEDGE);
    t.Add(u"Static", u"&Green:", SS_RIGHT, 240, 140, 28, 9, kLabelGreen);
    t.Add(u"Edit", u"", field, 270, 138, 20, 12, COLOR_GREEN, WS_EX_CLIENTEDGE);
    t.Add(u"Static", u"Bl&ue:", SS_RIGHT, 240, 154, 28, 9, kLabelBlue);
    t.Add(u"Edit", u"", field, 270, 152, 20, 12, COLOR_BLUE, WS_EX_CLIENTEDGE);
    t.Add(u"Button", u"&Add to Custom Colors", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 152, 168, 140, 14,
        COLOR_ADD);
    return t;
}

// The window's size for the left half alone or for both, centred over the owner.
void FitWindow(ColorDialog* d, bool full)
{
    RECT units = {0, 0, full ? kFullWidth : kLeftWidth, kHeight};
    MapDialogRect(d->hwnd, &units);
    RECT frame = units;
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(d->hwnd, GWL_STYLE)), FALSE,
        static_cast<DWORD>(GetWindowLongA(d->hwnd, GWL_EXSTYLE)));
    int width = frame.right - frame.left;
    int height = frame.bottom - frame.top;
    RECT now;
    GetWindowRect(d->hwnd, &now);
    if (full) {
        // Opening grows to the right and keeps the left half where it is.
        SetWindowPos(d->hwnd, nullptr, now.left, now.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    RECT around;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &around, 0);
    HWND owner = GetWindow(d->hwnd, GW_OWNER);
    if (owner && IsWindowVisible(owner))
        GetWindowRect(owner, &around);
    int left = std::max(0, static_cast<int>(around.left + ((around.right - around.left) - width) / 2));
    int top = std::max(0, static_cast<int>(around.top + ((around.bottom - around.top) - height) / 2));
    SetWindowPos(d->hwnd, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void ShowRightHalf(ColorDialog* d, bool show)
{
    for (WORD id : kRightHalf) {
        if (HWND control = GetDlgItem(d->hwnd, id)) {
            ShowWindow(control, show ? SW_SHOW : SW_HIDE);
            EnableWindow(control, show);
        }
    }
}

void OpenFully(ColorDialog* d)
{
    if (d->open)
        return;
    d->open = true;
    FitWindow(d, true);
    ShowRightHalf(d, true);
    HWND mix = GetDlgItem(d->hwnd, COLOR_MIX);
    if (GetFocus() == mix)
        SendMessageA(d->hwnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(d->hwnd, COLOR_HUE)), TRUE);
    EnableWindow(mix, FALSE);
}

int FindColor(const COLORREF* colors, int count, COLORREF color)
{
    for (int i = 0; i < count; ++i) {
        if ((colors[i] & 0x00FFFFFF) == (color & 0x00FFFFFF))
            return i;
    }
    return -1;
}

void Init(ColorDialog* d, HWND hwnd)
{
    d->hwnd = hwnd;
    SetPropA(hwnd, kDialogProperty, d);
    CHOOSECOLORA* cc = d->cc;
    std::copy(cc->lpCustColors, cc->lpCustColors + kCustomCount, d->custom);
    COLORREF initial = (cc->Flags & CC_RGBINIT) ? (cc->rgbResult & 0x00FFFFFF) : RGB(0, 0, 0);
    d->basicSelected = FindColor(kBasicColors, static_cast<int>(std::size(kBasicColors)), initial);
    if (d->basicSelected < 0)
        d->customSelected = FindColor(d->custom, kCustomCount, initial);
    if (d->customSelected >= 0)
        d->slot = d->customSelected;
    SetColor(d, initial, Source::Box);

    d->open = (cc->Flags & CC_FULLOPEN) && !(cc->Flags & CC_PREVENTFULLOPEN);
    FitWindow(d, false);
    if (d->open)
        FitWindow(d, true);
    ShowRightHalf(d, d->open);
    EnableWindow(GetDlgItem(hwnd, COLOR_MIX), !d->open && !(cc->Flags & CC_PREVENTFULLOPEN));
}

void FieldChanged(ColorDialog* d, int id)
{
    if (d->updating)
        return;
    BOOL number = FALSE;
    UINT typed = GetDlgItemInt(d->hwnd, id, &number, FALSE);
    if (!number)
        return; // nothing yet, or not a number: wait for more typing
    bool hls = id == COLOR_HUE || id == COLOR_SAT || id == COLOR_LUM;
    int max = id == COLOR_HUE ? kHlsMax - 1 : hls ? kHlsMax : kRgbMax;
    int value = static_cast<int>(std::min<UINT>(typed, static_cast<UINT>(max)));
    if (static_cast<UINT>(value) != typed)
        WriteField(d, id, value);
    if (hls) {
        Hls next = d->hls;
        (id == COLOR_HUE ? next.hue : id == COLOR_SAT ? next.sat : next.lum) = value;
        d->hls = next;
        SetColor(d, RgbFromHls(next), Source::TypedHls);
        return;
    }
    int r = GetRValue(d->color), g = GetGValue(d->color), b = GetBValue(d->color);
    (id == COLOR_RED ? r : id == COLOR_GREEN ? g : b) = value;
    SetColor(d, RGB(r, g, b), Source::TypedRgb);
}

void AddCustom(ColorDialog* d)
{
    d->custom[d->slot] = d->color;
    d->slot = (d->slot + 1) % kCustomCount;
    d->customSelected = d->slot;
    d->basicSelected = -1;
    Redraw(d, COLOR_CUSTOM1);
    Redraw(d, COLOR_BOX1);
}

BOOL Command(ColorDialog* d, WPARAM wParam)
{
    int id = LOWORD(wParam);
    int code = HIWORD(wParam);
    if (code == EN_CHANGE && id >= COLOR_HUE && id <= COLOR_BLUE) {
        FieldChanged(d, id);
        return TRUE;
    }
    if (code != BN_CLICKED)
        return FALSE;
    switch (id) {
    case IDOK:
        d->cc->rgbResult = d->color;
        std::copy(d->custom, d->custom + kCustomCount, d->cc->lpCustColors);
        EndDialog(d->hwnd, TRUE);
        return TRUE;
    case IDCANCEL:
        EndDialog(d->hwnd, FALSE);
        return TRUE;
    case COLOR_MIX:
        OpenFully(d);
        return TRUE;
    case COLOR_ADD:
        AddCustom(d);
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK ColorProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        auto* d = reinterpret_cast<ColorDialog*>(lParam);
        Init(d, hwnd);
        LPCCHOOKPROC hook = (d->cc->Flags & CC_ENABLEHOOK) ? d->cc->lpfnHook : nullptr;
        return hook ? static_cast<INT_PTR>(hook(hwnd, msg, wParam, reinterpret_cast<LPARAM>(d->cc))) : TRUE;
    }
    ColorDialog* d = DialogOf(hwnd);
    if (!d)
        return FALSE;
    if ((d->cc->Flags & CC_ENABLEHOOK) && d->cc->lpfnHook && d->cc->lpfnHook(hwnd, msg, wParam, lParam))
        return TRUE;
    switch (msg) {
    case WM_COMMAND:
        return Command(d, wParam);
    case WM_NCDESTROY:
        RemovePropA(hwnd, kDialogProperty);
        return FALSE;
    }
    return FALSE;
}

BOOL Fail(DWORD error)
{
    SetExtendedError(error);
    return FALSE;
}

} // namespace

} // namespace comdlg32

using namespace comdlg32;

extern "C" {

BOOL WINAPI ChooseColorA(LPCHOOSECOLORA cc)
{
    SetExtendedError(0);
    if (!cc)
        return Fail(CDERR_INITIALIZATION);
    if (cc->lStructSize != sizeof(CHOOSECOLORA))
        return Fail(CDERR_STRUCTSIZE);
    if (!cc->lpCustColors)
        return Fail(CDERR_INITIALIZATION);
    if ((cc->Flags & CC_ENABLEHOOK) && !cc->lpfnHook)
        return Fail(CDERR_NOHOOK);
    if (cc->Flags & (CC_ENABLETEMPLATE | CC_ENABLETEMPLATEHANDLE))
        return Fail(CDERR_NOTEMPLATE);
    RegisterClasses();
    ColorDialog dialog;
    dialog.cc = cc;
    DialogTemplateBuilder t = ColorTemplate();
    INT_PTR result = DialogBoxIndirectParamA(
        nullptr, t.Get(), cc->hwndOwner, ColorProc, reinterpret_cast<LPARAM>(&dialog));
    if (result == -1)
        return Fail(CDERR_DIALOGFAILURE);
    return result == TRUE;
}

} // extern "C"
