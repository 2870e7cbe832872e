// Drawing objects and device contexts: ownership of handles, typed temporaries for handles nobody
// owns, fonts that read back what made them, and the DCs of a window.
#include "mfcwin_fixture.h"

#include <cstring>

using namespace mfctest;

namespace {

using MfcGdiTest = MfcUiTest;

// A memory DC with a colour bitmap of its own to draw into. It keeps the handle it replaced, not
// the temporary object that stood for it, which goes at the next DeleteTempMap.
struct Canvas {
    CDC dc;
    CBitmap bitmap;
    HGDIOBJ previous = nullptr;
    Canvas(int width, int height)
    {
        CClientDC screen(nullptr);
        EXPECT_TRUE(dc.CreateCompatibleDC(&screen));
        EXPECT_TRUE(bitmap.CreateCompatibleBitmap(&screen, width, height));
        previous = dc.SelectObject(bitmap.GetSafeHandle());
    }
    ~Canvas() { dc.SelectObject(previous); }
};

TEST_F(MfcGdiTest, AFontReadsBackTheLogFontThatMadeIt)
{
    LOGFONT wanted {};
    wanted.lfHeight = -13;
    wanted.lfWeight = FW_BOLD;
    wanted.lfUnderline = TRUE;
    strcpy(wanted.lfFaceName, "MS Sans Serif");
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&wanted));
    LOGFONT got {};
    ASSERT_EQ(font.GetObject(sizeof got, &got), static_cast<int>(sizeof got));
    EXPECT_EQ(got.lfHeight, -13);
    EXPECT_EQ(got.lfWeight, FW_BOLD);
    EXPECT_EQ(got.lfUnderline, TRUE);
    EXPECT_STREQ(got.lfFaceName, "MS Sans Serif");
    // The object owns the handle and deletes it with itself.
    HGDIOBJ handle = font.GetSafeHandle();
    EXPECT_EQ(CFont::FromHandle(static_cast<HFONT>(handle)), &font);
    font.DeleteObject();
    EXPECT_EQ(font.GetSafeHandle(), nullptr);
    EXPECT_EQ(GetObjectType(handle), 0u);
}

TEST_F(MfcGdiTest, SelectObjectGivesBackTheOwnerOrATemporaryOfTheRightKind)
{
    Canvas canvas(8, 8);
    CFont first;
    first.CreatePointFont(80, "MS Sans Serif");
    CFont second;
    second.CreatePointFont(100, "MS Sans Serif");
    CFont* stockFont = canvas.dc.SelectObject(&first);
    ASSERT_NE(stockFont, nullptr);
    // The DC's own font has no C++ object: a temporary CFont stands for it.
    EXPECT_NE(dynamic_cast<CFont*>(stockFont), nullptr);
    EXPECT_EQ(canvas.dc.SelectObject(&second), &first);
    EXPECT_EQ(canvas.dc.SelectObject(stockFont), &second);

    CGdiObject* brush = CGdiObject::FromHandle(GetStockObject(NULL_BRUSH));
    EXPECT_NE(dynamic_cast<CBrush*>(brush), nullptr);
    EXPECT_EQ(CGdiObject::FromHandle(GetStockObject(NULL_BRUSH)), brush);
    CWnd::DeleteTempMap();
    // The stock object outlives its temporary.
    EXPECT_EQ(GetObjectType(GetStockObject(NULL_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));
}

TEST_F(MfcGdiTest, FillSolidRectAndFrameRectPaintWhatTheySay)
{
    Canvas canvas(10, 10);
    canvas.dc.FillSolidRect(0, 0, 10, 10, RGB(255, 255, 255));
    canvas.dc.FillSolidRect(CRect(2, 2, 8, 8), RGB(10, 20, 30));
    EXPECT_EQ(canvas.dc.GetPixel(1, 1), RGB(255, 255, 255));
    EXPECT_EQ(canvas.dc.GetPixel(2, 2), RGB(10, 20, 30));
    EXPECT_EQ(canvas.dc.GetPixel(7, 7), RGB(10, 20, 30));
    EXPECT_EQ(canvas.dc.GetPixel(8, 8), RGB(255, 255, 255));
    // FillSolidRect leaves its colour as the background colour.
    EXPECT_EQ(canvas.dc.GetBkColor(), RGB(10, 20, 30));

    CBrush red(RGB(255, 0, 0));
    canvas.dc.FrameRect(CRect(0, 0, 10, 10), &red);
    EXPECT_EQ(canvas.dc.GetPixel(0, 5), RGB(255, 0, 0));
    EXPECT_EQ(canvas.dc.GetPixel(1, 5), RGB(255, 255, 255));
}

TEST_F(MfcGdiTest, DrawTextTakesAStringAndMeasuresLikeGetTextExtent)
{
    Canvas canvas(200, 40);
    CString text = "Wide text";
    CRect measured(0, 0, 0, 0);
    int height = canvas.dc.DrawText(text, &measured, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    CSize extent = canvas.dc.GetTextExtent(text);
    EXPECT_EQ(measured.Width(), extent.cx);
    EXPECT_EQ(height, extent.cy);
    EXPECT_GT(extent.cx, canvas.dc.GetTextExtent("Wide").cx);
}

class CPaintingWnd : public CWnd {
public:
    int m_paints = 0;

protected:
    afx_msg void OnPaint()
    {
        ++m_paints;
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, RGB(0, 0, 128));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintingWnd, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

TEST_F(MfcGdiTest, APaintHandlerDrawsThroughCPaintDC)
{
    CPaintingWnd window;
    ASSERT_TRUE(window.CreateEx(
        0, AfxRegisterWndClass(0), "paint", WS_POPUP | WS_VISIBLE, 20, 20, 60, 40, nullptr, nullptr));
    kodrin::ui::ProcessPending();
    EXPECT_GE(window.m_paints, 1);
    EXPECT_EQ(PixelAt(window.m_hWnd, 30, 20), RGB(0, 0, 128));
    // Painted and validated: nothing more is pending.
    int paints = window.m_paints;
    kodrin::ui::ProcessPending();
    EXPECT_EQ(window.m_paints, paints);
    window.Invalidate();
    kodrin::ui::ProcessPending();
    EXPECT_EQ(window.m_paints, paints + 1);
}

} // namespace
