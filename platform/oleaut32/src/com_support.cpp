// The compiled part of the compiler's COM support: how it raises its errors, and the missing argument.
#include "comdef.h"

const _variant_t vtMissing(static_cast<LONG>(DISP_E_PARAMNOTFOUND), VT_ERROR);

void WINAPI _com_issue_error(HRESULT hr)
{
    throw _com_error(hr);
}

void WINAPI _com_issue_errorex(HRESULT hr, IUnknown*, REFIID riid)
{
    throw _com_error(hr, riid);
}
