// Calls on the IDE's objects. A failing result raises a COM error that carries the code and the
// interface called; a null object raises E_POINTER. One handler per command run takes them all.
#pragma once

#include <comdef.h>

template <class Interface> inline void CheckIde(HRESULT result, Interface* object)
{
    if (FAILED(result))
        _com_issue_errorex(result, object, __uuidof(Interface));
}

template <class Interface> inline Interface* RequireIde(Interface* object)
{
    if (!object)
        _com_issue_error(E_POINTER);
    return object;
}

// Takes over an object the IDE handed out as IDispatch, as the interface the smart pointer holds;
// the pointer stays null when the object does not answer that interface.
template <class SmartPtr> inline void TakeDispatch(SmartPtr& target, IDispatch* dispatch)
{
    if (!dispatch)
        return;
    target = dispatch;
    dispatch->Release();
}

// The value passed for every optional argument that is left out.
inline VARIANT MissingArgument()
{
    VARIANT missing;
    VariantInit(&missing);
    missing.vt = VT_ERROR;
    missing.scode = DISP_E_PARAMNOTFOUND;
    return missing;
}

// Text from the IDE in the ANSI code page; a null string is empty.
inline CString TextFromIde(BSTR text)
{
    return text ? CString(text) : CString();
}
