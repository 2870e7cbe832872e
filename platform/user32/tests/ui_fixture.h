// What the user32 tests share: a headless screen for each test, and a window class that records
// the messages its windows receive.
#pragma once

#include <winbase.h>
#include <wingdi.h>
#include <winuser.h>

#include <kodrin_display.h>
#include <kodrin_ui.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace usertest {

struct Logged {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// Messages of windows of the "Recorder" class, and of any window a test hooks in with Record().
class MessageLog {
public:
    void Add(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        m_entries.push_back({hwnd, msg, wParam, lParam});
    }
    void Clear() { m_entries.clear(); }
    const std::vector<Logged>& Entries() const { return m_entries; }
    // The messages among `interesting` that `hwnd` received, in order.
    std::vector<UINT> Of(HWND hwnd, const std::vector<UINT>& interesting) const;
    // Every message `msg` that `hwnd` received.
    std::vector<Logged> All(HWND hwnd, UINT msg) const;
    int Count(HWND hwnd, UINT msg) const { return static_cast<int>(All(hwnd, msg).size()); }

private:
    std::vector<Logged> m_entries;
};

MessageLog& Log();

// A window class whose procedure logs every message and then runs `Handler()` or DefWindowProc.
const char* RecorderClass(UINT style = 0);
// Messages the recorder handles itself; return true with a result to skip DefWindowProc.
using Handler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>;
void SetHandler(Handler handler);

HWND CreateRecorder(
    DWORD style, RECT rect, HWND parent = nullptr, DWORD exStyle = 0, UINT classStyle = 0, UINT_PTR id = 0);

// True when `want` appears within `got` in this order, other messages in between allowed.
::testing::AssertionResult InOrder(const std::vector<UINT>& got, const std::vector<UINT>& want);

POINT CenterOf(HWND hwnd);
POINT ClientPoint(HWND hwnd, int x, int y); // a client point on the screen

class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace usertest
