// Connecting to the IDE: the command object, the add-in's registration, its one command and, the
// first time, its toolbar button.
#include "stdafx.h"

#include "DSAddIn.h"

#include "Commands.h"

namespace {

// A BSTR of text in the ANSI code page.
BSTR AnsiToBstr(const char* text)
{
    int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 0)
        return nullptr;
    BSTR wide = SysAllocStringLen(nullptr, static_cast<UINT>(length - 1));
    if (wide)
        MultiByteToWideChar(CP_ACP, 0, text, -1, wide, length);
    return wide;
}

} // namespace

CDSAddIn::CDSAddIn() = default;

STDMETHODIMP CDSAddIn::OnConnection(
    IApplication* application, VARIANT_BOOL firstTime, LONG cookie, VARIANT_BOOL* onConnection)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());

    IApplication* ide = nullptr;
    if (!application || FAILED(application->QueryInterface(IID_IApplication, reinterpret_cast<void**>(&ide)))
        || !ide) {
        *onConnection = VARIANT_FALSE;
        return S_OK;
    }
    m_cookie = cookie;

    // Without a command object there is nothing to connect; the IDE's reference goes back.
    CComObject<CCommands>* commands = nullptr;
    if (FAILED(CComObject<CCommands>::CreateInstance(&commands)) || !commands) {
        ide->Release();
        *onConnection = VARIANT_FALSE;
        return S_OK;
    }
    m_commands = commands;
    m_commands->AddRef();
    // The command object takes over the reference from the query above.
    m_commands->AttachApplication(ide);

    // None of the registration results counts except whether the command was added.
    ide->SetAddInInfo(static_cast<LONG>(reinterpret_cast<INT_PTR>(AfxGetInstanceHandle())), m_commands,
        IDR_TOOLBAR_MEDIUM, IDR_TOOLBAR_LARGE, m_cookie);

    CString tail;
    tail.LoadString(IDS_CMD_KODRIN);
    CString commandText = CString("KodrinCommand") + tail;
    BSTR text = AnsiToBstr(commandText);
    BSTR method = AnsiToBstr("KodrinCommandMethod");
    BSTR name = AnsiToBstr("KodrinCommand");

    VARIANT_BOOL added = VARIANT_FALSE;
    ide->AddCommand(text, method, 0, m_cookie, &added);
    if (added == VARIANT_FALSE) {
        *onConnection = VARIANT_FALSE;
    } else {
        // Only the very first connection puts the button on the toolbar; the IDE keeps it after.
        if (static_cast<SHORT>(firstTime) == VARIANT_TRUE)
            ide->AddCommandBarButton(dsGlyph, name, m_cookie);
        *onConnection = VARIANT_TRUE;
    }
    SysFreeString(name);
    SysFreeString(method);
    SysFreeString(text);
    return S_OK;
}

STDMETHODIMP CDSAddIn::OnDisconnection(VARIANT_BOOL lastTime)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (!m_commands)
        return S_OK;
    m_commands->DetachEvents();
    m_commands->Release();
    m_commands = nullptr;
    return S_OK;
}
