// Realising fonts: face names through fontconfig, outlines through FreeType.
#include "font.h"

#include "dc.h"
#include "kodrin_cp1252.h"
#include "libraries.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <strings.h>
#include <tuple>

namespace kodrin::gdi {

namespace {

// clang-format lays out a list of calls differently on every run.
// clang-format off
#define FREETYPE_CALLS(X)                                                                                 \
    X(FT_Init_FreeType) X(FT_New_Face) X(FT_Done_Face) X(FT_Set_Char_Size) X(FT_Set_Transform)            \
    X(FT_Get_Sfnt_Table) X(FT_Get_Char_Index) X(FT_Load_Glyph) X(FT_Render_Glyph) X(FT_GlyphSlot_Embolden)
#define FONTCONFIG_CALLS(X)                                                                               \
    X(FcInit) X(FcPatternCreate) X(FcPatternDestroy) X(FcPatternAddString) X(FcPatternAddInteger)         \
    X(FcPatternAddBool) X(FcPatternGetString) X(FcPatternGetInteger) X(FcWeightFromOpenType)              \
    X(FcConfigSubstitute) X(FcDefaultSubstitute) X(FcFontMatch)
// clang-format on

struct FreeTypeCalls {
    FREETYPE_CALLS(KODRIN_DECLARE_CALL)
};
struct FontconfigCalls {
    FONTCONFIG_CALLS(KODRIN_DECLARE_CALL)
};

// Without either library text still takes its room, unseen; the reason is told once.
template <class Table> LoadedCalls<Table> Told(LoadedCalls<Table> calls)
{
    if (!calls.ok)
        fprintf(stderr, "kodrin gdi32: %s; text is drawn without its glyphs\n", calls.error.c_str());
    return calls;
}

const FreeTypeCalls* FreeType()
{
    static const LoadedCalls<FreeTypeCalls> calls = Told(LoadCalls<FreeTypeCalls>("libfreetype.so.6",
        [](FreeTypeCalls& table, LoadedLibrary& library) { FREETYPE_CALLS(KODRIN_RESOLVE_CALL) }));
    return calls.ok ? &calls.table : nullptr;
}

const FontconfigCalls* Fontconfig()
{
    static const LoadedCalls<FontconfigCalls> calls = Told(LoadCalls<FontconfigCalls>("libfontconfig.so.1",
        [](FontconfigCalls& table, LoadedLibrary& library) { FONTCONFIG_CALLS(KODRIN_RESOLVE_CALL) }));
    return calls.ok ? &calls.table : nullptr;
}

// Only called once RealizeFont has found both libraries.
const FreeTypeCalls& Ft()
{
    return *FreeType();
}
const FontconfigCalls& Fc()
{
    return *Fontconfig();
}

// FreeType faces are not thread-safe; fonts are rarely used from two threads, so one lock serves.
std::mutex& FontMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

FT_Library Library()
{
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (Ft().FT_Init_FreeType(&lib) != 0)
            return static_cast<FT_Library>(nullptr);
        return lib;
    }();
    return library;
}

enum class Generic { Sans, Serif, Mono };

const char* GenericName(Generic g)
{
    switch (g) {
    case Generic::Serif:
        return "serif";
    case Generic::Mono:
        return "monospace";
    default:
        return "sans-serif";
    }
}

// The Windows faces our programs name, and what stands in for them. The dialog faces are narrow:
// templates are laid out for MS Sans Serif, whose letters are narrower for their height than the
// common sans faces are, so they get a condensed face when one is installed, at the dialog face's
// width (see kDialogLetterWidth).
struct KnownFaceInfo {
    Generic generic = Generic::Sans;
    bool dialog = false;
};

bool KnownFace(const char* face, KnownFaceInfo& info)
{
    static const struct {
        const char* name;
        Generic generic;
        bool dialog;
    } kFaces[] = {
        {"", Generic::Sans, false},
        {"MS Sans Serif", Generic::Sans, true},
        {"MS Shell Dlg", Generic::Sans, true},
        {"MS Shell Dlg 2", Generic::Sans, false},
        {"Microsoft Sans Serif", Generic::Sans, true},
        {"Arial", Generic::Sans, false},
        {"Helv", Generic::Sans, false},
        {"Helvetica", Generic::Sans, false},
        {"System", Generic::Sans, false},
        {"Tahoma", Generic::Sans, false},
        {"Segoe UI", Generic::Sans, false},
        {"Small Fonts", Generic::Sans, false},
        {"Courier New", Generic::Mono, false},
        {"Courier", Generic::Mono, false},
        {"Fixedsys", Generic::Mono, false},
        {"Terminal", Generic::Mono, false},
        {"Lucida Console", Generic::Mono, false},
        {"Consolas", Generic::Mono, false},
        {"Times New Roman", Generic::Serif, false},
        {"Times", Generic::Serif, false},
        {"Tms Rmn", Generic::Serif, false},
        {"MS Serif", Generic::Serif, false},
    };
    for (const auto& f : kFaces)
        if (strcasecmp(face, f.name) == 0) {
            info.generic = f.generic;
            info.dialog = f.dialog;
            return true;
        }
    return false;
}

// The condensed face tried first for the dialog faces (fonts-dejavu-extra); without it they fall
// back to the generic sans face, still at the dialog face's width.
constexpr const char* kDialogFamily = "DejaVu Sans Condensed";

// The average letter width of the dialog faces, in ems. MS Sans Serif at 8 points (11 pixels) has a
// dialog base unit of 6 by 13, that is letters of 5.5 to 6.5 pixels on average; the stand-in is
// drawn near the narrow end of that range, where text that was measured in MS Sans Serif fits.
// Bold keeps the condensed face's own width: narrowed further, its strokes run together.
constexpr double kDialogLetterWidth = 0.505;

Generic GenericOfPitch(BYTE pitchAndFamily)
{
    if ((pitchAndFamily & 0x3) == FIXED_PITCH || (pitchAndFamily & 0xF0) == FF_MODERN)
        return Generic::Mono;
    if ((pitchAndFamily & 0xF0) == FF_ROMAN)
        return Generic::Serif;
    return Generic::Sans;
}

struct FaceFile {
    std::string path;
    int index = 0;
    std::string family;
    bool synthBold = false;
    bool synthItalic = false;
    Generic generic = Generic::Sans;
    bool dialog = false; // drawn at the dialog face's width unless the LOGFONT gives one
};

bool MatchFaceUncached(const LOGFONTA& lf, FaceFile& out)
{
    static bool ready = Fc().FcInit();
    if (!ready)
        return false;
    char face[LF_FACESIZE + 1] = {};
    memcpy(face, lf.lfFaceName, LF_FACESIZE);
    KnownFaceInfo info;
    info.generic = GenericOfPitch(lf.lfPitchAndFamily);
    bool known = KnownFace(face, info);
    Generic generic = info.generic;
    out.generic = generic;
    out.dialog = info.dialog;

    FcPattern* pattern = Fc().FcPatternCreate();
    if (!known)
        Fc().FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face));
    if (info.dialog)
        Fc().FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kDialogFamily));
    // An unknown face falls back to the generic one; fontconfig tries the families in order.
    Fc().FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(GenericName(generic)));
    int weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : std::clamp<int>(lf.lfWeight, 1, 1000);
    Fc().FcPatternAddInteger(pattern, FC_WEIGHT, Fc().FcWeightFromOpenType(weight));
    Fc().FcPatternAddInteger(pattern, FC_SLANT, lf.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    Fc().FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    Fc().FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    Fc().FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = Fc().FcFontMatch(nullptr, pattern, &result);
    Fc().FcPatternDestroy(pattern);
    if (!match)
        return false;
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    int index = 0, matchedWeight = FC_WEIGHT_REGULAR, matchedSlant = FC_SLANT_ROMAN;
    bool ok = Fc().FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
    if (ok) {
        out.path = reinterpret_cast<const char*>(file);
        Fc().FcPatternGetInteger(match, FC_INDEX, 0, &index);
        out.index = index;
        if (Fc().FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch)
            out.family = reinterpret_cast<const char*>(family);
        // A face of several families (DejaVu Sans Condensed is also "DejaVu Sans") is named by
        // the one it was found as.
        for (int i = 1; info.dialog && Fc().FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch;
             ++i) {
            if (strcasecmp(reinterpret_cast<const char*>(family), kDialogFamily) == 0)
                out.family = kDialogFamily;
        }
        Fc().FcPatternGetInteger(match, FC_WEIGHT, 0, &matchedWeight);
        Fc().FcPatternGetInteger(match, FC_SLANT, 0, &matchedSlant);
        out.synthBold = weight >= FW_SEMIBOLD && matchedWeight < FC_WEIGHT_DEMIBOLD;
        out.synthItalic = lf.lfItalic && matchedSlant == FC_SLANT_ROMAN;
    }
    Fc().FcPatternDestroy(match);
    return ok;
}

// Asking fontconfig takes a while; the same request always gets the same answer.
bool MatchFace(const LOGFONTA& lf, FaceFile& out)
{
    std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    for (char& c : face)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    using Key = std::tuple<std::string, LONG, bool, BYTE>;
    static auto* cache = new std::map<Key, FaceFile>;
    Key key {face, lf.lfWeight, lf.lfItalic != 0, lf.lfPitchAndFamily};
    if (auto it = cache->find(key); it != cache->end()) {
        out = it->second;
        return true;
    }
    if (!MatchFaceUncached(lf, out))
        return false;
    (*cache)[key] = out;
    return true;
}

int Round(double v)
{
    return static_cast<int>(std::lround(v));
}

// The character height (em) in 1/64 pixels that a LOGFONT height asks for.
long EmOf(LONG lfHeight, double cellPerEm)
{
    double em;
    if (lfHeight < 0)
        em = -static_cast<double>(lfHeight);
    else if (lfHeight > 0)
        em = lfHeight / cellPerEm;
    else
        em = 11; // 8 points at 96 pixels per inch
    return std::clamp<long>(std::lround(em * 64), 64, 1000 * 64);
}

class FreeTypeFace : public FontFace {
public:
    FreeTypeFace(FT_Face face, const FaceFile& file, const LOGFONTA& lf, bool mono)
        : m_face(face)
        , m_file(file)
        , m_mono(mono)
    {
        m_family = file.family;
        Setup(lf);
    }
    ~FreeTypeFace() override { Ft().FT_Done_Face(m_face); }

    const Glyph& GlyphOf(char32_t c) override
    {
        std::lock_guard lock(FontMutex());
        return GlyphOfUnlocked(c);
    }

private:
    void Setup(const LOGFONTA& lf)
    {
        const TT_OS2* os2 = static_cast<const TT_OS2*>(Ft().FT_Get_Sfnt_Table(m_face, FT_SFNT_OS2));
        double upem = m_face->units_per_EM ? m_face->units_per_EM : 2048;
        double winAscent
            = os2 && (os2->usWinAscent || os2->usWinDescent) ? os2->usWinAscent : m_face->ascender;
        double winDescent
            = os2 && (os2->usWinAscent || os2->usWinDescent) ? os2->usWinDescent : -m_face->descender;
        if (winAscent + winDescent <= 0) {
            winAscent = upem * 0.8;
            winDescent = upem * 0.2;
        }
        long em64 = EmOf(lf.lfHeight, (winAscent + winDescent) / upem);
        double em = em64 / 64.0;
        double scale = em / upem;

        double avgUnits = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : upem / 2;
        long x64 = em64;
        if (lf.lfWidth > 0)
            x64 = std::clamp<long>(std::lround(lf.lfWidth * upem / avgUnits * 64), 64, 1000 * 64);
        else if (m_file.dialog && lf.lfWeight < FW_SEMIBOLD)
            x64 = DialogWidth(em64, upem);
        m_squeezed = x64 != em64;
        Ft().FT_Set_Char_Size(m_face, x64, em64, 72, 72);
        if (m_file.synthItalic) {
            FT_Matrix shear {0x10000, 0x0366A, 0, 0x10000};
            Ft().FT_Set_Transform(m_face, &shear, nullptr);
        }

        TEXTMETRICA& tm = m_metrics;
        if (lf.lfHeight > 0) {
            tm.tmAscent = Round(winAscent * lf.lfHeight / (winAscent + winDescent));
            tm.tmDescent = lf.lfHeight - tm.tmAscent;
        } else {
            tm.tmAscent = Round(winAscent * scale);
            tm.tmDescent = Round(winDescent * scale);
        }
        tm.tmHeight = tm.tmAscent + tm.tmDescent;
        tm.tmInternalLeading = std::max(0, static_cast<int>(tm.tmHeight) - Round(em));
        double hheaLine = m_face->ascender - m_face->descender;
        double lineGap = m_face->height - hheaLine;
        tm.tmExternalLeading = std::max(0, Round((lineGap - ((winAscent + winDescent) - hheaLine)) * scale));
        tm.tmWeight = m_file.synthBold ? FW_BOLD : (lf.lfWeight ? lf.lfWeight : FW_NORMAL);
        tm.tmDigitizedAspectX = 96;
        tm.tmDigitizedAspectY = 96;
        tm.tmFirstChar = 0x20;
        tm.tmLastChar = 0xFF;
        tm.tmDefaultChar = 0x1F;
        tm.tmBreakChar = 0x20;
        tm.tmCharSet = ANSI_CHARSET;
        BYTE family = m_file.generic == Generic::Mono ? FF_MODERN
            : m_file.generic == Generic::Serif        ? FF_ROMAN
                                                      : FF_SWISS;
        tm.tmPitchAndFamily
            = family | TMPF_VECTOR | TMPF_TRUETYPE | (FT_IS_FIXED_WIDTH(m_face) ? 0 : TMPF_FIXED_PITCH);

        int thickness = std::max(1, Round(m_face->underline_thickness * scale));
        int below = std::max(1, Round(-m_face->underline_position * scale - thickness / 2.0));
        if (below + thickness > tm.tmDescent)
            below = std::max(0, static_cast<int>(tm.tmDescent) - thickness);
        m_underlineOffset = below;
        m_underlineThickness = thickness;
        if (os2 && os2->yStrikeoutSize > 0) {
            m_strikeThickness = std::max(1, Round(os2->yStrikeoutSize * scale));
            m_strikeOffset = std::max(1, Round(os2->yStrikeoutPosition * scale + m_strikeThickness / 2.0));
        } else {
            m_strikeThickness = thickness;
            m_strikeOffset = std::max(1, static_cast<int>(tm.tmAscent) / 3);
        }

        // The widest of the characters of Windows-1252, the code page the metrics describe.
        int widest = 0;
        for (int c = 0x20; c <= 0xFF; ++c)
            widest = std::max(
                widest, GlyphOfUnlocked(kodrin::UnicodeOf1252(static_cast<unsigned char>(c))).advance);
        tm.tmMaxCharWidth = widest;
        // The average of the letters, as dialog units measure it, so that a dialog laid out from
        // tmAveCharWidth fits its text.
        int letters = 0;
        for (int c = 'A'; c <= 'Z'; ++c)
            letters += GlyphOfUnlocked(static_cast<char32_t>(c)).advance
                + GlyphOfUnlocked(static_cast<char32_t>(c + 'a' - 'A')).advance;
        tm.tmAveCharWidth = std::max(1, Round(letters / 52.0));
    }

    // The horizontal size that gives the letters the dialog face's average width.
    long DialogWidth(long em64, double upem)
    {
        double letters = 0;
        for (int c = 'A'; c <= 'Z'; ++c) {
            for (int letter : {c, c + 'a' - 'A'}) {
                FT_UInt index = Ft().FT_Get_Char_Index(m_face, static_cast<FT_ULong>(letter));
                if (Ft().FT_Load_Glyph(m_face, index, FT_LOAD_NO_SCALE) == 0)
                    letters += static_cast<double>(m_face->glyph->advance.x);
            }
        }
        if (letters <= 0)
            return em64;
        double natural = letters / 52.0 / upem;
        return std::clamp<long>(std::lround(em64 * kDialogLetterWidth / natural), 64, 1000 * 64);
    }

    // Glyphs stay where they were made: callers keep references to them.
    const Glyph& GlyphOfUnlocked(char32_t c)
    {
        if (c < m_glyphs.size()) {
            if (!m_glyphs[c])
                m_glyphs[c] = Render(c);
            return *m_glyphs[c];
        }
        auto found = m_otherGlyphs.find(c);
        if (found == m_otherGlyphs.end())
            found = m_otherGlyphs.emplace(c, Render(c)).first;
        return found->second;
    }

    Glyph Render(char32_t c)
    {
        Glyph glyph;
        FT_UInt index = Ft().FT_Get_Char_Index(m_face, static_cast<FT_ULong>(c));
        FT_Int32 flags = m_mono ? (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) : FT_LOAD_TARGET_NORMAL;
        // The fonts' own hints assume as many pixels per em across as down: a face drawn narrower
        // or wider in black and white loses thin strokes such as "(" and "-" to them, so it is
        // hinted down only.
        if (m_squeezed && m_mono)
            flags = FT_LOAD_TARGET_LIGHT | FT_LOAD_MONOCHROME;
        if (Ft().FT_Load_Glyph(m_face, index, flags) != 0)
            return glyph;
        FT_GlyphSlot slot = m_face->glyph;
        if (m_file.synthBold)
            Ft().FT_GlyphSlot_Embolden(slot);
        glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        if (Ft().FT_Render_Glyph(slot, m_mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
            return glyph;
        const FT_Bitmap& bm = slot->bitmap;
        glyph.width = static_cast<int>(bm.width);
        glyph.height = static_cast<int>(bm.rows);
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.height);
        for (int y = 0; y < glyph.height; ++y) {
            const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
            for (int x = 0; x < glyph.width; ++x) {
                unsigned v;
                if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                    v = (row[x >> 3] >> (7 - (x & 7)) & 1) ? 255 : 0;
                else
                    v = bm.num_grays > 1 ? row[x] * 255u / (bm.num_grays - 1) : row[x];
                glyph.coverage[static_cast<size_t>(y) * glyph.width + x] = static_cast<uint8_t>(v);
            }
        }
        return glyph;
    }

    FT_Face m_face;
    FaceFile m_file;
    bool m_mono;
    bool m_squeezed = false;
    std::array<std::optional<Glyph>, 256> m_glyphs; // U+0000 to U+00FF
    std::unordered_map<char32_t, Glyph> m_otherGlyphs;
};

// Stands in when no face at all can be opened: the text takes its room but shows nothing.
class EmptyFace : public FontFace {
public:
    explicit EmptyFace(const LOGFONTA& lf)
    {
        int height = lf.lfHeight > 0 ? static_cast<int>(lf.lfHeight)
                                     : static_cast<int>(EmOf(lf.lfHeight, 1.2) * 1.2 / 64);
        height = std::max(height, 1);
        m_metrics.tmHeight = height;
        m_metrics.tmAscent = height * 4 / 5;
        m_metrics.tmDescent = height - m_metrics.tmAscent;
        m_metrics.tmAveCharWidth = std::max(1, height / 2);
        m_metrics.tmMaxCharWidth = height;
        m_metrics.tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
        m_metrics.tmFirstChar = 0x20;
        m_metrics.tmLastChar = 0xFF;
        m_metrics.tmDefaultChar = 0x1F;
        m_metrics.tmBreakChar = 0x20;
        m_metrics.tmDigitizedAspectX = m_metrics.tmDigitizedAspectY = 96;
        m_glyph.advance = static_cast<int>(m_metrics.tmAveCharWidth);
    }
    const Glyph& GlyphOf(char32_t) override { return m_glyph; }

private:
    Glyph m_glyph;
};

} // namespace

std::shared_ptr<FontFace> RealizeFont(const LOGFONTA& lf)
{
    bool mono = lf.lfQuality != ANTIALIASED_QUALITY && lf.lfQuality != CLEARTYPE_QUALITY;
    FaceFile file;
    bool found;
    {
        std::lock_guard lock(FontMutex());
        found = FreeType() && Fontconfig() && MatchFace(lf, file) && Library();
    }
    if (!found)
        return std::make_shared<EmptyFace>(lf);
    using Key = std::tuple<std::string, int, LONG, LONG, bool, bool, bool, bool>;
    Key key {
        file.path, file.index, lf.lfHeight, lf.lfWidth, file.synthBold, file.synthItalic, mono, file.dialog};
    static auto* cache = new std::map<Key, std::weak_ptr<FontFace>>;
    std::unique_lock lock(FontMutex());
    if (auto it = cache->find(key); it != cache->end())
        if (auto face = it->second.lock())
            return face;
    FT_Face face = nullptr;
    if (Ft().FT_New_Face(Library(), file.path.c_str(), file.index, &face) != 0 || !FT_IS_SCALABLE(face)) {
        if (face)
            Ft().FT_Done_Face(face);
        return std::make_shared<EmptyFace>(lf);
    }
    std::shared_ptr<FontFace> realised = std::make_shared<FreeTypeFace>(face, file, lf, mono);
    (*cache)[key] = realised;
    // Dialogs make and delete the same fonts again and again: keep the last few faces alive.
    static auto* recent = new std::deque<std::shared_ptr<FontFace>>;
    recent->push_back(realised);
    if (recent->size() > 16)
        recent->pop_front();
    return realised;
}

FontFace& FontObject::Face()
{
    if (!m_face)
        m_face = RealizeFont(log);
    return *m_face;
}

TEXTMETRICA FontObject::Metrics()
{
    TEXTMETRICA tm = Face().metrics();
    tm.tmItalic = log.lfItalic ? 1 : 0;
    tm.tmUnderlined = log.lfUnderline ? 1 : 0;
    tm.tmStruckOut = log.lfStrikeOut ? 1 : 0;
    return tm;
}

HFONT NewFont(const LOGFONTA& lf)
{
    auto font = std::make_unique<FontObject>();
    font->log = lf;
    font->log.lfFaceName[LF_FACESIZE - 1] = '\0';
    return static_cast<HFONT>(Register(std::move(font)));
}

FontObject& FontOfDc(const DeviceContext& dc)
{
    if (FontObject* font = As<FontObject>(dc.state.font))
        return *font;
    return *As<FontObject>(StockObject(SYSTEM_FONT));
}

} // namespace kodrin::gdi

using namespace kodrin::gdi;

WINEXPORT HFONT WINAPI CreateFontIndirectA(const LOGFONTA* lplf)
{
    return lplf ? NewFont(*lplf) : nullptr;
}

WINEXPORT HFONT WINAPI CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
    DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision,
    DWORD iClipPrecision, DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName)
{
    LOGFONTA lf {};
    lf.lfHeight = cHeight;
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfWeight = cWeight;
    lf.lfItalic = static_cast<BYTE>(bItalic != 0);
    lf.lfUnderline = static_cast<BYTE>(bUnderline != 0);
    lf.lfStrikeOut = static_cast<BYTE>(bStrikeOut != 0);
    lf.lfCharSet = static_cast<BYTE>(iCharSet);
    lf.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
    lf.lfQuality = static_cast<BYTE>(iQuality);
    lf.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
    if (pszFaceName)
        strncpy(lf.lfFaceName, pszFaceName, LF_FACESIZE - 1);
    return NewFont(lf);
}
