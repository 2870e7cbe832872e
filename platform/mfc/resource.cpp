// Where resources come from: the executable, until the window classes say otherwise.
#include "afx.h"

#include <atomic>

namespace {
std::atomic<AFX_RESOURCE_HANDLE_PROVIDER> g_resourceHandleProvider {nullptr};
} // namespace

void AFXAPI AfxSetResourceHandleProvider(AFX_RESOURCE_HANDLE_PROVIDER pfnProvider)
{
    g_resourceHandleProvider.store(pfnProvider);
}

HINSTANCE AFXAPI AfxGetResourceHandle()
{
    if (AFX_RESOURCE_HANDLE_PROVIDER provider = g_resourceHandleProvider.load())
        return provider();
    return GetModuleHandleA(nullptr);
}
