// The automation objects of documents: a text document (ITextDocument, which extends
// IGenericDocument, on one pointer) and an image (IGenericDocument of type "Image"). Each holds its
// document; once the document is closed, or the studio gone, every call fails with
// RPC_E_DISCONNECTED.
#pragma once

#include "AutomationSupport.h"

#include "studio/app/Studio.h"

#include <memory>

class CTextSelectionObject;
class CTextDocument;

template <class Interface, const IID* piid>
class ATL_NO_VTABLE CDocumentObjectBase : public CComObjectRootEx<CComSingleThreadModel>,
                                          public IDispatchImpl<Interface, piid, &LIBID_DevShl, 6, 0> {
public:
    void Attach(std::shared_ptr<CDocument> document, std::shared_ptr<automation::CStudioLink> link)
    {
        m_document = std::move(document);
        m_link = std::move(link);
    }

    STDMETHOD(get_Name)(BSTR* name) override;
    STDMETHOD(get_FullName)(BSTR* fullName) override;
    STDMETHOD(get_Path)(BSTR* path) override;
    STDMETHOD(get_Type)(BSTR* type) override;
    STDMETHOD(get_Saved)(VARIANT_BOOL* saved) override;
    STDMETHOD(get_ReadOnly)(VARIANT_BOOL* readOnly) override;
    STDMETHOD(put_ReadOnly)(VARIANT_BOOL readOnly) override;
    STDMETHOD(Save)(VARIANT fileName, VARIANT prompt, LONG* saveStatus) override;
    STDMETHOD(Close)(VARIANT saveChanges, LONG* saveStatus) override;
    STDMETHOD(Activate)() override;

protected:
    // The document while it is open in a living studio; null otherwise.
    CDocument* Live() const
    {
        return m_link && m_link->studio && m_document && !m_document->IsClosed() ? m_document.get() : nullptr;
    }
    HRESULT Text(const std::string& text, BSTR* out) const;

    std::shared_ptr<CDocument> m_document;
    std::shared_ptr<automation::CStudioLink> m_link;
};

class ATL_NO_VTABLE CTextDocumentObject : public CDocumentObjectBase<ITextDocument, &IID_ITextDocument> {
public:
    BEGIN_COM_MAP(CTextDocumentObject)
    COM_INTERFACE_ENTRY(ITextDocument)
    COM_INTERFACE_ENTRY(IGenericDocument)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    void FinalRelease();

    STDMETHOD(get_Selection)(IDispatch** selection) override;
    STDMETHOD(Undo)() override;
    STDMETHOD(Redo)() override;

private:
    CTextDocument* LiveText() const;

    CComObject<CTextSelectionObject>* m_selection = nullptr;
};

class ATL_NO_VTABLE CImageDocumentObject
    : public CDocumentObjectBase<IGenericDocument, &IID_IGenericDocument> {
public:
    BEGIN_COM_MAP(CImageDocumentObject)
    COM_INTERFACE_ENTRY(IGenericDocument)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
};
