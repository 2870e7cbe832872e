// Apartments: each thread counts its own CoInitialize calls.
#include "apartment.h"

#include "objbase.h"

namespace {

struct ThreadApartment {
    LONG initCount = 0;
    bool multithreaded = false;
};

thread_local ThreadApartment t_apartment;

} // namespace

namespace kodrin::com {

bool ThreadHasApartment()
{
    return t_apartment.initCount > 0;
}

} // namespace kodrin::com

HRESULT WINAPI CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit)
{
    if (pvReserved)
        return E_INVALIDARG;
    bool multithreaded = !(dwCoInit & COINIT_APARTMENTTHREADED);
    ThreadApartment& apartment = t_apartment;
    if (apartment.initCount > 0) {
        if (apartment.multithreaded != multithreaded)
            return RPC_E_CHANGED_MODE;
        ++apartment.initCount;
        return S_FALSE;
    }
    apartment.initCount = 1;
    apartment.multithreaded = multithreaded;
    return S_OK;
}

HRESULT WINAPI CoInitialize(LPVOID pvReserved)
{
    return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED);
}

void WINAPI CoUninitialize(void)
{
    // Loaded servers stay until CoFreeUnusedLibraries: objects of one apartment may outlive it here.
    if (t_apartment.initCount > 0)
        --t_apartment.initCount;
}
