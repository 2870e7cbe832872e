// The add-in object: the one class the module's factory creates, and what the IDE connects.
#pragma once

#include "ide/IdeInterfaces.h"
#include "res/resource.h"

class CCommands;

// {7DB297F4-394D-4E3F-95CD-FC388EB66D61}
inline constexpr CLSID CLSID_DSAddIn
    = {0x7DB297F4, 0x394D, 0x4E3F, {0x95, 0xCD, 0xFC, 0x38, 0x8E, 0xB6, 0x6D, 0x61}};

#define KODRIN_PROGID "Kodrin.DSAddIn.1"
#define KODRIN_VERSION_INDEPENDENT_PROGID "KODRIN Developer Studio Add-in"

class CDSAddIn : public IDSAddIn,
                 public CComObjectRootEx<CComMultiThreadModel>,
                 public CComCoClass<CDSAddIn, &CLSID_DSAddIn> {
public:
    CDSAddIn();

    DECLARE_REGISTRY(
        CDSAddIn, KODRIN_PROGID, KODRIN_VERSION_INDEPENDENT_PROGID, IDS_KODRIN_LONGNAME, THREADFLAGS_BOTH)
    DECLARE_NOT_AGGREGATABLE(CDSAddIn)

    BEGIN_COM_MAP(CDSAddIn)
    COM_INTERFACE_ENTRY(IDSAddIn)
    END_COM_MAP()

    STDMETHOD(OnConnection)
    (IApplication* application, VARIANT_BOOL firstTime, LONG cookie, VARIANT_BOOL* onConnection) override;
    STDMETHOD(OnDisconnection)(VARIANT_BOOL lastTime) override;

    CComObject<CCommands>* m_commands = nullptr;
    LONG m_cookie = 0;
};
