#include "DocumentObjects.h"

#include "TextSelectionObject.h"

#include "studio/app/TextDocument.h"

#include <cerrno>
#include <new>

using automation::BstrFromAnsi;

template <class Interface, const IID* piid>
HRESULT CDocumentObjectBase<Interface, piid>::Text(const std::string& text, BSTR* out) const
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!Live())
        return RPC_E_DISCONNECTED;
    return BstrFromAnsi(text, out);
}

template <class Interface, const IID* piid>
STDMETHODIMP CDocumentObjectBase<Interface, piid>::get_Name(BSTR* name)
{
    return Text(Live() ? Live()->Name() : std::string(), name);
}

template <class Interface, const IID* piid>
STDMETHODIMP CDocumentObjectBase<Interface, piid>::get_FullName(BSTR* fullName)
{
    // A document that was never saved has no file, so no full name.
    return Text(Live() ? Live()->Path() : std::string(), fullName);
}

template <class Interface, const IID* piid>
STDMETHODIMP CDocumentObjectBase<Interface, piid>::get_Path(BSTR* path)
{
    return Text(Live() ? Live()->Directory() : std::string(), path);
}

template <class Interface, const IID* piid>
STDMETHODIMP CDocumentObjectBase<Interface, piid>::get_Type(BSTR* type)
{
    return Text(Live() ? Live()->TypeName() : std::string(), type);
}

template <class Interface, const IID* piid>
STDMETHODIMP CDocumentObjectBase<Interface, piid>::get_Saved(VARIANT_BOOL* saved)
{
    if (!saved)
        return E_POINTER;
    *saved = VARIANT_FALSE;
    CDocument* document = Live();
    if (!document)
        return RPC_E_DISCONNECTED;
    *saved = document->IsModified() ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
}

template <class Interface, const IID* piid>
STDMETHODIMP CDocumentObjectBase<Interface, piid>::get_ReadOnly(VARIANT_BOOL* readOnly)
{
    if (!readOnly)
        return E_POINTER;
    *readOnly = VARIANT_FALSE;
    CDocument* document = Live();
    if (!document)
        return RPC_E_DISCONNECTED;
    *readOnly = document->IsReadOnly() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

template <class Interface, const IID* piid>
STDMETHODIMP CDocumentObjectBase<Interface, piid>::put_ReadOnly(VARIANT_BOOL readOnly)
{
    CDocument* document = Live();
    if (!document)
        return RPC_E_DISCONNECTED;
    document->SetOpenedReadOnly(readOnly != VARIANT_FALSE);
    m_link->studio->DocumentChanged(*document);
    return S_OK;
}

template <class Interface, const IID* piid>
STDMETHODIMP CDocumentObjectBase<Interface, piid>::Save(VARIANT fileName, VARIANT prompt, LONG* saveStatus)
{
    if (saveStatus)
        *saveStatus = dsSaveCanceled;
    CDocument* document = Live();
    if (!document)
        return RPC_E_DISCONNECTED;
    std::string path;
    bool ask = false;
    HRESULT hr = automation::OptionalString(fileName, path);
    if (SUCCEEDED(hr))
        hr = automation::OptionalBool(prompt, false, ask);
    if (FAILED(hr))
        return hr;
    CStudio& studio = *m_link->studio;
    if (ask && document->IsModified() && path.empty()) {
        CStudio::SaveAnswer answer = studio.AskToSave(*document);
        if (answer != CStudio::SaveAnswer::Yes)
            return S_OK;
    }
    studio::FileError error = studio.Save(*document, path);
    if (error.code == ECANCELED)
        return S_OK;
    if (error) {
        studio.Status(error.message);
        return automation::ResultFromErrno(error.code);
    }
    if (saveStatus)
        *saveStatus = dsSaveSucceeded;
    return S_OK;
}

template <class Interface, const IID* piid>
STDMETHODIMP CDocumentObjectBase<Interface, piid>::Close(VARIANT saveChanges, LONG* saveStatus)
{
    if (saveStatus)
        *saveStatus = dsSaveCanceled;
    CDocument* document = Live();
    if (!document)
        return RPC_E_DISCONNECTED;
    LONG choice = dsSaveChangesPrompt;
    HRESULT hr = automation::OptionalLong(saveChanges, dsSaveChangesPrompt, choice);
    if (FAILED(hr))
        return hr;
    CStudio::CloseChoice how;
    switch (choice) {
    case dsSaveChangesYes:
        how = CStudio::CloseChoice::Save;
        break;
    case dsSaveChangesNo:
        how = CStudio::CloseChoice::Discard;
        break;
    case dsSaveChangesPrompt:
        how = CStudio::CloseChoice::Ask;
        break;
    default:
        return E_INVALIDARG;
    }
    if (m_link->studio->Close(*document, how) && saveStatus)
        *saveStatus = dsSaveSucceeded;
    return S_OK;
}

template <class Interface, const IID* piid> STDMETHODIMP CDocumentObjectBase<Interface, piid>::Activate()
{
    CDocument* document = Live();
    if (!document)
        return RPC_E_DISCONNECTED;
    m_link->studio->Activate(document);
    return S_OK;
}

template class CDocumentObjectBase<ITextDocument, &IID_ITextDocument>;
template class CDocumentObjectBase<IGenericDocument, &IID_IGenericDocument>;

// ---- Text documents ----------------------------------------------------------------------------------

void CTextDocumentObject::FinalRelease()
{
    if (m_selection) {
        m_selection->Release();
        m_selection = nullptr;
    }
}

CTextDocument* CTextDocumentObject::LiveText() const
{
    CDocument* document = Live();
    return document && document->GetKind() == CDocument::Kind::Text ? static_cast<CTextDocument*>(document)
                                                                    : nullptr;
}

STDMETHODIMP CTextDocumentObject::get_Selection(IDispatch** selection)
{
    if (!selection)
        return E_POINTER;
    *selection = nullptr;
    if (!LiveText())
        return RPC_E_DISCONNECTED;
    if (!m_selection) {
        HRESULT hr = CComObject<CTextSelectionObject>::CreateInstance(&m_selection);
        if (FAILED(hr))
            return hr;
        m_selection->AddRef();
        m_selection->Attach(m_document, m_link);
    }
    return automation::HandOut(static_cast<ITextSelection*>(m_selection), selection);
}

STDMETHODIMP CTextDocumentObject::Undo()
{
    CTextDocument* document = LiveText();
    if (!document)
        return RPC_E_DISCONNECTED;
    try {
        return document->Undo() ? S_OK : S_FALSE;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

STDMETHODIMP CTextDocumentObject::Redo()
{
    CTextDocument* document = LiveText();
    if (!document)
        return RPC_E_DISCONNECTED;
    try {
        return document->Redo() ? S_OK : S_FALSE;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
