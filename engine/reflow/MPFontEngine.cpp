/*
 * Measures fonts and characters with FreeType and gives the results as lengths in the engine's
 * unit. Init must succeed before SelectFontFile can make a face current; with no current face the
 * measuring calls answer 0, false or an error code. The character measurements load a glyph
 * unscaled into the face's glyph slot, read it at once and convert it with FromFontUnits, which
 * uses the pixel size stored by SetSize. That size belongs to the engine, not to a face.
 * GetCharBBox instead answers in fractions of the em, so the size does not affect it.
 */
#include "reflow/MPFontEngine.h"

#include "reflow/MPGSUBTable.h"
#include "reflow/TextServices.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>

namespace {

// At 72 dots per inch one point is exactly one pixel.
constexpr int32_t kDefaultResolution = 72;
// FreeType takes pixel sizes below 65536.
constexpr double kMaxPixelSize = 65535;

// The box GetCharBBox answers when it cannot measure: a full em cell.
constexpr __MP_BOX kDefaultCharBox = {0, -0.3, 1, 0.95};

}  // namespace

// FreeType is not started here, so SelectFontFile answers 0 until Init has run.
CMPFontEngine::CMPFontEngine(int32_t unit, int32_t resolution)
    : m_unit(unit), m_resolution(resolution > 0 ? resolution : kDefaultResolution) {}

CMPFontEngine::~CMPFontEngine() { Release(); }

int32_t CMPFontEngine::Init() {
    if (m_library) return 1;
    if (FT_Init_FreeType(&m_library) != 0) {
        // Keeps the null test reliable: Release and a later Init both judge by this pointer.
        m_library = nullptr;
        return 0;
    }
    return 1;
}

void CMPFontEngine::CloseFaces() {
    // Faces belong to the library, so Release closes them here before it frees the library.
    for (auto& [path, entry] : m_faces) {
        if (entry.face) FT_Done_Face(entry.face);
    }
    m_faces.clear();
    // m_current points into the map just cleared, so it must be dropped with the entries.
    m_current = nullptr;
    m_path.clear();
}

void CMPFontEngine::Release() {
    CloseFaces();
    if (m_library) FT_Done_FreeType(m_library);
    m_library = nullptr;
}

int32_t CMPFontEngine::SelectFont(const wchar_t*, int32_t, int32_t, double) { return 0; }

int32_t CMPFontEngine::SelectFontFile(const wchar_t* path, double size) {
    if (!path || !m_library) return 0;
    auto found = m_faces.find(path);
    // An entry is added only after its face has opened, so a path that failed is tried again on
    // the next call.
    if (found == m_faces.end()) {
        char* narrow = VeskWideToMultiByte(path, kVeskCodePageLocale);
        if (!narrow) return 0;
        FT_Face face = nullptr;
        FT_Error error = FT_New_Face(m_library, narrow, 0, &face);
        delete[] narrow;
        if (error) return 0;
        found = m_faces.emplace(path, Face()).first;
        found->second.face = face;
    }
    // Nodes of a std::map do not move, so this pointer stays valid while more faces are added and
    // dies only when CloseFaces clears the map.
    m_current = &found->second;
    m_path = path;
    return SetSize(size);
}

int32_t CMPFontEngine::SelectFontObject(void*, double) { return 0; }

int32_t CMPFontEngine::SelectFontName(const wchar_t*) { return 0; }

int32_t CMPFontEngine::SetFontObject(void*) { return 0; }

// Reports success without using the hint, as Query9 and Query10 do with their values.
int32_t CMPFontEngine::SetScriptHint(int32_t) { return 1; }

// Converts to pixels through inches: 12 points at 96 dots per inch are 12 * 96 / 72 = 16 pixels,
// and 2.54 centimetres are 96.
int32_t CMPFontEngine::SetSize(double size) {
    if (!m_current) return 0;
    double pixels = m_pixelSize;
    switch (m_unit) {
    case kVeskUnitPixel: pixels = size; break;
    case kVeskUnitPoint: pixels = size * m_resolution / 72.0; break;
    case kVeskUnitCentimetre: pixels = size * m_resolution / 2.54; break;
    case kVeskUnitMillimetre: pixels = size * m_resolution / 25.4; break;
    case kVeskUnitInch: pixels = size * m_resolution; break;
    default: break;
    }
    // Written as a negated range so that NaN, which fails both comparisons, is refused along with
    // negative and oversized values. The stored size is then left unchanged.
    if (!(pixels >= 0 && pixels <= kMaxPixelSize)) return 0;
    m_pixelSize = pixels;
    // The width 0 means the same as the height. The truncation does not reach the measurements,
    // which use the unscaled outline and the fractional m_pixelSize.
    return FT_Set_Pixel_Sizes(m_current->face, 0, static_cast<FT_UInt>(pixels)) == 0 ? 1 : 0;
}

int32_t CMPFontEngine::Query9(int32_t) { return 1; }

int32_t CMPFontEngine::Query10(int32_t) { return 1; }

// With 2048 units per em and a size of 16 pixels, 1024 units become 8 pixels, which PixelsToUnit
// then converts. The zero test guards the division.
double CMPFontEngine::FromFontUnits(double value) const {
    if (!m_current || m_current->face->units_per_EM == 0) return 0;
    return PixelsToUnit(m_unit, m_resolution, value * m_pixelSize / m_current->face->units_per_EM);
}

// On success the glyph sits in the face's slot, which the next load overwrites, so callers read it
// straight away. Index 0 is FreeType's answer for a character the face does not map, and it counts
// as a failure.
bool CMPFontEngine::LoadCharGlyph(wchar_t ch) {
    if (!m_current) return false;
    FT_UInt glyph = FT_Get_Char_Index(m_current->face, static_cast<FT_ULong>(ch));
    return glyph != 0 && FT_Load_Glyph(m_current->face, glyph, FT_LOAD_NO_SCALE) == 0;
}

double CMPFontEngine::GetCharAscent(wchar_t ch) {
    if (!LoadCharGlyph(ch)) return 0;
    return FromFontUnits(m_current->face->glyph->metrics.horiBearingY);
}

// The part of the glyph below the baseline, as a positive length: a height of 1000 units with a
// top bearing of 800 gives 200. GetDescent has the other sign, since FreeType's descender is
// normally negative.
double CMPFontEngine::GetCharDescent(wchar_t ch) {
    if (!LoadCharGlyph(ch)) return 0;
    const FT_Glyph_Metrics& metrics = m_current->face->glyph->metrics;
    return FromFontUnits(static_cast<double>(metrics.height) - metrics.horiBearingY);
}

double CMPFontEngine::GetAscent() { return m_current ? FromFontUnits(m_current->face->ascender) : 0; }

double CMPFontEngine::GetDescent() {
    return m_current ? FromFontUnits(m_current->face->descender) : 0;
}

double CMPFontEngine::GetLineHeight() { return m_current ? FromFontUnits(m_current->face->height) : 0; }

double CMPFontEngine::GetMaxAdvance() {
    return m_current ? FromFontUnits(m_current->face->max_advance_width) : 0;
}

double CMPFontEngine::GetCharAdvance(wchar_t ch) {
    if (!LoadCharGlyph(ch)) return 0;
    return FromFontUnits(m_current->face->glyph->metrics.horiAdvance);
}

bool CMPFontEngine::HasKerning() { return m_current && FT_HAS_KERNING(m_current->face); }

// Answers 0 and leaves both outputs untouched when either character is unmapped or FreeType fails.
// A pair without kerning is still a success, with zero offsets. Either output may be null.
int32_t CMPFontEngine::GetKerning(wchar_t left, wchar_t right, double* x, double* y) {
    if (!m_current) return 0;
    FT_Face face = m_current->face;
    FT_UInt leftGlyph = FT_Get_Char_Index(face, static_cast<FT_ULong>(left));
    FT_UInt rightGlyph = FT_Get_Char_Index(face, static_cast<FT_ULong>(right));
    FT_Vector kerning;
    if (!leftGlyph || !rightGlyph ||
        FT_Get_Kerning(face, leftGlyph, rightGlyph, FT_KERNING_UNSCALED, &kerning) != 0) {
        return 0;
    }
    if (x) *x = FromFontUnits(kerning.x);
    if (y) *y = FromFontUnits(kerning.y);
    return 1;
}

bool CMPFontEngine::HasVerticalMetrics() { return m_current && FT_HAS_VERTICAL(m_current->face); }

// Unlike the selection calls, this and GetGlyphMetrics answer 0 for success and a FreeType error
// code otherwise.
int32_t CMPFontEngine::GetCharMetrics(wchar_t ch, GlyphMetrics* metrics) {
    if (!m_current) return FT_Err_Invalid_Face_Handle;
    FT_UInt glyph = FT_Get_Char_Index(m_current->face, static_cast<FT_ULong>(ch));
    if (!glyph) return FT_Err_Invalid_Character_Code;
    return GetGlyphMetrics(glyph, metrics);
}

int32_t CMPFontEngine::GetGlyphMetrics(uint32_t glyph, GlyphMetrics* metrics) {
    if (!m_current) return FT_Err_Invalid_Face_Handle;
    FT_Error error = FT_Load_Glyph(m_current->face, glyph, FT_LOAD_NO_SCALE);
    if (error) return error;
    // With a null output the call only tests whether the glyph can be loaded.
    if (!metrics) return 0;
    const FT_Glyph_Metrics& m = m_current->face->glyph->metrics;
    metrics->width = FromFontUnits(m.width);
    metrics->height = FromFontUnits(m.height);
    metrics->horiBearingX = FromFontUnits(m.horiBearingX);
    metrics->horiBearingY = FromFontUnits(m.horiBearingY);
    metrics->horiAdvance = FromFontUnits(m.horiAdvance);
    metrics->vertBearingX = FromFontUnits(m.vertBearingX);
    metrics->vertBearingY = FromFontUnits(m.vertBearingY);
    metrics->vertAdvance = FromFontUnits(m.vertAdvance);
    return 0;
}

uint32_t CMPFontEngine::GetVerticalGlyph(wchar_t ch, uint8_t* substituted) {
    if (substituted) *substituted = 0;
    if (!m_current) return 0;
    FT_UInt glyph = FT_Get_Char_Index(m_current->face, static_cast<FT_ULong>(ch));
    if (!m_current->verticalForms) {
        auto table = std::make_unique<CMPGSUBTable>();
        // The feature is read only if the table loads, but the object is stored either way, so a
        // face without usable vertical forms is not read again on each query.
        if (table->Load(m_current->face) == 0) table->ReadFeature("kana", "JAN", "vert");
        m_current->verticalForms = std::move(table);
    }
    return m_current->verticalForms->SubstituteGlyph(glyph, substituted);
}

int32_t CMPFontEngine::GetCharBBox(__MP_BOX* box, wchar_t ch) {
    // Set before any test, so each failing path leaves the caller a usable cell along with the
    // answer 0.
    if (box) *box = kDefaultCharBox;
    if (!m_current) return 0;
    FT_Face face = m_current->face;
    FT_UInt glyph = FT_Get_Char_Index(face, static_cast<FT_ULong>(ch));
    // Only outlines can be measured below; a bitmap glyph keeps the default box.
    if (!glyph || face->units_per_EM == 0 ||
        FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return 0;
    }
    FT_BBox cbox;
    // The control box encloses the curves' control points too, so it can be somewhat larger than
    // the visible shape.
    FT_Outline_Get_CBox(&face->glyph->outline, &cbox);
    if (box) {
        // Dividing as double keeps the fraction: an xMin of 100 in an em of 1000 gives 0.1.
        double em = face->units_per_EM;
        *box = {cbox.xMin / em, cbox.yMin / em, cbox.xMax / em, cbox.yMax / em};
    }
    return 1;
}

int64_t CMPFontEngine::GetFontHandle() { return 0; }
