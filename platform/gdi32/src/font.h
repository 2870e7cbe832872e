// Fonts: a LOGFONT realised through fontconfig and FreeType, with its metrics and glyph cache.
#pragma once

#include "objects.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace kodrin::gdi {

struct Glyph {
    int width = 0; // of the coverage bitmap
    int height = 0;
    int left = 0; // bitmap position relative to the pen on the baseline
    int top = 0; // rows above the baseline
    int advance = 0;
    std::vector<uint8_t> coverage; // 0..255, full coverage is exactly the text colour
};

// One face at one size. Shared by every font object that asks for the same thing.
class FontFace {
public:
    virtual ~FontFace() = default;
    const TEXTMETRICA& metrics() const { return m_metrics; }
    const std::string& family() const { return m_family; }
    // Rows of the underline and strike-out: the underline's first row counted below the baseline (0
    // is the row just under it), the strike-out's first row counted above it.
    int underlineOffset() const { return m_underlineOffset; }
    int underlineThickness() const { return m_underlineThickness; }
    int strikeOffset() const { return m_strikeOffset; }
    int strikeThickness() const { return m_strikeThickness; }

    // A Unicode character; one the face lacks is its missing-glyph box.
    virtual const Glyph& GlyphOf(char32_t c) = 0;
    int Advance(char32_t c) { return GlyphOf(c).advance; }

protected:
    TEXTMETRICA m_metrics {};
    std::string m_family;
    int m_underlineOffset = 1;
    int m_underlineThickness = 1;
    int m_strikeOffset = 3;
    int m_strikeThickness = 1;
};

std::shared_ptr<FontFace> RealizeFont(const LOGFONTA& lf);

class FontObject : public Object {
public:
    static constexpr Kind kKind = Kind::Font;
    FontObject()
        : Object(kKind)
    {
    }
    LOGFONTA log {};
    FontFace& Face();
    // The metrics as GetTextMetrics reports them for this LOGFONT.
    TEXTMETRICA Metrics();

private:
    std::shared_ptr<FontFace> m_face;
};

HFONT NewFont(const LOGFONTA& lf);

class DeviceContext;
// The font selected into the DC (the system font when none is).
FontObject& FontOfDc(const DeviceContext& dc);

} // namespace kodrin::gdi
