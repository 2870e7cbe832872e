// How menus look in the classic style: bar items in rows on the menu colour, pop-ups in a raised
// frame with a column for check marks, the text with its underlined mnemonic, the shortcut column
// and the arrow of a sub-menu; the highlighted item in the selection colour, grayed items embossed.
#include "menu.h"

#include <algorithm>

namespace user32 {

namespace {

constexpr int kBarPadding = 7; // either side of a bar item's text
constexpr int kPopupFrame = 3; // the raised edge and a pixel inside it
constexpr int kPopupItemHeight = 17;
constexpr int kSeparatorHeight = 9;
constexpr int kCheckColumn = 17; // before the text: the check mark's place
constexpr int kShortcutGap = 20; // between the longest text and the shortcuts
constexpr int kArrowColumn = 16; // after everything: a sub-menu's arrow

// The label and the shortcut of an item's text: "&Save\tCtrl+S".
void SplitText(const std::string& text, std::string& label, std::string& shortcut)
{
    size_t tab = text.find('\t');
    label = text.substr(0, tab);
    shortcut = tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

int TextWidth(HDC dc, const std::string& text, UINT prefix)
{
    if (text.empty())
        return 0;
    RECT r {0, 0, 0, 0};
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_CALCRECT | prefix);
    return r.right - r.left;
}

// A DC to measure text with, the menu font selected; released by its destructor.
class MeasuringDc {
public:
    MeasuringDc()
        : m_dc(CreateCompatibleDC(nullptr))
    {
        m_old = SelectObject(m_dc, MenuFont());
    }
    ~MeasuringDc()
    {
        SelectObject(m_dc, m_old);
        DeleteDC(m_dc);
    }
    MeasuringDc(const MeasuringDc&) = delete;
    MeasuringDc& operator=(const MeasuringDc&) = delete;
    operator HDC() const { return m_dc; }

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

// Grayed text is the shadow colour with a highlight a pixel below and right of it, unless it sits
// on the selection colour, where it is plain gray.
void DrawItemText(HDC dc, const std::string& text, RECT r, UINT format, bool grayed, bool hilite)
{
    SetBkMode(dc, TRANSPARENT);
    if (grayed && !hilite) {
        RECT shadow = r;
        OffsetRect(&shadow, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &shadow, format);
        SetTextColor(dc, GetSysColor(COLOR_3DSHADOW));
    } else if (grayed) {
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    } else {
        SetTextColor(dc, GetSysColor(hilite ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    }
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
}

void DrawCheck(HDC dc, const RECT& column, bool radio, COLORREF color)
{
    int cx = (column.left + column.right) / 2;
    int cy = (column.top + column.bottom) / 2;
    if (radio) {
        HBRUSH brush = CreateSolidBrush(color);
        HPEN pen = CreatePen(PS_SOLID, 1, color);
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        Ellipse(dc, cx - 3, cy - 3, cx + 3, cy + 3);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(brush);
        DeleteObject(pen);
        return;
    }
    // A tick three pixels thick: down to the right for three columns, then up for four.
    int x = cx - 3, y = cy - 1;
    for (int i = 0; i < 7; ++i) {
        int top = i < 3 ? y + i : y + 4 - i;
        for (int j = 0; j < 3; ++j)
            SetPixelV(dc, x + i, top + j, color);
    }
}

void DrawArrow(HDC dc, const RECT& item, COLORREF color)
{
    int x = item.right - kArrowColumn / 2 - 2;
    int cy = (item.top + item.bottom) / 2;
    for (int i = 0; i < 4; ++i) {
        for (int y = cy - 3 + i; y <= cy + 3 - i; ++y)
            SetPixelV(dc, x + i, y, color);
    }
}

} // namespace

HFONT MenuFont()
{
    static HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "MS Sans Serif");
    return font;
}

int LayoutMenuBar(Menu* menu, int width)
{
    if (menu->laidOutWidth == width)
        return menu->barHeight;
    MeasuringDc dc;
    const int rowHeight = GetSystemMetrics(SM_CYMENU);
    int x = 0, y = 0;
    size_t rowStart = 0;
    // Items from the one marked to justify right go to the right end of their row.
    auto justify = [&](size_t end) {
        for (size_t i = rowStart; i < end; ++i) {
            if (!(menu->items[i].type & MFT_RIGHTJUSTIFY))
                continue;
            int shift = std::max(0, width - x);
            for (size_t j = i; j < end; ++j)
                OffsetRect(&menu->items[j].rect, shift, 0);
            break;
        }
    };
    for (size_t i = 0; i < menu->items.size(); ++i) {
        MenuItem& item = menu->items[i];
        std::string label, shortcut;
        SplitText(item.text, label, shortcut);
        int itemWidth = TextWidth(dc, label, 0) + 2 * kBarPadding;
        bool breaks = (item.type & (MFT_MENUBREAK | MFT_MENUBARBREAK)) != 0;
        if (x > 0 && (x + itemWidth > width || breaks)) {
            justify(i);
            x = 0;
            y += rowHeight;
            rowStart = i;
        }
        item.rect = RECT {x, y, x + itemWidth, y + rowHeight};
        x += itemWidth;
    }
    justify(menu->items.size());
    menu->laidOutWidth = width;
    menu->barHeight = y + rowHeight;
    return menu->barHeight;
}

void PaintMenuBar(HDC dc, Menu* menu, const RECT& bar)
{
    FillRect(dc, &bar, GetSysColorBrush(COLOR_MENU));
    HGDIOBJ old = SelectObject(dc, MenuFont());
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const MenuItem& item = menu->items[i];
        RECT r = item.rect;
        OffsetRect(&r, bar.left, bar.top);
        bool hilite = static_cast<int>(i) == menu->hilite;
        if (hilite)
            FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        std::string label, shortcut;
        SplitText(item.text, label, shortcut);
        DrawItemText(dc, label, r, DT_SINGLELINE | DT_CENTER | DT_VCENTER, item.IsGrayed(), hilite);
    }
    SelectObject(dc, old);
}

SIZE LayoutPopupMenu(Menu* menu)
{
    MeasuringDc dc;
    int widestLabel = 0, widestShortcut = 0;
    for (const MenuItem& item : menu->items) {
        std::string label, shortcut;
        SplitText(item.text, label, shortcut);
        widestLabel = std::max(widestLabel, TextWidth(dc, label, 0));
        widestShortcut = std::max(widestShortcut, TextWidth(dc, shortcut, DT_NOPREFIX));
    }
    int inner
        = kCheckColumn + widestLabel + (widestShortcut ? kShortcutGap + widestShortcut : 0) + kArrowColumn;
    int y = kPopupFrame;
    for (MenuItem& item : menu->items) {
        int height = item.IsSeparator() ? kSeparatorHeight : kPopupItemHeight;
        item.rect = RECT {kPopupFrame, y, kPopupFrame + inner, y + height};
        y += height;
    }
    return SIZE {inner + 2 * kPopupFrame, y + kPopupFrame};
}

void PaintPopupMenu(HDC dc, Menu* menu, const RECT& client)
{
    RECT frame = client;
    FillRect(dc, &frame, GetSysColorBrush(COLOR_MENU));
    DrawEdge(dc, &frame, EDGE_RAISED, BF_RECT);
    HGDIOBJ old = SelectObject(dc, MenuFont());
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const MenuItem& item = menu->items[i];
        RECT r = item.rect;
        if (item.IsSeparator()) {
            RECT line {r.left + 1, (r.top + r.bottom) / 2 - 1, r.right - 1, (r.top + r.bottom) / 2 + 1};
            DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
            continue;
        }
        bool hilite = static_cast<int>(i) == menu->hilite;
        if (hilite)
            FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        COLORREF ink = GetSysColor(item.IsGrayed() ? COLOR_GRAYTEXT
                : hilite                           ? COLOR_HIGHLIGHTTEXT
                                                   : COLOR_MENUTEXT);
        if (item.state & MFS_CHECKED)
            DrawCheck(dc, RECT {r.left, r.top, r.left + kCheckColumn, r.bottom},
                (item.type & MFT_RADIOCHECK) != 0, ink);
        std::string label, shortcut;
        SplitText(item.text, label, shortcut);
        RECT text {r.left + kCheckColumn, r.top, r.right - kArrowColumn, r.bottom};
        DrawItemText(dc, label, text, DT_SINGLELINE | DT_LEFT | DT_VCENTER, item.IsGrayed(), hilite);
        if (!shortcut.empty())
            DrawItemText(dc, shortcut, text, DT_SINGLELINE | DT_RIGHT | DT_VCENTER | DT_NOPREFIX,
                item.IsGrayed(), hilite);
        if (item.submenu)
            DrawArrow(dc, r, ink);
    }
    SelectObject(dc, old);
}

int MenuItemAt(const Menu* menu, POINT point)
{
    for (size_t i = 0; i < menu->items.size(); ++i) {
        if (PtInRect(&menu->items[i].rect, point))
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace user32
