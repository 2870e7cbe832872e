#include "DocumentsObject.h"

#include "ApplicationObject.h"

#include "studio/app/Studio.h"
#include "studio/app/TextDocument.h"

#include <cerrno>
#include <strings.h>

namespace {

HRESULT Dispatch(const automation::CStudioLink& link, CDocument* document, IDispatch** out)
{
    return link.application ? link.application->DocumentDispatch(document, out) : RPC_E_DISCONNECTED;
}

// "Auto", "Text" or "Image", in any case; the missing argument is Auto.
HRESULT OpenKind(const VARIANT& docType, CStudio::OpenAs& as)
{
    std::string type;
    HRESULT hr = automation::OptionalString(docType, type);
    if (FAILED(hr))
        return hr;
    if (type.empty() || strcasecmp(type.c_str(), "Auto") == 0)
        as = CStudio::OpenAs::Auto;
    else if (strcasecmp(type.c_str(), "Text") == 0)
        as = CStudio::OpenAs::Text;
    else if (strcasecmp(type.c_str(), "Image") == 0)
        as = CStudio::OpenAs::Image;
    else
        return E_INVALIDARG;
    return S_OK;
}

} // namespace

STDMETHODIMP CDocumentsObject::get_Count(LONG* count)
{
    if (!count)
        return E_POINTER;
    *count = 0;
    if (!Studio())
        return RPC_E_DISCONNECTED;
    *count = static_cast<LONG>(Studio()->Documents().size());
    return S_OK;
}

STDMETHODIMP CDocumentsObject::Item(VARIANT index, IDispatch** item)
{
    if (!item)
        return E_POINTER;
    *item = nullptr;
    CStudio* studio = Studio();
    if (!studio)
        return RPC_E_DISCONNECTED;
    const auto& documents = studio->Documents();

    VARIANT direct;
    VariantInit(&direct);
    HRESULT hr = VariantCopyInd(&direct, &index);
    if (FAILED(hr))
        return hr;
    if (direct.vt == VT_BSTR) {
        // A document by its name or its full name.
        std::string name = automation::AnsiFromBstr(direct.bstrVal);
        VariantClear(&direct);
        for (const auto& document : documents) {
            if (strcasecmp(document->Name().c_str(), name.c_str()) == 0 || document->Path() == name)
                return Dispatch(*m_link, document.get(), item);
        }
        return E_INVALIDARG;
    }
    LONG position = 0;
    hr = automation::OptionalLong(direct, 0, position);
    VariantClear(&direct);
    if (FAILED(hr))
        return hr;
    if (position < 1 || position > static_cast<LONG>(documents.size()))
        return E_INVALIDARG;
    return Dispatch(*m_link, documents[static_cast<size_t>(position - 1)].get(), item);
}

STDMETHODIMP CDocumentsObject::Add(BSTR docType, VARIANT reserved, IDispatch** document)
{
    if (!document)
        return E_POINTER;
    *document = nullptr;
    CStudio* studio = Studio();
    if (!studio)
        return RPC_E_DISCONNECTED;
    if (strcasecmp(automation::AnsiFromBstr(docType).c_str(), "Text") != 0)
        return E_INVALIDARG;
    auto made = studio->NewText();
    return Dispatch(*m_link, made.get(), document);
}

STDMETHODIMP CDocumentsObject::Open(BSTR fileName, VARIANT docType, VARIANT readOnly, IDispatch** document)
{
    if (!document)
        return E_POINTER;
    *document = nullptr;
    CStudio* studio = Studio();
    if (!studio)
        return RPC_E_DISCONNECTED;
    CStudio::OpenAs as = CStudio::OpenAs::Auto;
    bool openReadOnly = false;
    HRESULT hr = OpenKind(docType, as);
    if (SUCCEEDED(hr))
        hr = automation::OptionalBool(readOnly, false, openReadOnly);
    if (FAILED(hr))
        return hr;
    std::string name = automation::AnsiFromBstr(fileName);
    if (name.empty())
        return E_INVALIDARG;
    std::string error;
    auto opened = studio->Open(name, as, openReadOnly, error);
    if (!opened) {
        studio->Status(error);
        return E_FAIL;
    }
    return Dispatch(*m_link, opened.get(), document);
}

STDMETHODIMP CDocumentsObject::SaveAll(VARIANT prompt)
{
    CStudio* studio = Studio();
    if (!studio)
        return RPC_E_DISCONNECTED;
    bool ask = false;
    HRESULT hr = automation::OptionalBool(prompt, false, ask);
    if (FAILED(hr))
        return hr;
    HRESULT result = S_OK;
    // A copy: saving may tell listeners, which may open or close documents.
    auto documents = studio->Documents();
    for (const auto& document : documents) {
        if (document->IsClosed() || !document->IsModified())
            continue;
        if (ask && studio->AskToSave(*document) != CStudio::SaveAnswer::Yes)
            continue;
        studio::FileError error = studio->Save(*document);
        if (error && error.code != ECANCELED) {
            studio->Status(error.message);
            result = automation::ResultFromErrno(error.code);
        }
    }
    return result;
}

STDMETHODIMP CDocumentsObject::CloseAll(VARIANT saveChanges)
{
    CStudio* studio = Studio();
    if (!studio)
        return RPC_E_DISCONNECTED;
    LONG choice = dsSaveChangesPrompt;
    HRESULT hr = automation::OptionalLong(saveChanges, dsSaveChangesPrompt, choice);
    if (FAILED(hr))
        return hr;
    switch (choice) {
    case dsSaveChangesYes:
        studio->CloseAll(CStudio::CloseChoice::Save);
        break;
    case dsSaveChangesNo:
        studio->CloseAll(CStudio::CloseChoice::Discard);
        break;
    case dsSaveChangesPrompt:
        studio->CloseAll(CStudio::CloseChoice::Ask);
        break;
    default:
        return E_INVALIDARG;
    }
    return S_OK;
}
