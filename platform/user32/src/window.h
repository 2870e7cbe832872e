// The window manager's own records: classes, windows and the dialog data a "#32770" window carries.
// Everything here runs on the one user-interface thread.
#pragma once

#include <winbase.h>
#include <wingdi.h>
#include <winuser.h>

#include "region.h"

#include <kodrin_display.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace user32 {

// a * b / c rounded to the nearest integer, as MulDiv computes it; 0 when c is 0.
inline int Scale(int a, int b, int c)
{
    if (c == 0)
        return 0;
    long long n = static_cast<long long>(a) * b;
    long long d = c;
    if (d < 0) {
        n = -n;
        d = -d;
    }
    long long q = n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d);
    return static_cast<int>(q);
}

struct WindowClass {
    std::string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSmall = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    LPCSTR menuName = nullptr; // an id, or points into menuNameText
    std::string menuNameText;
    std::vector<BYTE> extra;
    bool system = false;
    int liveWindows = 0;
};

struct ScrollBarInfo {
    int min = 0;
    int max = 100;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
    bool tracking = false;
    UINT disabledArrows = 0; // ESB_DISABLE_* bits
};

struct DialogInfo {
    HFONT font = nullptr;
    bool ownsFont = false;
    int baseX = 8; // dialog base units, pixels per 4 horizontal and 8 vertical dialog units
    int baseY = 16;
    HWND focus = nullptr; // the control to give the focus back to on activation
    UINT defId = 0;
    bool ended = false;
    INT_PTR result = 0;
    HWND disabledOwner = nullptr; // the owner this dialog's modal loop disabled
};

enum class WindowState { Creating, Alive, Destroying, Destroyed };

struct Window {
    HWND hwnd = nullptr;
    WindowClass* cls = nullptr;
    Window* parent = nullptr; // child windows only
    Window* owner = nullptr; // top-level windows only
    std::vector<Window*> children; // z-order, topmost first
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect {}; // the window rectangle: parent client coordinates, or screen for top-level windows
    RECT client {}; // the client rectangle, relative to the window's top-left corner
    std::string text;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    UINT_PTR id = 0; // a child's id, or a top-level window's menu
    LONG_PTR userData = 0;
    std::vector<BYTE> extra;
    std::vector<std::pair<std::string, HANDLE>> props;
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;

    Region update; // client coordinates
    bool erase = false;
    bool ncDirty = false;
    bool internalPaint = false;
    bool ncActive = false; // caption drawn as active
    bool closeDisabled = false; // the close box is grey and SC_CLOSE does nothing

    std::unique_ptr<kodrin::PixelBuffer> surface; // top-level windows: what it and its children paint into

    ScrollBarInfo hscroll;
    ScrollBarInfo vscroll;
    std::unique_ptr<DialogInfo> dialog;

    WindowState state = WindowState::Creating;

    bool IsChild() const { return (style & WS_CHILD) != 0; }
    bool Alive() const
    {
        return state == WindowState::Creating || state == WindowState::Alive
            || state == WindowState::Destroying;
    }
};

// ---- Handles and the tree (window.cpp) -----------------------------------------------------------
Window* FromHandle(HWND hwnd); // null for a bogus or destroyed handle
// The top-level windows, topmost first.
std::vector<Window*>& TopLevelWindows();
Window* RootOf(Window* w);
bool IsDescendant(Window* ancestor, Window* w);
bool IsVisibleChain(const Window* w);
bool IsEnabledChain(const Window* w);
// Frees the records of destroyed windows; called where no window procedure is running.
void CollectDestroyedWindows();
int ProcedureDepth();

// Calls a window's procedure, counting the depth so that destroyed records stay valid meanwhile.
LRESULT CallProcedure(Window* w, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT Send(Window* w, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- Geometry (window_pos.cpp) -----------------------------------------------------------------------
POINT WindowOriginOnScreen(const Window* w);
POINT ClientOriginOnScreen(const Window* w);
// Where the window's top-left corner lies in its top-level window's surface.
POINT SurfaceOffset(const Window* w);
RECT ClientRectLocal(const Window* w); // {0, 0, width, height}
RECT WindowRectOnScreen(const Window* w);
void SetZOrder(Window* w, HWND insertAfter);

// ---- Classes (window_class.cpp) -------------------------------------------------------------------
WindowClass* FindClass(LPCSTR name, HINSTANCE instance);
void EnsureSystemClasses();

// ---- Non-client area (nonclient.cpp) ----------------------------------------------------------------
// The client rectangle that the standard frame leaves inside `windowRect`, below a menu bar of the
// given height.
RECT DefaultClientRect(DWORD style, DWORD exStyle, const RECT& windowRect, int menuBarHeight = 0);
// The same for a window, with its menu bar laid out for that width.
RECT WindowClientRect(const Window* w, const RECT& windowRect);
// Inside the frame, in window coordinates.
RECT InsideFrameRect(const Window* w);
LRESULT DefaultHitTest(Window* w, POINT screenPt);
void PaintNonClient(Window* w);
bool HasCaption(const Window* w);
RECT CaptionRect(const Window* w); // window coordinates
RECT CloseButtonRect(const Window* w); // window coordinates, empty when there is none
RECT ScrollBarRect(const Window* w, int bar); // window coordinates, empty when not shown
void DrawCloseBox(HDC hdc, const RECT& box, bool pushed, bool grey);

// ---- Painting (paint.cpp) -------------------------------------------------------------------------
void InvalidateWindow(Window* w, const RECT* clientRect, bool erase, bool children);
void InvalidateNonClient(Window* w);
// Marks an area of the parent's client (its own coordinates) for repainting, e.g. where a child was.
void InvalidateParentArea(Window* w, const RECT& rectInParent);
Window* FindWindowToPaint();
bool AnyWindowNeedsPaint();
void PaintAllNow();
// Sends WM_PAINT to a window that needs it, and validates what its procedure left invalid.
void PaintWindowNow(Window* w);
// The visible part of the window's client (or whole window) in its surface's coordinates.
Region VisibleRegion(const Window* w, bool clientOnly, bool clipChildren);
HDC CreateWindowDC(Window* w, bool clientOnly, const Region* limit);

// ---- The screen (compositor.cpp) -------------------------------------------------------------------
void MarkScreenDirty(const RECT& screenRect);
void MarkWindowDirty(Window* w, const RECT& surfaceRect);
void ComposeScreen();
void SurfaceResized(Window* top);

// ---- Focus, activation and capture (focus.cpp) ----------------------------------------------------
Window* ActiveWindow();
Window* FocusWindow();
Window* CaptureWindow();
void ActivateWindow(Window* w, int how);
void ActivateOtherWindow(Window* leaving);
void WindowGoingAway(Window* w);

// ---- The queue (message_queue.cpp) -------------------------------------------------------------------
void PostInternal(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostInputMessage(const MSG& msg);
void RemoveMessagesFor(HWND hwnd);
DWORD CurrentMessageTime();
// The next raw display event not yet turned into messages, if any (input.cpp looks one ahead).
kodrin::DisplayEvent* PeekRawEvent();
void DropRawEvent();
void ProcessPendingMessages();
void SetCurrentMessageInfo(DWORD time, POINT pt);

// ---- Input (input.cpp) ---------------------------------------------------------------------------------
void ProcessDisplayEvent(const kodrin::DisplayEvent& e);
void NoteKeyMessageRetrieved(const MSG& msg);
POINT CursorPosition();
void ForgetWindowInInput(Window* w);
// Whether the last Alt released had no other key or button pressed while it was down; asking
// forgets it, so that one release opens the menu bar once.
bool TakeAltTappedAlone();

// ---- Dialogs (dialog.cpp) ---------------------------------------------------------------------------
bool IsDialogWindow(const Window* w);
void DialogFocusChanged(Window* control);
void DialogControlDestroyed(Window* w);

// ---- Scroll bars (scroll_bar.cpp) -------------------------------------------------------------------
// SB_VERT and SB_HORZ are a window's standard bars; SB_CTL is a scroll bar control's own.
ScrollBarInfo* ScrollInfoOf(Window* w, int bar);
bool ScrollBarVertical(const Window* w, int bar);
// `rect` in the coordinates of `hdc`.
void PaintScrollBar(HDC hdc, Window* w, int bar, const RECT& rect);
bool BeginScrollBarTracking(Window* w, int bar, POINT screenPt);
int SetScrollInfoOf(Window* w, int bar, const SCROLLINFO& si, bool redraw);
void RedrawScrollBar(Window* w, int bar);

// ---- Mouse tracking of the non-client parts (move_size.cpp) -------------------------------------------
// While the mouse drags a frame, the caption, the close box or a scroll bar, the tracker takes every
// mouse event until the button goes up.
class MouseTracker {
public:
    virtual ~MouseTracker() = default;
    // WM_MOUSEMOVE or WM_LBUTTONUP at a screen point; returns false when tracking is over.
    virtual bool Mouse(UINT msg, POINT screen) = 0;
    virtual void Cancel() { }
};
void StartTracking(std::unique_ptr<MouseTracker> tracker);
bool TrackingActive();
void TrackMouse(UINT msg, POINT screen);
void CancelTracking();
void BeginMoveSize(Window* w, int hitTest, POINT screen);
void BeginCloseBoxTracking(Window* w);

// ---- Caret (caret.cpp) --------------------------------------------------------------------------------
// The caret's rectangle on the screen when it is showing; false when there is none to draw.
bool CaretScreenRect(RECT* r);
HWND CaretOwner();
void CaretWindowGone(Window* w);

// ---- Cursor (cursor.cpp) ----------------------------------------------------------------------------
void ApplyCursor(HCURSOR cursor);

// ---- Timers (timer.cpp) --------------------------------------------------------------------------------
bool TakeDueTimer(MSG* msg, HWND filter, bool remove);
int MillisecondsToNextTimer(); // -1 when there is no timer
void KillTimersOf(HWND hwnd);
bool IsTimerProcedure(TIMERPROC proc);

// ---- Hooks (hooks.cpp) -----------------------------------------------------------------------------
// Calls the WH_CBT chain; true when a hook asks to stop the action.
bool CallCbtHooks(int code, WPARAM wParam, LPARAM lParam);

// ---- Metrics and colours ----------------------------------------------------------------------------
int ScreenWidth();
int ScreenHeight();
HFONT CaptionFont(bool small);
HFONT SystemFont();

// ---- Beeps (beep.cpp) -----------------------------------------------------------------------------------
void RecordBeep(UINT type);

} // namespace user32
