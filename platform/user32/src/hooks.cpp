// Window hooks: the computer-based-training hook, which frameworks use to meet a window before its
// first message.
#include "window.h"

#include <algorithm>

namespace user32 {

namespace {

struct Hook {
    HOOKPROC proc;
    bool removed = false;
};

// Newest first, as hooks are called.
std::vector<Hook*>& CbtHooks()
{
    static std::vector<Hook*> hooks;
    return hooks;
}

HHOOK ToHandle(Hook* h)
{
    return reinterpret_cast<HHOOK>(h);
}

LRESULT CallFrom(size_t index, int code, WPARAM wParam, LPARAM lParam)
{
    auto& hooks = CbtHooks();
    for (size_t i = index; i < hooks.size(); ++i) {
        if (!hooks[i]->removed)
            return hooks[i]->proc(code, wParam, lParam);
    }
    return 0;
}

} // namespace

bool CallCbtHooks(int code, WPARAM wParam, LPARAM lParam)
{
    return CallFrom(0, code, wParam, lParam) != 0;
}

} // namespace user32

using namespace user32;

extern "C" {

HHOOK WINAPI SetWindowsHookExA(int id, HOOKPROC proc, HINSTANCE, DWORD threadId)
{
    if (id != WH_CBT || !proc || (threadId && threadId != GetCurrentThreadId())) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Hook* h = new Hook {proc};
    CbtHooks().insert(CbtHooks().begin(), h);
    return ToHandle(h);
}

BOOL WINAPI UnhookWindowsHookEx(HHOOK hook)
{
    auto& hooks = CbtHooks();
    auto it = std::find(hooks.begin(), hooks.end(), reinterpret_cast<Hook*>(hook));
    if (it == hooks.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    delete *it;
    hooks.erase(it);
    return TRUE;
}

LRESULT WINAPI CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam)
{
    auto& hooks = CbtHooks();
    auto it = std::find(hooks.begin(), hooks.end(), reinterpret_cast<Hook*>(hook));
    if (it == hooks.end())
        return 0;
    return CallFrom(static_cast<size_t>(it - hooks.begin()) + 1, code, wParam, lParam);
}

} // extern "C"
