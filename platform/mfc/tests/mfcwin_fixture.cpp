#include "mfcwin_fixture.h"

#include <algorithm>

namespace mfctest {

namespace {

BOOL CALLBACK DestroyEach(HWND hwnd, LPARAM)
{
    DestroyWindow(hwnd);
    return TRUE;
}

} // namespace

void MfcUiTest::SetUp()
{
    kodrin::SetDisplay(kodrin::CreateHeadlessDisplay(800, 600));
}

void MfcUiTest::TearDown()
{
    kodrin::ui::SetIdleHook(nullptr);
    EnumWindows(DestroyEach, 0);
    kodrin::ui::ProcessPending();
    CWnd::DeleteTempMap();
}

POINT CloseBoxPoint(HWND hwnd)
{
    // The middle of the part of the caption that hit-tests as the close box.
    RECT r;
    GetWindowRect(hwnd, &r);
    RECT box = {r.right, r.bottom, r.left, r.top};
    for (int y = r.top; y < r.top + 40 && y < r.bottom; ++y) {
        for (int x = r.right - 60; x < r.right; ++x) {
            if (SendMessageA(hwnd, WM_NCHITTEST, 0, MAKELPARAM(x, y)) != HTCLOSE)
                continue;
            box.left = std::min<LONG>(box.left, x);
            box.right = std::max<LONG>(box.right, x);
            box.top = std::min<LONG>(box.top, y);
            box.bottom = std::max<LONG>(box.bottom, y);
        }
    }
    if (box.left > box.right) {
        ADD_FAILURE() << "the window has no close box";
        return {r.right - 1, r.top};
    }
    return {(box.left + box.right) / 2, (box.top + box.bottom) / 2};
}

POINT CenterOf(HWND hwnd)
{
    RECT r;
    GetWindowRect(hwnd, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

COLORREF PixelAt(HWND hwnd, int x, int y)
{
    return kodrin::ui::ClientPixel(hwnd, x, y);
}

IdleSteps::IdleSteps(std::vector<std::function<void()>> steps)
    : m_steps(std::move(steps))
{
    kodrin::ui::SetIdleHook([this] {
        if (m_next < m_steps.size()) {
            m_steps[m_next++]();
            return;
        }
        ADD_FAILURE() << "the modal loop went idle after its last step";
        kodrin::ui::PressKeys("esc");
    });
}

IdleSteps::~IdleSteps()
{
    kodrin::ui::SetIdleHook(nullptr);
}

} // namespace mfctest
