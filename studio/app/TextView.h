// The editor of a text document: a gutter with line numbers and bookmark marks, the visible lines
// (and only those) painted, the caret, the keys people expect, the mouse and the wheel.
#pragma once

#include "PaintedWindow.h"
#include "TextDocument.h"

#include "kodrin_host.h"

class CTextView : public CPaintedWindow {
public:
    explicit CTextView(CTextDocument& document);

    bool Create(HWND parent, const RECT& rect);
    // The document changed (text, caret, selection or bookmarks): repaint, and bring the caret into
    // view when it moved.
    void DocumentChanged();

    // Whether the gutter numbers the lines; its bookmark column stays either way.
    void SetLineNumbers(bool shown);

    // The first line shown and how many fit, for tests and the status bar.
    int TopLine() const { return m_topLine; }
    int VisibleLines() const;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void MeasureFont();
    int GutterWidth() const;
    void OnPaint(HDC dc, const RECT& dirty) override;
    void PaintLine(HDC dc, int line, int y, const RECT& client);
    void PaintGutter(HDC dc, int line, int y);

    bool OnKeyDown(UINT key);
    void OnChar(char c);
    void MoveCaret(TextPosition to, bool extend, bool keepColumn = false);
    // A selection made with the mouse becomes the primary selection, as X programs share it.
    void OfferPrimary();
    TextPosition PositionAt(int x, int y) const;
    void ScrollTo(int topLine, int leftPixel);
    void ScrollCaretIntoView();
    void UpdateScrollBars();
    void PlaceCaret();
    int CaretX() const;

    CTextDocument& m_document;
    int m_topLine = 0;
    int m_leftPixel = 0;
    int m_lineHeight = 16;
    int m_charWidth = 8;
    bool m_source = false; // C or C++: tinted
    bool m_lineNumbers = true;
    bool m_focused = false;
    bool m_selecting = false; // the left button is down in the text
    bool m_followCaret = false;
    bool m_invalid = false; // invalidated since the last paint
    int m_desiredColumn = -1; // the screen column up and down keep to
    kodrin::TypedCharacter m_typed; // a character that comes as several WM_CHARs
    TextPosition m_lastCaret;
    int m_scrollState[6] = {-1, -1, -1, -1, -1, -1};
};
