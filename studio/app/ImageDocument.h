// A picture opened from a BMP or icon file: shown, never edited.
#pragma once

#include "Document.h"
#include "ImageFile.h"

class CImageDocument : public CDocument {
public:
    CImageDocument(std::string path, CImage image)
        : CDocument(std::move(path), std::string())
        , m_image(std::move(image))
    {
    }

    Kind GetKind() const override { return Kind::Image; }
    const char* TypeName() const override { return "Image"; }
    const CImage& Image() const { return m_image; }

private:
    CImage m_image;
};
