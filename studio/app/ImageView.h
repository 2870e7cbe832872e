// The view of a picture: drawn at its size in the middle of the view, over a checkerboard where
// it is transparent, with scroll bars when it is larger than the view.
#pragma once

#include "ImageDocument.h"
#include "PaintedWindow.h"

class CImageView : public CPaintedWindow {
public:
    explicit CImageView(CImageDocument& document)
        : m_document(document)
    {
    }
    ~CImageView() override;

    bool Create(HWND parent, const RECT& rect);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnPaint(HDC dc, const RECT& dirty) override;
    void UpdateScrollBars();
    HBITMAP Picture(HDC dc);

    CImageDocument& m_document;
    HBITMAP m_picture = nullptr; // the image over its checkerboard, made on first paint
    int m_left = 0;
    int m_top = 0;
};
