// The message queue of the user-interface thread: posted messages, input, WM_PAINT and WM_TIMER in the
// order Windows hands them out, and the wait for more when there is none.
#include "window.h"

#include <kodrin_ui.h>

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

namespace user32 {

namespace {

std::deque<MSG>& Posted()
{
    static std::deque<MSG> posted;
    return posted;
}

std::deque<MSG>& ReadyInput()
{
    static std::deque<MSG> input;
    return input;
}

std::deque<kodrin::DisplayEvent>& RawEvents()
{
    static std::deque<kodrin::DisplayEvent> events;
    return events;
}

bool g_quit = false;
int g_quitCode = 0;
DWORD g_messageTime = 0;
POINT g_messagePos = {0, 0};
kodrin::ui::IdleHook g_idleHook;
int g_fruitlessIdleCalls = 0;

bool InRange(UINT msg, UINT min, UINT max)
{
    if (min == 0 && max == 0)
        return true;
    return msg >= min && msg <= max;
}

bool ForWindow(HWND target, HWND filter)
{
    if (!filter)
        return true;
    if (filter == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)))
        return target == nullptr;
    return target == filter || IsChild(filter, target);
}

bool TakeFrom(std::deque<MSG>& queue, MSG* out, HWND filter, UINT min, UINT max, bool remove)
{
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!ForWindow(it->hwnd, filter) || !InRange(it->message, min, max))
            continue;
        *out = *it;
        if (remove)
            queue.erase(it);
        return true;
    }
    return false;
}

void PullDisplayEvents()
{
    kodrin::Display* display = kodrin::GetDisplay();
    if (!display)
        return;
    kodrin::DisplayEvent e;
    while (display->NextEvent(e, 0))
        RawEvents().push_back(e);
}

[[noreturn]] void Stuck(const char* why)
{
    fprintf(stderr, "user32: %s\n", why);
    fflush(stderr);
    std::exit(70);
}

bool SomethingPending()
{
    if (!Posted().empty() || !ReadyInput().empty() || !RawEvents().empty() || g_quit)
        return true;
    if (kodrin::ui::Headless() && kodrin::ui::Headless()->PendingEvents() > 0)
        return true;
    return AnyWindowNeedsPaint() || MillisecondsToNextTimer() == 0;
}

// Waits until something may be in the queue. On a headless display the idle hook stands in for the
// user.
void WaitForInput()
{
    ComposeScreen();
    std::string whyNot;
    kodrin::Display* display = kodrin::GetDisplay(&whyNot);
    if (!display)
        Stuck(("the program waits for input, but there is " + whyNot).c_str());
    int timeout = MillisecondsToNextTimer();
    if (kodrin::HeadlessDisplay* headless = kodrin::ui::Headless()) {
        if (headless->PendingEvents() > 0)
            return;
        if (g_idleHook) {
            kodrin::ui::IdleHook hook = g_idleHook; // the hook may replace itself
            hook();
            if (SomethingPending()) {
                g_fruitlessIdleCalls = 0;
                return;
            }
            if (timeout >= 0) {
                Sleep(static_cast<DWORD>(timeout));
                return;
            }
            if (++g_fruitlessIdleCalls > 10000)
                Stuck("the idle hook keeps returning without giving the program anything to do");
            return;
        }
        if (timeout >= 0) {
            Sleep(static_cast<DWORD>(timeout));
            return;
        }
        Stuck("the program waits for input on a headless display, and no idle hook is set to give it any");
    }
    kodrin::DisplayEvent e;
    if (display->NextEvent(e, timeout))
        RawEvents().push_back(e);
}

bool Peek(MSG* msg, HWND filter, UINT min, UINT max, UINT flags)
{
    CollectDestroyedWindows();
    bool remove = (flags & PM_REMOVE) != 0;
    for (int guard = 0; guard < 1000000; ++guard) {
        if (TakeFrom(Posted(), msg, filter, min, max, remove))
            return true;
        if (g_quit && (!filter || filter == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)))) {
            *msg = MSG {nullptr, WM_QUIT, static_cast<WPARAM>(g_quitCode), 0, g_messageTime, g_messagePos};
            if (remove)
                g_quit = false;
            return true;
        }
        if (TakeFrom(ReadyInput(), msg, filter, min, max, remove)) {
            if (remove) {
                NoteKeyMessageRetrieved(*msg);
                SetCurrentMessageInfo(msg->time, msg->pt);
            }
            return true;
        }
        if (RawEvents().empty())
            PullDisplayEvents();
        if (!RawEvents().empty()) {
            kodrin::DisplayEvent e = RawEvents().front();
            RawEvents().pop_front();
            ProcessDisplayEvent(e);
            continue;
        }
        if (InRange(WM_PAINT, min, max)) {
            if (Window* w = FindWindowToPaint(); w && ForWindow(w->hwnd, filter)) {
                *msg = MSG {w->hwnd, WM_PAINT, 0, 0, GetTickCount(), CursorPosition()};
                return true;
            }
        }
        if (InRange(WM_TIMER, min, max) && TakeDueTimer(msg, filter, remove))
            return true;
        return false;
    }
    return false;
}

} // namespace

kodrin::DisplayEvent* PeekRawEvent()
{
    if (RawEvents().empty())
        PullDisplayEvents();
    return RawEvents().empty() ? nullptr : &RawEvents().front();
}

void DropRawEvent()
{
    if (!RawEvents().empty())
        RawEvents().pop_front();
}

void PostInternal(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Posted().push_back(MSG {hwnd, msg, wParam, lParam, GetTickCount(), CursorPosition()});
}

void PostInputMessage(const MSG& msg)
{
    ReadyInput().push_back(msg);
}

void PostInputMessageFirst(const MSG& msg)
{
    ReadyInput().push_front(msg);
}

void RemoveMessagesFor(HWND hwnd)
{
    for (auto* q : {&Posted(), &ReadyInput()}) {
        for (auto it = q->begin(); it != q->end();)
            it = it->hwnd == hwnd ? q->erase(it) : it + 1;
    }
}

DWORD CurrentMessageTime()
{
    return g_messageTime;
}

void SetCurrentMessageInfo(DWORD time, POINT pt)
{
    g_messageTime = time;
    g_messagePos = pt;
}

void ProcessPendingMessages()
{
    MSG msg;
    for (int guard = 0; guard < 1000000; ++guard) {
        if (!Peek(&msg, nullptr, 0, 0, PM_REMOVE))
            break;
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    PaintAllNow();
    ComposeScreen();
}

} // namespace user32

namespace kodrin::ui {

void SetIdleHook(IdleHook hook)
{
    user32::g_idleHook = std::move(hook);
    user32::g_fruitlessIdleCalls = 0;
}

void ProcessPending()
{
    user32::ProcessPendingMessages();
}

} // namespace kodrin::ui

using namespace user32;

extern "C" {

LRESULT WINAPI SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (hwnd == HWND_BROADCAST) {
        std::vector<HWND> tops;
        for (Window* t : TopLevelWindows())
            tops.push_back(t->hwnd);
        for (HWND t : tops) {
            if (Window* w = FromHandle(t))
                Send(w, msg, wParam, lParam);
        }
        return 0;
    }
    Window* w = FromHandle(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return CallProcedure(w, msg, wParam, lParam);
}

BOOL WINAPI PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (hwnd == HWND_BROADCAST) {
        for (Window* t : TopLevelWindows())
            PostInternal(t->hwnd, msg, wParam, lParam);
        return TRUE;
    }
    if (hwnd && !FromHandle(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    PostInternal(hwnd, msg, wParam, lParam);
    return TRUE;
}

BOOL WINAPI PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PostInternal(nullptr, msg, wParam, lParam);
    return TRUE;
}

void WINAPI PostQuitMessage(int code)
{
    g_quit = true;
    g_quitCode = code;
}

BOOL WINAPI PeekMessageA(LPMSG msg, HWND hwnd, UINT min, UINT max, UINT flags)
{
    if (!msg)
        return FALSE;
    return Peek(msg, hwnd, min, max, flags) ? TRUE : FALSE;
}

BOOL WINAPI GetMessageA(LPMSG msg, HWND hwnd, UINT min, UINT max)
{
    if (!msg)
        return -1;
    for (;;) {
        if (Peek(msg, hwnd, min, max, PM_REMOVE))
            return msg->message != WM_QUIT;
        WaitForInput();
    }
}

BOOL WINAPI WaitMessage(void)
{
    PullDisplayEvents();
    if (!SomethingPending())
        WaitForInput();
    return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* msg)
{
    if (!msg)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        // Only a procedure that a timer was set with is called: a posted WM_TIMER could carry any
        // number.
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        if (IsTimerProcedure(proc))
            proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    Window* w = FromHandle(msg->hwnd);
    if (!w)
        return 0;
    if (msg->message == WM_PAINT) {
        PaintWindowNow(w);
        return 0;
    }
    return CallProcedure(w, msg->message, msg->wParam, msg->lParam);
}

DWORD WINAPI GetQueueStatus(UINT flags)
{
    PullDisplayEvents();
    DWORD status = 0;
    if (!Posted().empty())
        status |= QS_POSTMESSAGE;
    for (const MSG& m : ReadyInput())
        status |= (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) ? QS_KEY : QS_MOUSEBUTTON;
    if (!RawEvents().empty())
        status |= QS_INPUT;
    if (AnyWindowNeedsPaint())
        status |= QS_PAINT;
    if (MillisecondsToNextTimer() == 0)
        status |= QS_TIMER;
    status &= flags;
    return MAKELONG(status, status);
}

DWORD WINAPI GetMessagePos(void)
{
    return MAKELONG(static_cast<WORD>(g_messagePos.x), static_cast<WORD>(g_messagePos.y));
}

LONG WINAPI GetMessageTime(void)
{
    return static_cast<LONG>(g_messageTime);
}

BOOL WINAPI InSendMessage(void)
{
    return FALSE;
}

UINT WINAPI RegisterWindowMessageA(LPCSTR name)
{
    static std::vector<std::string> names;
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        if (strcasecmp(names[i].c_str(), name) == 0)
            return static_cast<UINT>(0xC000 + i);
    }
    if (names.size() >= 0x3FFF)
        return 0;
    names.emplace_back(name);
    return static_cast<UINT>(0xC000 + names.size() - 1);
}

} // extern "C"
