// What the window tests share: a headless screen per test, and helpers to find and poke windows.
#pragma once

#include <afxwin.h>

#include "mfcwin_ids.h"

#include <kodrin_display.h>
#include <kodrin_ui.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace mfctest {

class MfcUiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// Skips the test when user32 has no window class of that name yet.
#define SKIP_WITHOUT_CLASS(name)                                                                             \
    do {                                                                                                     \
        WNDCLASSA wc {};                                                                                     \
        if (!GetClassInfoA(nullptr, name, &wc))                                                              \
            GTEST_SKIP() << "user32 has no \"" << name << "\" control yet";                                  \
    } while (false)

// A point on the window's caption where a click lands on the close box.
POINT CloseBoxPoint(HWND hwnd);
// The screen point at the centre of a window.
POINT CenterOf(HWND hwnd);
// The colour of a window's pixel, at a client point, as the screen shows it.
COLORREF PixelAt(HWND hwnd, int x, int y);

// Runs the steps one per idle call of the modal loop that follows, in order; a loop that goes idle
// after the last step fails the test and ends the dialog with Esc.
class IdleSteps {
public:
    explicit IdleSteps(std::vector<std::function<void()>> steps);
    ~IdleSteps();
    size_t Done() const { return m_next; }

private:
    std::vector<std::function<void()>> m_steps;
    size_t m_next = 0;
};

} // namespace mfctest
