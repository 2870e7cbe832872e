// Statics: SS_NOTIFY takes effect when it is set later, the parent's WM_CTLCOLORSTATIC decides the
// brush, text colour, mode and font, text is aligned and "&" prefixes a mnemonic, and image statics
// take the size of their picture.
#include "ui_fixture.h"

#include <algorithm>

using namespace usertest;

namespace {

// MakeStatic passes this id in the menu argument of CreateWindowExA, which for a child window is
// its control id, and Clicks looks for it again in the low word of WM_COMMAND.
constexpr int kStaticId = 500;

// A fixture with a recording parent window. Its handler answers WM_CTLCOLORSTATIC only while
// m_colors holds a function, so a test that leaves m_colors empty sees the default colours.
class StaticTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The lambda reads m_colors at each message, not once at set-up, so a test can swap the
        // colours while the parent lives. The brush that m_colors returns becomes the message
        // result.
        SetHandler([this](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT* result) {
            if (msg != WM_CTLCOLORSTATIC || !m_colors)
                return false;
            *result = reinterpret_cast<LRESULT>(m_colors(reinterpret_cast<HDC>(wParam)));
            return true;
        });
        m_parent = CreateRecorder(WS_POPUP | WS_VISIBLE, {0, 0, 400, 300});
        ASSERT_TRUE(m_parent);
    }
    void TearDown() override
    {
        // The GDI objects are deleted after the base teardown, since a static may paint with its
        // brush or font for as long as its window exists.
        UiTest::TearDown();
        for (HGDIOBJ o : m_objects)
            DeleteObject(o);
    }

    // Takes edges in the parent's client coordinates and turns them into position and size, so the
    // default is a static of 200 by 30. Pending messages are handled before the log is cleared, so
    // later counts hold only what the test itself causes.
    HWND MakeStatic(DWORD style, const char* text, RECT r = {10, 10, 210, 40})
    {
        HWND s = CreateWindowExA(0, "Static", text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
            r.right - r.left, r.bottom - r.top, m_parent, reinterpret_cast<HMENU>(kStaticId), nullptr,
            nullptr);
        EXPECT_TRUE(s);
        kodrin::ui::ProcessPending();
        Log().Clear();
        return s;
    }

    // The columns and rows of the static's client that hold pixels of `color`.
    static RECT InkBounds(HWND s, COLORREF color)
    {
        RECT c;
        GetClientRect(s, &c);
        // The bounds start inside out, so the first matching pixel sets all four sides. Right and
        // bottom are the last inked pixels, not one past them. Without a match in a client 200
        // wide, right - left is -1 - 200 = -201, which fails the callers' minimum checks.
        RECT ink = {c.right, c.bottom, -1, -1};
        for (int y = 0; y < c.bottom; ++y) {
            for (int x = 0; x < c.right; ++x) {
                if (kodrin::ui::ClientPixel(s, x, y) != color)
                    continue;
                ink = {std::min<LONG>(ink.left, x), std::min<LONG>(ink.top, y), std::max<LONG>(ink.right, x),
                    std::max<LONG>(ink.bottom, y)};
            }
        }
        return ink;
    }

    int Clicks() const
    {
        // Each comparison adds 0 or 1. STN_CLICKED sits in the high word of wParam, so other
        // notifications of the same static are not counted.
        int n = 0;
        for (const Logged& e : Log().All(m_parent, WM_COMMAND))
            n += e.wParam == MAKEWPARAM(kStaticId, STN_CLICKED);
        return n;
    }

    HWND m_parent = nullptr;
    std::function<HBRUSH(HDC)> m_colors;
    // Objects listed here belong to the fixture, which deletes them in TearDown. Tests assign the
    // whole list, so a second assignment would drop the handles of the first.
    std::vector<HGDIOBJ> m_objects;
};

TEST_F(StaticTest, NotifyTakesEffectWhenSetLater)
{
    HWND s = MakeStatic(SS_LEFT, "http://www.example.com");
    kodrin::ui::Click(s);
    kodrin::ui::ProcessPending();
    EXPECT_EQ(Clicks(), 0);
    EXPECT_GE(Log().Count(m_parent, WM_LBUTTONDOWN), 1); // the click went through to the parent

    SetWindowLongA(s, GWL_STYLE, GetWindowLongA(s, GWL_STYLE) | SS_NOTIFY);
    // Both clicks land on the same spot. Without the gap of 1000 ms the second could be taken for
    // a double click, which reports STN_DBLCLK instead of STN_CLICKED.
    kodrin::ui::AdvanceInputTime(1000);
    kodrin::ui::Click(s);
    kodrin::ui::ProcessPending();
    EXPECT_EQ(Clicks(), 1);
    EXPECT_EQ(SendMessageA(s, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
}

TEST_F(StaticTest, TheParentsColoursBrushAndFontAreUsed)
{
    const COLORREF green = RGB(0, 128, 0), red = RGB(255, 0, 0);
    HWND plain = MakeStatic(SS_LEFT, "Total Lines:");
    int face = kodrin::ui::CountClientPixels(plain, GetSysColor(COLOR_3DFACE));
    EXPECT_GT(face, 200 * 30 / 2); // by default, the dialog's face

    HBRUSH brush = CreateSolidBrush(green);
    LOGFONTA lf = {};
    // A negative height asks for the character height without internal leading, here 24 pixels.
    // The fields left at zero take the font mapper's defaults.
    lf.lfHeight = -24;
    HFONT big = CreateFontIndirectA(&lf);
    m_objects = {brush, big};
    struct Case {
        const char* what;
        std::function<HBRUSH(HDC)> colors;
        int color; // what the background shows, as a system colour, or -1 for green
        int minInk; // rows of red text at the least
    } cases[] = {
        {"brush and text colour",
            [&](HDC dc) {
                SetTextColor(dc, red);
                SetBkColor(dc, green);
                return brush;
            },
            -1, 6},
        {"hollow brush, transparent text in the parent's own font",
            [&](HDC dc) {
                SetTextColor(dc, red);
                SetBkMode(dc, TRANSPARENT);
                // The font is selected only into the device context of the request, never sent to
                // the static with WM_SETFONT. Text that reaches 14 rows therefore shows that the
                // static draws with the font it finds selected after the request.
                SelectObject(dc, big);
                return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
            },
            COLOR_WINDOW, 14},
    };
    for (const Case& c : cases) {
        // The colours must be in place before MakeStatic, because it handles pending messages and
        // the first paint may happen there.
        m_colors = c.colors;
        HWND s = MakeStatic(SS_LEFT, "Total Lines:", {10, 50, 210, 90});
        COLORREF background = c.color < 0 ? green : GetSysColor(c.color);
        EXPECT_GT(kodrin::ui::CountClientPixels(s, background), 200 * 40 / 2) << c.what;
        EXPECT_EQ(kodrin::ui::CountClientPixels(s, GetSysColor(COLOR_3DFACE)), 0) << c.what;
        RECT ink = InkBounds(s, red);
        // The + 1 makes up for the inclusive bounds. With no red pixel in the 40 rows the sum is
        // -1 - 40 + 1 = -40, so missing text fails here too.
        EXPECT_GE(ink.bottom - ink.top + 1, c.minInk) << c.what;
        DestroyWindow(s);
    }
}

TEST_F(StaticTest, TextIsAlignedAsItsStyleSays)
{
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    // The three statics stand in separate rows so that none covers another. Ink is measured in
    // each one's own client, 200 pixels wide, which puts the middle at 100.
    RECT left = InkBounds(MakeStatic(SS_LEFT, "Lines"), text);
    RECT center = InkBounds(MakeStatic(SS_CENTER, "Lines", {10, 50, 210, 80}), text);
    RECT right = InkBounds(MakeStatic(SS_RIGHT, "Lines", {10, 90, 210, 120}), text);
    EXPECT_LT(left.left, 3);
    EXPECT_GT(right.right, 195);
    int middle = (center.left + center.right) / 2;
    EXPECT_NEAR(middle, 100, 4);

    // Left-aligned text wraps at a word.
    RECT wrapped
        = InkBounds(MakeStatic(SS_LEFT, "More information on our web page", {10, 130, 90, 200}), text);
    // The static is only 80 wide. Ink spread over more than 20 rows means that the text went on to
    // another line.
    EXPECT_GT(wrapped.bottom - wrapped.top, 20);
}

TEST_F(StaticTest, AnAmpersandUnderlinesUnlessNoPrefix)
{
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    HWND prefixed = MakeStatic(SS_LEFT, "&Opt");
    HWND literal = MakeStatic(SS_LEFT | SS_NOPREFIX, "&Opt", {10, 50, 210, 80});
    HWND plain = MakeStatic(SS_LEFT, "Opt", {10, 90, 210, 120});
    auto width = [&](HWND s) {
        RECT ink = InkBounds(s, text);
        return ink.right - ink.left;
    };
    EXPECT_GT(width(literal), width(prefixed) + 4); // the "&" itself shows
    EXPECT_NEAR(width(prefixed), width(plain), 2);
    // The underline under the "O" is the only ink that "Opt" lacks.
    int extra = kodrin::ui::CountClientPixels(prefixed, text) - kodrin::ui::CountClientPixels(plain, text);
    // The glyphs of "Opt" cancel out in the subtraction, which leaves the pixels of the underline.
    EXPECT_GE(extra, 5);
}

TEST_F(StaticTest, ImageStaticsTakeTheSizeOfTheirPicture)
{
    HICON icon = LoadIconA(nullptr, IDI_APPLICATION);
    ASSERT_TRUE(icon);
    // The static starts at 10 by 10, so the 32 by 32 client found below can only come from the
    // icon. STM_SETICON returns the icon that was set before, hence 0.
    HWND s = MakeStatic(SS_ICON, "", {10, 10, 20, 20});
    EXPECT_EQ(SendMessageA(s, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0), 0);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(s, STM_GETICON, 0, 0)), icon);
    RECT r;
    GetClientRect(s, &r);
    EXPECT_EQ(r.right, 32);
    EXPECT_EQ(r.bottom, 32);
    EXPECT_LT(kodrin::ui::CountClientPixels(s, GetSysColor(COLOR_3DFACE)), 32 * 32); // the icon is drawn

    // A sunken bitmap: the picture fills the client, the half-sunken edge lies around it.
    std::vector<uint32_t> bits(40 * 10, 0x00FF00FF);
    // A row of 40 pixels at 4 bytes each is 160 bytes, so the rows need no padding. The value has
    // equal red and blue bytes, so it reads as RGB(255, 0, 255) in either byte order.
    HBITMAP bitmap = CreateBitmap(40, 10, 1, 32, bits.data());
    m_objects = {bitmap};
    HWND b = MakeStatic(SS_BITMAP | SS_SUNKEN, "", {10, 60, 300, 200});
    EXPECT_EQ(SendMessageA(b, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)), 0);
    EXPECT_EQ(reinterpret_cast<HBITMAP>(SendMessageA(b, STM_GETIMAGE, IMAGE_BITMAP, 0)), bitmap);
    RECT client, window;
    GetClientRect(b, &client);
    GetWindowRect(b, &window);
    EXPECT_EQ(client.right, 40);
    EXPECT_EQ(client.bottom, 10);
    // The client's 40 plus one pixel of edge on each side gives 42, far from the 290 asked for at
    // creation.
    EXPECT_EQ(window.right - window.left, 42);
    EXPECT_TRUE(GetWindowLongA(b, GWL_EXSTYLE) & WS_EX_STATICEDGE);
    EXPECT_EQ(kodrin::ui::CountClientPixels(b, RGB(255, 0, 255)), 40 * 10);
    // An image static shows no text.
    SetWindowTextA(b, "ignored");
    EXPECT_EQ(GetWindowTextLengthA(b), 0);
}

TEST_F(StaticTest, DisabledTextIsGrey)
{
    HWND s = MakeStatic(SS_LEFT, "Programm Lines:");
    // Text in the normal colour has to be there first, or the zero after disabling would prove
    // nothing.
    EXPECT_GT(kodrin::ui::CountClientPixels(s, GetSysColor(COLOR_WINDOWTEXT)), 0);
    EnableWindow(s, FALSE);
    EXPECT_EQ(kodrin::ui::CountClientPixels(s, GetSysColor(COLOR_WINDOWTEXT)), 0);
    EXPECT_GT(kodrin::ui::CountClientPixels(s, GetSysColor(COLOR_GRAYTEXT)), 0);
}

} // namespace
