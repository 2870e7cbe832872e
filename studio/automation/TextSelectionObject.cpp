#include "TextSelectionObject.h"

#include <algorithm>
#include <new>

namespace {

// Positions are 0-based inside the studio and 1-based for add-ins.
LONG Outside(int position)
{
    return static_cast<LONG>(position) + 1;
}

// The selection runs back from the line's end to its start, where the caret stays: an add-in that
// goes to a line and selects it leaves the caret on that line, with the whole line highlighted.
void SelectWholeLine(CTextDocument& document, int line)
{
    document.SelectLine(line);
    document.Select(document.SelectionEnd(), document.SelectionStart());
}

} // namespace

CTextDocument* CTextSelectionObject::Live() const
{
    if (!m_link || !m_link->studio || !m_document || m_document->IsClosed()
        || m_document->GetKind() != CDocument::Kind::Text)
        return nullptr;
    return static_cast<CTextDocument*>(m_document.get());
}

STDMETHODIMP CTextSelectionObject::get_CurrentLine(LONG* line)
{
    if (!line)
        return E_POINTER;
    *line = 0;
    CTextDocument* document = Live();
    if (!document)
        return RPC_E_DISCONNECTED;
    *line = Outside(document->Caret().line);
    return S_OK;
}

STDMETHODIMP CTextSelectionObject::get_CurrentColumn(LONG* column)
{
    if (!column)
        return E_POINTER;
    *column = 0;
    CTextDocument* document = Live();
    if (!document)
        return RPC_E_DISCONNECTED;
    *column = Outside(document->Caret().column);
    return S_OK;
}

STDMETHODIMP CTextSelectionObject::get_Text(BSTR* text)
{
    if (!text)
        return E_POINTER;
    *text = nullptr;
    CTextDocument* document = Live();
    if (!document)
        return RPC_E_DISCONNECTED;
    try {
        return automation::BstrFromAnsi(document->SelectedText(), text);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

STDMETHODIMP CTextSelectionObject::put_Text(BSTR text)
{
    CTextDocument* document = Live();
    if (!document)
        return RPC_E_DISCONNECTED;
    // An add-in's call must not carry an exception back into it.
    try {
        document->ReplaceSelection(automation::AnsiFromBstr(text));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

STDMETHODIMP CTextSelectionObject::GoToLine(LONG line, VARIANT select)
{
    CTextDocument* document = Live();
    if (!document)
        return RPC_E_DISCONNECTED;
    bool selectLine = false;
    HRESULT hr = automation::OptionalBool(select, false, selectLine);
    if (FAILED(hr))
        return hr;
    if (line < 1)
        return E_INVALIDARG;
    // A line past the end is the last line, as the go-to box takes it.
    int target = static_cast<int>(std::min<LONG>(line, document->LineCount())) - 1;
    if (selectLine)
        SelectWholeLine(*document, target);
    else
        document->SetCaret({target, 0});
    return S_OK;
}

STDMETHODIMP CTextSelectionObject::MoveTo(LONG line, LONG column, VARIANT extend)
{
    CTextDocument* document = Live();
    if (!document)
        return RPC_E_DISCONNECTED;
    bool keepAnchor = false;
    HRESULT hr = automation::OptionalBool(extend, false, keepAnchor);
    if (FAILED(hr))
        return hr;
    if (line < 1 || column < 1)
        return E_INVALIDARG;
    int targetLine = static_cast<int>(std::min<LONG>(line, document->LineCount())) - 1;
    int targetColumn
        = static_cast<int>(std::min<LONG>(column - 1, document->Buffer().LineLength(targetLine)));
    document->SetCaret({targetLine, targetColumn}, keepAnchor);
    return S_OK;
}

STDMETHODIMP CTextSelectionObject::StartOfLine(VARIANT moveType, VARIANT extend)
{
    CTextDocument* document = Live();
    if (!document)
        return RPC_E_DISCONNECTED;
    LONG type = dsFirstColumn;
    bool keepAnchor = false;
    HRESULT hr = automation::OptionalLong(moveType, dsFirstColumn, type);
    if (SUCCEEDED(hr))
        hr = automation::OptionalBool(extend, false, keepAnchor);
    if (FAILED(hr))
        return hr;
    if (type != dsFirstColumn && type != dsFirstText)
        return E_INVALIDARG;
    int line = document->Caret().line;
    int column = 0;
    if (type == dsFirstText) {
        std::string_view text = document->Buffer().Line(line);
        while (column < static_cast<int>(text.size()) && (text[column] == ' ' || text[column] == '\t'))
            ++column;
    }
    document->SetCaret({line, column}, keepAnchor);
    return S_OK;
}

STDMETHODIMP CTextSelectionObject::EndOfLine(VARIANT extend)
{
    CTextDocument* document = Live();
    if (!document)
        return RPC_E_DISCONNECTED;
    bool keepAnchor = false;
    HRESULT hr = automation::OptionalBool(extend, false, keepAnchor);
    if (FAILED(hr))
        return hr;
    int line = document->Caret().line;
    document->SetCaret({line, document->Buffer().LineLength(line)}, keepAnchor);
    return S_OK;
}

STDMETHODIMP CTextSelectionObject::SelectLine()
{
    CTextDocument* document = Live();
    if (!document)
        return RPC_E_DISCONNECTED;
    SelectWholeLine(*document, document->Caret().line);
    return S_OK;
}

STDMETHODIMP CTextSelectionObject::SelectAll()
{
    CTextDocument* document = Live();
    if (!document)
        return RPC_E_DISCONNECTED;
    document->SelectAll();
    return S_OK;
}

STDMETHODIMP CTextSelectionObject::NextBookmark(VARIANT_BOOL* found)
{
    if (!found)
        return E_POINTER;
    *found = VARIANT_FALSE;
    CTextDocument* document = Live();
    if (!document)
        return RPC_E_DISCONNECTED;
    *found = document->GoToNextBookmark() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP CTextSelectionObject::PreviousBookmark(VARIANT_BOOL* found)
{
    if (!found)
        return E_POINTER;
    *found = VARIANT_FALSE;
    CTextDocument* document = Live();
    if (!document)
        return RPC_E_DISCONNECTED;
    *found = document->GoToPreviousBookmark() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP CTextSelectionObject::SetBookmark()
{
    CTextDocument* document = Live();
    if (!document)
        return RPC_E_DISCONNECTED;
    document->SetBookmark(document->Caret().line);
    return S_OK;
}

STDMETHODIMP CTextSelectionObject::ClearBookmark(VARIANT_BOOL* found)
{
    if (!found)
        return E_POINTER;
    *found = VARIANT_FALSE;
    CTextDocument* document = Live();
    if (!document)
        return RPC_E_DISCONNECTED;
    *found = document->ClearBookmark(document->Caret().line) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP CTextSelectionObject::ClearAllBookmarks()
{
    CTextDocument* document = Live();
    if (!document)
        return RPC_E_DISCONNECTED;
    document->ClearAllBookmarks();
    return S_OK;
}
