// Painting: invalidation with and without erasing, WM_PAINT only when nothing else is queued,
// UpdateWindow at once, and children clipped out of a WS_CLIPCHILDREN parent.
#include "ui_fixture.h"

using namespace usertest;
using namespace kodrin::ui;

namespace {

using PaintTest = UiTest;

TEST_F(PaintTest, InvalidatingWithEraseSendsEraseBackgroundBeforeThePaint)
{
    HWND w = CreateRecorder(WS_POPUP | WS_VISIBLE, {10, 10, 110, 110});
    ProcessPending();
    EXPECT_EQ(ClientPixel(w, 50, 50), RGB(255, 255, 255)) << "the class brush, COLOR_WINDOW + 1";

    struct Case {
        BOOL erase;
        bool expectErase;
    } cases[] = {{TRUE, true}, {FALSE, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.erase);
        RECT paintRect = {};
        BOOL fErase = TRUE;
        SetHandler([&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT* r) {
            if (msg != WM_PAINT)
                return false;
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            paintRect = ps.rcPaint;
            fErase = ps.fErase;
            EndPaint(hwnd, &ps);
            *r = 0;
            return true;
        });
        Log().Clear();
        RECT area = {10, 20, 30, 40};
        InvalidateRect(w, &area, c.erase);
        ProcessPending();
        EXPECT_EQ(Log().Count(w, WM_ERASEBKGND), c.expectErase ? 1 : 0);
        EXPECT_EQ(Log().Count(w, WM_PAINT), 1);
        EXPECT_TRUE(EqualRect(&paintRect, &area));
        EXPECT_FALSE(fErase) << "erased already, or not asked";
        Log().Clear();
        ProcessPending();
        EXPECT_EQ(Log().Count(w, WM_PAINT), 0) << "BeginPaint validated the area";
    }
}

TEST_F(PaintTest, PaintComesAfterPostedMessagesAndUpdateWindowPaintsAtOnce)
{
    HWND w = CreateRecorder(WS_POPUP | WS_VISIBLE, {10, 10, 110, 110});
    ProcessPending();
    Log().Clear();
    InvalidateRect(w, nullptr, TRUE);
    PostMessageA(w, WM_USER, 0, 0);
    ProcessPending();
    EXPECT_TRUE(InOrder(Log().Of(w, {WM_USER, WM_PAINT}), {WM_USER, WM_PAINT}));

    Log().Clear();
    InvalidateRect(w, nullptr, FALSE);
    UpdateWindow(w);
    EXPECT_EQ(Log().Count(w, WM_PAINT), 1) << "without a message loop";
    Log().Clear();
    InvalidateRect(w, nullptr, FALSE);
    ValidateRect(w, nullptr);
    UpdateWindow(w);
    ProcessPending();
    EXPECT_EQ(Log().Count(w, WM_PAINT), 0);
}

TEST_F(PaintTest, WhatAWindowPaintsShowsOnTheScreenAndChildrenAreClippedOut)
{
    const COLORREF parentColor = RGB(0, 0, 200);
    const COLORREF childColor = RGB(254, 254, 254);
    HWND parent = CreateRecorder(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, {100, 100, 300, 300});
    HWND child = CreateRecorder(WS_CHILD | WS_VISIBLE, {50, 50, 100, 100}, parent);
    SetHandler([&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT* r) {
        if (msg != WM_PAINT)
            return false;
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        RECT all = {-1000, -1000, 1000, 1000};
        HBRUSH b = CreateSolidBrush(hwnd == parent ? parentColor : childColor);
        FillRect(hdc, &all, b); // far beyond the window: the DC clips
        DeleteObject(b);
        EndPaint(hwnd, &ps);
        *r = 0;
        return true;
    });
    InvalidateRect(parent, nullptr, TRUE);
    InvalidateRect(child, nullptr, TRUE);
    ProcessPending();
    EXPECT_EQ(ClientPixel(parent, 10, 10), parentColor);
    EXPECT_EQ(ClientPixel(parent, 75, 75), childColor);
    EXPECT_EQ(CountClientPixels(child, childColor), 50 * 50);
    EXPECT_EQ(ScreenPixel(99, 99), GetSysColor(COLOR_BACKGROUND)) << "nothing painted outside the window";
    EXPECT_EQ(ScreenPixel(300, 300), GetSysColor(COLOR_BACKGROUND));

    // The parent repainted on its own leaves the child's pixels alone.
    Log().Clear();
    InvalidateRect(parent, nullptr, TRUE);
    ProcessPending();
    EXPECT_EQ(Log().Count(child, WM_PAINT), 0);
    EXPECT_EQ(ClientPixel(parent, 75, 75), childColor);

    // Hiding the child gives its place back to the parent.
    ShowWindow(child, SW_HIDE);
    ProcessPending();
    EXPECT_EQ(ClientPixel(parent, 75, 75), parentColor);
}

TEST_F(PaintTest, AWindowOnTopHidesTheOneBelowAndMovingItRevealsIt)
{
    const COLORREF below = RGB(10, 200, 10);
    HWND low = CreateRecorder(WS_POPUP | WS_VISIBLE, {0, 0, 200, 200});
    HWND high = CreateRecorder(WS_POPUP | WS_VISIBLE, {50, 50, 150, 150});
    SetHandler([&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT* r) {
        if (msg != WM_PAINT || hwnd != low)
            return false;
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        HBRUSH b = CreateSolidBrush(below);
        FillRect(hdc, &ps.rcPaint, b);
        DeleteObject(b);
        EndPaint(hwnd, &ps);
        *r = 0;
        return true;
    });
    ProcessPending();
    EXPECT_EQ(ScreenPixel(100, 100), RGB(255, 255, 255));
    EXPECT_EQ(GetTopWindow(nullptr), high);
    Log().Clear();
    SetWindowPos(high, nullptr, 300, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ProcessPending();
    EXPECT_EQ(Log().Count(high, WM_PAINT), 0) << "a top-level window keeps its pixels when it moves";
    EXPECT_EQ(ScreenPixel(350, 350), RGB(255, 255, 255));
    EXPECT_EQ(ScreenPixel(100, 100), below) << "the lower window shows where the other was";
    EXPECT_EQ(ScreenPixel(250, 250), GetSysColor(COLOR_BACKGROUND));
}

} // namespace
