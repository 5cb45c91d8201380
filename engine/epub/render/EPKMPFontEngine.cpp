#include "epub/render/EPKMPFontEngine.h"

#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_BITMAP_H
#include FT_GLYPH_H
#include FT_LCD_FILTER_H
#include FT_OUTLINE_H

#include "epub/book/EKLayoutParam.h"
#include "epub/book/EpubKit.h"
#include "foundation/CodePage.h"
#include "foundation/UnicodeString.h"
#include "render/FontManager.h"

namespace {

constexpr double kSizeTolerance = 1e-4;
// Width tables not selected within this many selections are replaced first.
constexpr uint32_t kStaleAge = 18;
constexpr uint32_t kFallbackFrom = 32;  // control characters are never looked up elsewhere

const wchar_t* Text(const CUnicodeString& s) { return s.GetBuffer(); }

FT_Face OpenFaceFile(FT_Library library, const wchar_t* path)
{
    if (!library || !path || !*path)
        return nullptr;
    char* narrow = WideToMultiByte(path, 0);
    if (!narrow)
        return nullptr;
    FT_Face face = nullptr;
    FT_Error error = FT_New_Face(library, narrow, 0, &face);
    delete[] narrow;
    if (error)
        return nullptr;
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE)) {
        FT_Done_Face(face);
        return nullptr;
    }
    return face;
}

}  // namespace

struct CEPKMPFontEngine::FreeTypeState {
    FT_Library library = nullptr;
    FT_Bitmap conversion;  // reused by every bitmap conversion
    int32_t antialias = 0;
    int32_t subpixel = 0;
};

std::atomic<int64_t> CEPKMPFontEngine::s_namedFontCounter{0};

CEPKMPFontEngine::CEPKMPFontEngine() = default;

CEPKMPFontEngine::~CEPKMPFontEngine()
{
    // A book releases the engine before deleting it; an engine dropped
    // without that still closes its faces rather than leak them.
    Release();
}

int32_t CEPKMPFontEngine::Init()
{
    if (m_state)
        return 0;
    m_state = std::make_unique<FreeTypeState>();
    FT_Bitmap_Init(&m_state->conversion);
    if (FT_Init_FreeType(&m_state->library)) {
        m_state->library = nullptr;
        return kFontEngineNoFreeType;
    }
    m_lcdFilter = FT_Library_SetLcdFilter(m_state->library, FT_LCD_FILTER_LIGHT) == 0;
    return 0;
}

void CEPKMPFontEngine::Release()
{
    if (!m_state)
        return;
    for (auto& [name, face] : m_faces)
        FT_Done_Face(face);
    m_faces.clear();
    m_fontSelected = false;
    if (m_state->library) {
        FT_Bitmap_Done(m_state->library, &m_state->conversion);
        FT_Done_FreeType(m_state->library);
    }
    m_state.reset();
}

const wchar_t* CEPKMPFontEngine::GetDefaultFontName(int32_t charset)
{
    CFontManager* manager = EpubKitGetFontManager();
    return manager ? manager->GetDefaultFontName(uint32_t(charset)) : nullptr;
}

FT_Face CEPKMPFontEngine::OpenFamilyFace(const wchar_t* name, bool bold, bool italic) const
{
    CFontManager* manager = EpubKitGetFontManager();
    if (!manager || !m_state || !m_state->library)
        return nullptr;
    const int32_t flags = (bold ? kFontStyleBold : 0) | (italic ? kFontStyleItalic : 0);
    CUnicodeString path;
    int32_t style = flags;
    if (manager->GetFontPathWithStyle(name, style, path, nullptr) && !path.IsEmpty())
        return OpenFaceFile(m_state->library, Text(path));
    CUnicodeString alias;
    if (manager->ResolveFontName(name, alias) && !alias.IsEmpty()) {
        style = flags;
        if (!manager->GetFontPathWithStyle(Text(alias), style, path, nullptr) || path.IsEmpty())
            return nullptr;
        return OpenFaceFile(m_state->library, Text(path));
    }
    return OpenFaceFile(m_state->library, manager->GetDefaultFontPath(manager->GetFontCharset(name)));
}

FT_Face CEPKMPFontEngine::CurrentFace() const
{
    if (!m_fontSelected)
        return nullptr;
    auto found = m_faces.find(m_familyKey);
    return found == m_faces.end() ? nullptr : found->second;
}

uint32_t CEPKMPFontEngine::GetPixelSize() const
{
    FT_Face face = CurrentFace();
    return face && face->size ? face->size->metrics.y_ppem : 0;
}

bool CEPKMPFontEngine::RestoreCached(const std::wstring& name, int32_t style, int32_t weight)
{
    auto cached = m_descriptions.find(name);
    if (cached == m_descriptions.end() || m_faces.find(name) == m_faces.end())
        return false;
    m_familyKey = name;
    m_style = style;
    m_weight = weight;
    m_description = cached->second;
    m_fontSelected = true;
    UpdateFontMetrics();
    return true;
}

void CEPKMPFontEngine::StoreSelection(const std::wstring& name, FT_Face face, int32_t style,
                                      int32_t weight)
{
    auto old = m_faces.find(name);
    if (old != m_faces.end() && old->second != face)
        FT_Done_Face(old->second);
    m_faces[name] = face;
    m_description.familyName = name;
    m_descriptions[name] = m_description;
    m_familyKey = name;
    m_style = style;
    m_weight = weight;
    m_fontSelected = true;
    UpdateFontMetrics();
}

int32_t CEPKMPFontEngine::SelectFont(const wchar_t* name, int32_t style, int32_t weight, double size)
{
    if (!name || !*name || !EpubKitGetFontManager())
        return 0;
    const std::wstring key(name);
    if (m_fontSelected && m_familyKey == key && style == m_style && weight == m_weight)
        return SetSize(size);
    if (!RestoreCached(key, style, weight)) {
        m_fontSelected = false;
        const bool bold = weight == 2;
        const bool italic = style == 2;
        EKFontDescription description;
        description.fontId = kNamedFontIdTag | ++s_namedFontCounter;
        description.weight = bold && !italic ? 700 : 400;
        FT_Face face = OpenFamilyFace(name, bold, italic);
        if (!face)
            return 0;
        m_description = description;
        StoreSelection(key, face, style, weight);
    }
    // The face and the width table follow the requested size after every
    // switch, even when the size itself is unchanged.
    if (size <= 0)
        return 0;
    m_size = size < 1 ? 1 : std::trunc(size);
    return ApplySize();
}

int32_t CEPKMPFontEngine::SelectFontFile(const wchar_t*, double) { return 0; }

int32_t CEPKMPFontEngine::SelectFontObject(void* font, double size)
{
    if (!SetFontObject(font))
        return 0;
    return SetSize(size);
}

int32_t CEPKMPFontEngine::SelectFontName(const wchar_t* name)
{
    return SelectFont(name, m_style, m_weight, m_size);
}

int32_t CEPKMPFontEngine::SelectFontRecord(const EKFontRecord* record)
{
    if (!record || !EpubKitGetFontManager())
        return 0;
    const std::wstring key(record->familyName.IsEmpty() ? L"" : Text(record->familyName));
    if (m_fontSelected && m_familyKey == key && m_style == record->style && m_weight == record->weight)
        return 1;
    const int32_t styleClass = record->style > 1 ? 2 : 1;
    const int32_t weightClass = record->weight > 400 ? 2 : 1;
    if (RestoreCached(key, styleClass, weightClass))
        return 1;
    m_fontSelected = false;
    EKFontDescription description;
    description.fontId = record->id;
    description.weight = weightClass == 2 && styleClass == 1 ? 700 : 400;
    FT_Face face = nullptr;
    if (record->embedded) {
        const EKResourceData* data = record->embeddedData.get();
        if (!m_state || !m_state->library || !data || !data->bytes || data->byteCount <= 0)
            return 0;
        if (FT_New_Memory_Face(m_state->library, data->bytes.get(), FT_Long(data->byteCount), 0, &face))
            return 0;
        if (FT_Select_Charmap(face, FT_ENCODING_UNICODE)) {
            FT_Done_Face(face);
            return 0;
        }
    } else {
        if (key.empty())
            return 0;
        face = OpenFamilyFace(key.c_str(), weightClass == 2, styleClass == 2);
        if (!face)
            return 0;
    }
    m_description = description;
    StoreSelection(key, face, styleClass, weightClass);
    return 1;
}

int32_t CEPKMPFontEngine::SetFontObject(void* font)
{
    const auto* record = static_cast<const EKFontRecord*>(font);
    if (!record)
        return 0;
    if (!SelectFontRecord(record)) {
        m_fontSelected = false;
        return 0;
    }
    UpdateFontMetrics();
    // A record switch keeps the requested size on the new face.
    if (m_size >= 1)
        ApplySize();
    return 1;
}

int32_t CEPKMPFontEngine::SetScriptHint(int32_t) { return 1; }
int32_t CEPKMPFontEngine::Query9(int32_t) { return 0; }
int32_t CEPKMPFontEngine::Query10(int32_t) { return 1; }

int32_t CEPKMPFontEngine::SetSize(double size)
{
    if (size <= 0 || !m_fontSelected)
        return 0;
    if (std::fabs(size - m_size) < kSizeTolerance)
        return 1;
    m_size = size < 1 ? 1 : std::trunc(size);
    return ApplySize();
}

int32_t CEPKMPFontEngine::ApplySize()
{
    FT_Face face = CurrentFace();
    if (!face)
        return 0;
    ++m_pixelSizeRequests;
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(m_size * m_resolution / 72)))
        return 0;
    SelectWidthTable(m_description.fontId, m_size);
    UpdateFontMetrics();
    return 1;
}

double CEPKMPFontEngine::FromFontUnits(double value) const
{
    FT_Face face = CurrentFace();
    if (!face || face->units_per_EM == 0)
        return 0;
    return value * m_size / face->units_per_EM;
}

void CEPKMPFontEngine::UpdateFontMetrics()
{
    FT_Face face = CurrentFace();
    if (!face || face->units_per_EM == 0) {
        m_ascender = m_lineHeight = m_maxAdvance = m_size;
        m_descender = 0;
        return;
    }
    m_ascender = FromFontUnits(face->ascender);
    m_descender = FromFontUnits(face->descender);
    m_lineHeight = FromFontUnits(face->height);
    m_maxAdvance = FromFontUnits(face->max_advance_width);
}

void CEPKMPFontEngine::SelectWidthTable(int64_t id, double size)
{
    if (size < 1e-6)
        return;
    const uint32_t n = ++m_useCounter;
    auto matches = [&](const EKWidthTable& table) {
        return table.fontId == id && std::fabs(table.size - size) < kSizeTolerance;
    };
    if (matches(m_widthTables[m_currentTable])) {
        m_widthTables[m_currentTable].stamp = n;
        return;
    }
    int stale = -1;
    int light = 0;
    for (int i = 0; i < kWidthTableCount; ++i) {
        EKWidthTable& table = m_widthTables[i];
        if (i != m_currentTable && matches(table)) {
            table.stamp = n;
            m_currentTable = i;
            return;
        }
        const bool isStale = uint32_t(n - table.stamp) > kStaleAge;
        if (isStale) {
            if (stale < 0 || table.stamp < m_widthTables[stale].stamp)
                stale = i;
        } else if (stale < 0 && table.hits < m_widthTables[light].hits) {
            light = i;
        }
    }
    const int victim = stale >= 0 ? stale : light;
    EKWidthTable& table = m_widthTables[victim];
    table.widths.clear();
    table.fontId = id;
    table.size = size;
    table.stamp = n;
    table.hits = 0;
    m_currentTable = victim;
}

uint32_t CEPKMPFontEngine::GetGlyphIndex(int32_t ch)
{
    FT_Face face = CurrentFace();
    if (!face)
        return 0;
    FT_UInt glyph = FT_Get_Char_Index(face, FT_ULong(uint32_t(ch)));
    if (glyph == 0 && ch >= int32_t(kFallbackFrom)) {
        const wchar_t* fallback = GetDefaultFontName(m_lastChar > 127 ? kFontCharsetGB : kFontCharsetANSI);
        if (fallback && SelectFontName(fallback)) {
            face = CurrentFace();
            glyph = face ? FT_Get_Char_Index(face, FT_ULong(uint32_t(ch))) : 0;
        }
    }
    return glyph;
}

int32_t CEPKMPFontEngine::MeasureChar(int32_t ch, int kind, double* value)
{
    if (!m_fontSelected)
        return kFontEngineNoFont;
    m_lastChar = ch;
    const uint32_t glyph = GetGlyphIndex(ch);
    FT_Face face = CurrentFace();
    if (!face)
        return kFontEngineNoFont;
    double units = 0;
    if (kind == 3) {
        FT_Fixed advance = 0;
        if (FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance))
            return kFontEngineAdvanceUnread;
        units = double(advance);
    } else if (kind == 0 || kind == 1) {
        if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE))
            return kind == 0 ? kFontEngineAscentUnread : kFontEngineDescentUnread;
        const FT_Glyph_Metrics& m = face->glyph->metrics;
        units = kind == 0 ? double(m.horiBearingY) : double(m.height - m.horiBearingY);
    } else {
        return kFontEngineUnknownMeasure;
    }
    *value = FromFontUnits(units);
    return 0;
}

double CEPKMPFontEngine::GetCharAscent(wchar_t ch)
{
    double value = 0;
    return MeasureChar(int32_t(ch), 0, &value) ? m_size : value;
}

double CEPKMPFontEngine::GetCharDescent(wchar_t ch)
{
    double value = 0;
    return MeasureChar(int32_t(ch), 1, &value) ? m_size : value;
}

double CEPKMPFontEngine::GetCharAdvance(wchar_t ch)
{
    const auto& widths = m_widthTables[m_currentTable].widths;
    auto cached = widths.find(int32_t(ch));
    double measured = cached == widths.end() ? 0 : cached->second;
    if (measured < 1e-6 && MeasureChar(int32_t(ch), 3, &measured))
        measured = m_size;  // a failed measurement is cached as the size
    // The measurement may have switched to the fallback font and so to
    // another table: the width goes into the one current now.
    EKWidthTable& table = m_widthTables[m_currentTable];
    table.widths[int32_t(ch)] = measured;
    ++table.hits;
    return measured;
}

bool CEPKMPFontEngine::HasKerning()
{
    FT_Face face = CurrentFace();
    return face && FT_HAS_KERNING(face);
}

bool CEPKMPFontEngine::HasVerticalMetrics()
{
    FT_Face face = CurrentFace();
    return face && FT_HAS_VERTICAL(face);
}

int32_t CEPKMPFontEngine::GetKerning(wchar_t left, wchar_t right, double* x, double* y)
{
    if (!m_fontSelected)
        return 0;
    m_lastChar = int32_t(left);
    const uint32_t g1 = GetGlyphIndex(int32_t(left));
    FT_Face face = CurrentFace();
    if (!face)
        return 0;
    const uint32_t g2 = FT_Get_Char_Index(face, FT_ULong(uint32_t(right)));
    if (g1 == 0 || g2 == 0)
        return 0;
    FT_Vector kerning{0, 0};
    if (FT_Get_Kerning(face, g1, g2, FT_KERNING_UNSCALED, &kerning))
        return 0;
    if (x)
        *x = FromFontUnits(double(kerning.x));
    if (y)
        *y = 0;
    return 1;
}

int32_t CEPKMPFontEngine::GetCharMetrics(wchar_t ch, GlyphMetrics* metrics)
{
    if (!m_fontSelected)
        return kFontEngineNoFont;
    m_lastChar = int32_t(ch);
    return GetGlyphMetrics(GetGlyphIndex(int32_t(ch)), metrics);
}

int32_t CEPKMPFontEngine::GetGlyphMetrics(uint32_t glyph, GlyphMetrics* metrics)
{
    FT_Face face = CurrentFace();
    if (!face)
        return kFontEngineNoFont;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE))
        return kFontEngineMetricsUnread;
    if (!metrics)
        return 0;
    const FT_Glyph_Metrics& m = face->glyph->metrics;
    metrics->width = FromFontUnits(double(m.width));
    metrics->height = FromFontUnits(double(m.height));
    metrics->horiBearingX = FromFontUnits(double(m.horiBearingX));
    metrics->horiBearingY = FromFontUnits(double(m.horiBearingY));
    metrics->horiAdvance = FromFontUnits(double(m.horiAdvance));
    metrics->vertBearingX = FromFontUnits(double(m.vertBearingX));
    metrics->vertBearingY = FromFontUnits(double(m.vertBearingY));
    metrics->vertAdvance = FromFontUnits(double(m.vertAdvance));
    return 0;
}

uint32_t CEPKMPFontEngine::GetVerticalGlyph(wchar_t, uint8_t*) { return 0; }

int32_t CEPKMPFontEngine::GetCharBBox(__MP_BOX* box, wchar_t ch)
{
    FT_Face face = CurrentFace();
    if (!face || !box)
        return 0;
    *box = {0, -0.3, 1, 0.95};
    const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(uint32_t(ch)));
    if (index == 0 || face->units_per_EM == 0)
        return 0;
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP))
        return 0;
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &glyph))
        return 0;
    if (glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        FT_Done_Glyph(glyph);
        return 0;
    }
    FT_BBox cbox;
    FT_Outline_Get_CBox(&reinterpret_cast<FT_OutlineGlyph>(glyph)->outline, &cbox);
    const double em = face->units_per_EM;
    *box = {cbox.xMin / em, cbox.yMin / em, cbox.xMax / em, cbox.yMax / em};
    FT_Done_Glyph(glyph);
    return 1;
}

int32_t CEPKMPFontEngine::RenderGlyph(int32_t ch, int32_t antialias, int32_t, int32_t subpixel,
                                      EKGlyphBitmap* out, int32_t* left, int32_t* top)
{
    if (!m_fontSelected || !m_state || !m_state->library || !out)
        return kFontEngineNoFont;
    m_lastChar = ch;
    const uint32_t index = GetGlyphIndex(ch);
    FT_Face face = CurrentFace();
    if (!face)
        return kFontEngineNoFont;
    m_state->antialias = antialias;
    m_state->subpixel = subpixel;

    FT_Int32 flags = FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH;
    if (antialias) {
        flags |= FT_LOAD_NO_HINTING;
        if (m_lcdFilter && (subpixel == 1 || subpixel == 2))
            flags |= FT_LOAD_TARGET_LCD;
        else if (m_lcdFilter && (subpixel == 3 || subpixel == 4))
            flags |= FT_LOAD_TARGET_LCD_V;
    } else {
        flags |= FT_LOAD_FORCE_AUTOHINT | FT_LOAD_TARGET_MONO;
    }
    if (FT_Load_Glyph(face, index, flags))
        return kFontEngineGlyphUnloaded;

    FT_GlyphSlot slot = face->glyph;
    if (m_description.weight != 400 && slot->format == FT_GLYPH_FORMAT_OUTLINE && face->size) {
        // E: the em in 1/64 pixel; weight 700 widens by three times E / 72.
        const FT_Long em = FT_MulFix(face->units_per_EM, face->size->metrics.y_scale);
        const FT_Pos strength = FT_Pos((em / 72) * (m_description.weight - 400) / 100);
        FT_Outline_Embolden(&slot->outline, strength);
    }

    FT_Glyph outline = nullptr;
    if (FT_Get_Glyph(slot, &outline))
        return kFontEngineConvertFailed;

    FT_Glyph bitmapGlyph = nullptr;
    FT_Glyph source = outline;
    if (outline->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Render_Mode mode = FT_RENDER_MODE_MONO;
        if (antialias)
            mode = subpixel == 0 ? FT_RENDER_MODE_NORMAL
                                 : subpixel <= 2 ? FT_RENDER_MODE_LCD : FT_RENDER_MODE_LCD_V;
        FT_Glyph converted = outline;
        if (FT_Glyph_To_Bitmap(&converted, mode, nullptr, 0)) {
            FT_Done_Glyph(outline);
            return kFontEngineConvertFailed;
        }
        bitmapGlyph = converted;
        source = converted;
    }
    if (source->format != FT_GLYPH_FORMAT_BITMAP) {
        if (bitmapGlyph)
            FT_Done_Glyph(bitmapGlyph);
        FT_Done_Glyph(outline);
        return kFontEngineConvertFailed;
    }
    auto* bitmap = reinterpret_cast<FT_BitmapGlyph>(source);
    const FT_Bitmap& pixels = bitmap->bitmap;
    int32_t format = kGlyphBitmapGray;
    int32_t pitch = pixels.pitch;
    const uint8_t* buffer = pixels.buffer;
    switch (pixels.pixel_mode) {
    case FT_PIXEL_MODE_GRAY:
        break;
    case FT_PIXEL_MODE_MONO:
    case FT_PIXEL_MODE_GRAY2:
    case FT_PIXEL_MODE_GRAY4:
        if (FT_Bitmap_Convert(m_state->library, &pixels, &m_state->conversion, 1)) {
            format = -1;
            break;
        }
        // The converted coverage is 0 or the level count less one; spread
        // it over the full byte as the gray mode gives it.
        if (m_state->conversion.num_grays > 1 && m_state->conversion.num_grays < 256) {
            const int levels = m_state->conversion.num_grays - 1;
            for (unsigned row = 0; row < m_state->conversion.rows; ++row) {
                uint8_t* line = m_state->conversion.buffer + size_t(row) * size_t(m_state->conversion.pitch);
                for (unsigned x = 0; x < m_state->conversion.width; ++x)
                    line[x] = uint8_t(line[x] * 255 / levels);
            }
            m_state->conversion.num_grays = 256;
        }
        pitch = m_state->conversion.pitch;
        buffer = m_state->conversion.buffer;
        break;
    case FT_PIXEL_MODE_LCD:
    case FT_PIXEL_MODE_LCD_V:
        format = subpixel;
        break;
    default:
        format = -1;
        break;
    }
    if (format < 0) {
        if (bitmapGlyph)
            FT_Done_Glyph(bitmapGlyph);
        FT_Done_Glyph(outline);
        return kFontEngineConvertFailed;
    }
    out->format = format;
    out->width = int32_t(pixels.width);
    out->rows = int32_t(pixels.rows);
    out->pitch = pitch;
    out->buffer = buffer;
    out->outlineGlyph = outline;
    out->bitmapGlyph = bitmapGlyph;
    if (left)
        *left = bitmap->left;
    if (top)
        *top = bitmap->top;
    return 0;
}

void CEPKMPFontEngine::ReleaseGlyphBitmap(EKGlyphBitmap* bitmap)
{
    if (!bitmap)
        return;
    if (bitmap->outlineGlyph)
        FT_Done_Glyph(bitmap->outlineGlyph);
    if (bitmap->bitmapGlyph)
        FT_Done_Glyph(bitmap->bitmapGlyph);
    bitmap->outlineGlyph = nullptr;
    bitmap->bitmapGlyph = nullptr;
}
