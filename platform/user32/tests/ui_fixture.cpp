#include "ui_fixture.h"

#include <strings.h>

namespace usertest {

namespace {

Handler g_handler;

LRESULT CALLBACK RecorderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Log().Add(hwnd, msg, wParam, lParam);
    LRESULT result = 0;
    if (g_handler && g_handler(hwnd, msg, wParam, lParam, &result))
        return result;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

BOOL CALLBACK DestroyEach(HWND hwnd, LPARAM)
{
    DestroyWindow(hwnd);
    return TRUE;
}

} // namespace

MessageLog& Log()
{
    static MessageLog log;
    return log;
}

std::vector<UINT> MessageLog::Of(HWND hwnd, const std::vector<UINT>& interesting) const
{
    std::vector<UINT> out;
    for (const Logged& e : m_entries) {
        if (e.hwnd != hwnd)
            continue;
        for (UINT m : interesting) {
            if (m == e.msg)
                out.push_back(e.msg);
        }
    }
    return out;
}

std::vector<Logged> MessageLog::All(HWND hwnd, UINT msg) const
{
    std::vector<Logged> out;
    for (const Logged& e : m_entries) {
        if (e.hwnd == hwnd && e.msg == msg)
            out.push_back(e);
    }
    return out;
}

const char* RecorderClass(UINT style)
{
    static std::vector<std::string> names;
    std::string name = "Recorder" + std::to_string(style);
    for (const std::string& n : names) {
        if (n == name)
            return n.c_str();
    }
    WNDCLASSA wc = {};
    wc.style = style;
    wc.lpfnWndProc = RecorderProc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    names.push_back(name);
    wc.lpszClassName = names.back().c_str();
    EXPECT_NE(RegisterClassA(&wc), 0);
    return names.back().c_str();
}

void SetHandler(Handler handler)
{
    g_handler = std::move(handler);
}

HWND CreateRecorder(DWORD style, RECT r, HWND parent, DWORD exStyle, UINT classStyle, UINT_PTR id)
{
    return CreateWindowExA(exStyle, RecorderClass(classStyle), "recorder", style, r.left, r.top,
        r.right - r.left, r.bottom - r.top, parent, reinterpret_cast<HMENU>(id), nullptr, nullptr);
}

::testing::AssertionResult InOrder(const std::vector<UINT>& got, const std::vector<UINT>& want)
{
    size_t i = 0;
    for (UINT m : got) {
        if (i < want.size() && m == want[i])
            ++i;
    }
    if (i == want.size())
        return ::testing::AssertionSuccess();
    std::string text = "got:";
    for (UINT m : got)
        text += " 0x" + [&] {
            char b[8];
            snprintf(b, sizeof b, "%04X", m);
            return std::string(b);
        }();
    return ::testing::AssertionFailure() << text << "; missing from position " << i << " of the wanted order";
}

POINT CenterOf(HWND hwnd)
{
    RECT r;
    GetWindowRect(hwnd, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

POINT ClientPoint(HWND hwnd, int x, int y)
{
    POINT p = {x, y};
    ClientToScreen(hwnd, &p);
    return p;
}

void UiTest::SetUp()
{
    kodrin::SetDisplay(kodrin::CreateHeadlessDisplay(800, 600));
    kodrin::ui::ClearBeeps();
    Log().Clear();
    SetHandler(nullptr);
}

void UiTest::TearDown()
{
    kodrin::ui::SetIdleHook(nullptr);
    SetHandler(nullptr);
    EnumWindows(DestroyEach, 0);
    kodrin::ui::ProcessPending();
}

} // namespace usertest
