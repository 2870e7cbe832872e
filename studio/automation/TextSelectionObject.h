// The caret and selection of a text document, as add-ins move them: 1-based lines and columns.
#pragma once

#include "AutomationSupport.h"

#include "studio/app/TextDocument.h"

#include <memory>

class ATL_NO_VTABLE CTextSelectionObject
    : public CComObjectRootEx<CComSingleThreadModel>,
      public IDispatchImpl<ITextSelection, &IID_ITextSelection, &LIBID_DevShl, 6, 0> {
public:
    BEGIN_COM_MAP(CTextSelectionObject)
    COM_INTERFACE_ENTRY(ITextSelection)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    void Attach(std::shared_ptr<CDocument> document, std::shared_ptr<automation::CStudioLink> link)
    {
        m_document = std::move(document);
        m_link = std::move(link);
    }

    STDMETHOD(get_CurrentLine)(LONG* line) override;
    STDMETHOD(get_CurrentColumn)(LONG* column) override;
    STDMETHOD(get_Text)(BSTR* text) override;
    STDMETHOD(put_Text)(BSTR text) override;
    STDMETHOD(GoToLine)(LONG line, VARIANT select) override;
    STDMETHOD(MoveTo)(LONG line, LONG column, VARIANT extend) override;
    STDMETHOD(StartOfLine)(VARIANT moveType, VARIANT extend) override;
    STDMETHOD(EndOfLine)(VARIANT extend) override;
    STDMETHOD(SelectLine)() override;
    STDMETHOD(SelectAll)() override;
    STDMETHOD(NextBookmark)(VARIANT_BOOL* found) override;
    STDMETHOD(PreviousBookmark)(VARIANT_BOOL* found) override;
    STDMETHOD(SetBookmark)() override;
    STDMETHOD(ClearBookmark)(VARIANT_BOOL* found) override;
    STDMETHOD(ClearAllBookmarks)() override;

private:
    CTextDocument* Live() const;

    std::shared_ptr<CDocument> m_document;
    std::shared_ptr<automation::CStudioLink> m_link;
};
