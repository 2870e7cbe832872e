// The collection of open documents: counting, finding, opening and adding, saving and closing all.
#pragma once

#include "AutomationSupport.h"

#include <memory>

class ATL_NO_VTABLE CDocumentsObject
    : public CComObjectRootEx<CComSingleThreadModel>,
      public IDispatchImpl<IDocuments, &IID_IDocuments, &LIBID_DevShl, 6, 0> {
public:
    BEGIN_COM_MAP(CDocumentsObject)
    COM_INTERFACE_ENTRY(IDocuments)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    void Attach(std::shared_ptr<automation::CStudioLink> link) { m_link = std::move(link); }

    STDMETHOD(get_Count)(LONG* count) override;
    STDMETHOD(Item)(VARIANT index, IDispatch** item) override;
    STDMETHOD(Add)(BSTR docType, VARIANT reserved, IDispatch** document) override;
    STDMETHOD(Open)(BSTR fileName, VARIANT docType, VARIANT readOnly, IDispatch** document) override;
    STDMETHOD(SaveAll)(VARIANT prompt) override;
    STDMETHOD(CloseAll)(VARIANT saveChanges) override;

private:
    CStudio* Studio() const { return m_link ? m_link->studio : nullptr; }

    std::shared_ptr<automation::CStudioLink> m_link;
};
