/*
 * Answers metric questions about one current font and size through the document's font engine,
 * with values made from the size when the engine cannot answer. The setters fill CurrentSpec,
 * UpdateMetrics reads the line metrics for it, and SelectCacheEntry picks the cache entry that
 * GetCharAdvance then uses. Each measurement first passes SelectOnEngine, which fails until a font
 * is chosen, so a font and a size have to be set before real values come back.
 */
#include "drux/text/fonts/XPLMPFontEngine.h"

#include "drux/text/XPLFontEngine.h"
#include "drux/text/fonts/XPLFont.h"

#include <cmath>

namespace {

// Two sizes are one size when they differ by at most this.
constexpr double kMPSizeTolerance = 0.0001;
// An advance below this counts as not measured yet.
constexpr double kMPUnmeasuredAdvance = 0.000001;
// An advance cache entry unused for more than this many selections is the
// first to be replaced.
constexpr uint64_t kMPStaleSelections = 18;

bool MPSameSize(double a, double b)
{
    return std::fabs(a - b) <= kMPSizeTolerance;
}

// The fallback is a square: width, height and both advances equal the size, and the four bearings
// are 0.
void MPFallbackMetrics(double size, GlyphMetrics* metrics)
{
    *metrics = GlyphMetrics{size, size, 0, 0, size, 0, 0, size};
}

void MPCopyMetrics(const XPL_GLYPHMETRICS& from, GlyphMetrics* to)
{
    *to = GlyphMetrics{from.Width,        from.Height,       from.HoriBearingX, from.HoriBearingY,
                       from.HoriAdvance,  from.VertBearingX, from.VertBearingY, from.VertAdvance};
}

}  // namespace

CXPLMPFontEngine::CXPLMPFontEngine(CXPLFontEngine* engine) : DocFontEngine(engine) {}

CXPLMPFontEngine::~CXPLMPFontEngine() = default;

// Selects the current font again before each measurement. False means that there is no engine or
// no chosen font, and the callers then answer their fallbacks.
bool CXPLMPFontEngine::SelectOnEngine()
{
    if (DocFontEngine == nullptr || !FontChosen)
        return false;
    DocFontEngine->SelectFont(CurrentSpec);
    return true;
}

int32_t CXPLMPFontEngine::SelectFontByName(const wchar_t* name, int32_t italicKind, int32_t boldKind, double size)
{
    if (SetFontByName(name, italicKind, boldKind) == 0)
        return 0;
    // The size is set after the font because a spec taken from NameCache brings the size it was
    // stored with, which this call replaces.
    SetFontSize(size);
    return 1;
}

int32_t CXPLMPFontEngine::SelectFontObject(void* font, double size)
{
    if (SetFontObject(font) == 0)
        return 0;
    SetFontSize(size);
    return 1;
}

int32_t CXPLMPFontEngine::SetFontName(const wchar_t* name)
{
    return SetFontByName(name, ItalicKind, BoldKind);
}

int32_t CXPLMPFontEngine::SetFontByName(const wchar_t* name, int32_t italicKind, int32_t boldKind)
{
    if (name == nullptr || *name == 0 || DocFontEngine == nullptr)
        return 0;
    if (FontChosen && CurrentName == name && italicKind == ItalicKind && boldKind == BoldKind)
        return 1;
    const auto key = std::make_tuple(std::wstring(name), italicKind, boldKind);
    const auto cached = NameCache.find(key);
    if (cached != NameCache.end()) {
        CurrentName = name;
        ItalicKind = italicKind;
        BoldKind = boldKind;
        CurrentSpec = cached->second;
        // The spec borrows the buffer of CurrentName, so the pointer must be renewed whenever the
        // name changes. The cached copy holds null for the same reason.
        CurrentSpec.FontName = CurrentName.GetBuffer();
        FontChosen = true;
        UpdateMetrics();
        SelectCacheEntry(CurrentSpec.UnitID, CurrentSpec.Size);
        return 1;
    }

    // Kind 2 turns a style on and other kinds leave it off: italic 2 with bold 1 requests italic
    // alone, which gives angle 12 and weight 400 below.
    const int32_t requested = (italicKind == 2 ? kXPLFontStyleItalic : 0) | (boldKind == 2 ? kXPLFontStyleBold : 0);
    int32_t style = requested;
    int64_t id = 0;
    // Nothing of the current font has been changed yet, so a failed search leaves it in use.
    if (DocFontEngine->FindOrLoadFontByName(name, &style, &id) != 0)
        return 0;
    CurrentName = name;
    ItalicKind = italicKind;
    BoldKind = boldKind;
    CurrentSpec.UnitID = id;
    CurrentSpec.FontName = CurrentName.GetBuffer();
    // A family name of a font resource chosen before is not this font's.
    CurrentSpec.FamilyName = nullptr;
    CurrentSpec.Embedded = false;
    CurrentSpec.EmbeddedAsFile = true;
    CurrentSpec.FontType = 1;
    CurrentSpec.StyleFlags = style;
    CurrentSpec.ItalicAngle = (requested & kXPLFontStyleItalic) != 0 ? 12 : 0;
    CurrentSpec.Weight = (requested & kXPLFontStyleBold) != 0 ? 700 : 400;
    // The font counts as chosen before its metrics are read, so that the
    // first choice measures the font rather than answering the fallbacks.
    FontChosen = true;
    UpdateMetrics();
    XPL_FONTSPEC stored = CurrentSpec;
    stored.FontName = nullptr;
    NameCache[key] = stored;
    SelectCacheEntry(CurrentSpec.UnitID, CurrentSpec.Size);
    return 1;
}

int32_t CXPLMPFontEngine::SetFontObject(void* object)
{
    // The pointer must have been made from a CXPLFont pointer, since a cast from void cannot check
    // or adjust it.
    const auto* font = static_cast<const CXPLFont*>(object);
    if (font == nullptr)
        return 0;
    if (FontChosen && CurrentSpec.UnitID == font->ID) {
        UpdateMetrics();
        return 1;
    }
    font->FillFontDesc(&CurrentSpec);
    // An empty name cannot match the shortcut in SetFontByName, so a return by name to the earlier
    // font fills the spec again.
    CurrentName.Empty();
    FontChosen = true;
    UpdateMetrics();
    SelectCacheEntry(CurrentSpec.UnitID, CurrentSpec.Size);
    return 1;
}

int32_t CXPLMPFontEngine::SetMetricsFontMode(int32_t mode)
{
    // Only the two lowest bits count: mode 4 is refused, and mode 6 is passed on as 2.
    if (DocFontEngine == nullptr || (mode & 3) == 0)
        return 0;
    DocFontEngine->SetMetricsFontMode(uint32_t(mode & 3));
    return 1;
}

int32_t CXPLMPFontEngine::SetFontSize(double size)
{
    // Written as a negation so that a NaN is refused as well.
    if (!(size > 0) || DocFontEngine == nullptr)
        return 0;
    if (MPSameSize(size, CurrentSpec.Size))
        return 1;
    // Sizes are kept whole and not below 1: 12.7 becomes 12 and 0.4 becomes 1. The cache entry is
    // chosen by this stored size.
    CurrentSpec.Size = size < 1 ? 1 : std::trunc(size);
    SelectCacheEntry(CurrentSpec.UnitID, CurrentSpec.Size);
    UpdateMetrics();
    return 1;
}

void CXPLMPFontEngine::UpdateMetrics()
{
    // Each metric starts at its fallback and is replaced only when its own call succeeds, so one
    // failure does not disturb the others.
    const double size = CurrentSpec.Size;
    Ascent = size;
    Descent = 0;
    LineHeight = size;
    MaxAdvance = size;
    if (!SelectOnEngine())
        return;
    double value = 0;
    if (DocFontEngine->GetAscent(CurrentSpec, &value) == 0)
        Ascent = value;
    if (DocFontEngine->GetDescent(CurrentSpec, &value) == 0)
        Descent = value;
    if (DocFontEngine->GetLineHeight(CurrentSpec, &value) == 0)
        LineHeight = value;
    if (DocFontEngine->GetMaxAdvance(CurrentSpec, &value) == 0)
        MaxAdvance = value;
}

void CXPLMPFontEngine::SelectCacheEntry(int64_t fontID, double size)
{
    const uint64_t n = ++UseCounter;
    auto matches = [fontID, size](const AdvanceEntry& entry) {
        return entry.FontID == fontID && MPSameSize(entry.Size, size);
    };
    if (matches(AdvanceCache[CurrentEntry])) {
        AdvanceCache[CurrentEntry].Stamp = n;
        return;
    }
    for (int i = 0; i < kAdvanceEntries; ++i) {
        if (i != CurrentEntry && matches(AdvanceCache[i])) {
            CurrentEntry = i;
            AdvanceCache[i].Stamp = n;
            return;
        }
    }
    // Replace the stalest entry unused for more than 18 selections, else
    // the least used; the earliest entry wins a tie.
    int chosen = -1;
    for (int i = 0; i < kAdvanceEntries; ++i) {
        const AdvanceEntry& entry = AdvanceCache[i];
        // An entry stamped 5 becomes stale at selection 24, where the difference is 19; at 23 it
        // is still kept.
        if (n - entry.Stamp > kMPStaleSelections && (chosen < 0 || entry.Stamp < AdvanceCache[chosen].Stamp))
            chosen = i;
    }
    // With no stale entry, the count of advances asked for since the entry was filled decides. An
    // entry filled but never asked has a count of 0 and so goes first.
    if (chosen < 0) {
        chosen = 0;
        for (int i = 1; i < kAdvanceEntries; ++i) {
            if (AdvanceCache[i].Lookups < AdvanceCache[chosen].Lookups)
                chosen = i;
        }
    }
    AdvanceEntry& entry = AdvanceCache[chosen];
    entry.FontID = fontID;
    entry.Size = size;
    entry.Stamp = n;
    entry.Lookups = 0;
    // The old advances belong to another font or size and would be taken as measured if they
    // stayed.
    entry.Clear();
    CurrentEntry = chosen;
}

double& CXPLMPFontEngine::AdvanceEntry::NewSlot(uint32_t code)
{
    if (code >= 0x10000)
        return Advances[code];
    // Code 0x3042 is slot 0x42 of page 0x30. A new page is filled with zeros, which GetCharAdvance
    // takes as not measured, and pages are made only for the blocks in use.
    std::unique_ptr<double[]>& page = Pages[code >> 8];
    if (!page)
        page = std::make_unique<double[]>(256);
    return page[code & 0xFF];
}

void CXPLMPFontEngine::AdvanceEntry::Clear()
{
    for (std::unique_ptr<double[]>& page : Pages)
        page.reset();
    Advances.clear();
}

double CXPLMPFontEngine::GetCharAdvance(wchar_t code)
{
    AdvanceEntry& entry = AdvanceCache[CurrentEntry];
    double& advance = entry.Slot(uint32_t(code));
    // A stored advance is answered without touching the document's engine. The fallback is stored
    // like a measured value, so a code that could not be measured is not tried again until the
    // entry is replaced.
    if (advance < kMPUnmeasuredAdvance) {
        double measured = 0;
        if (SelectOnEngine() && DocFontEngine->GetCharWidth(CurrentSpec, uint32_t(code), &measured) == 0)
            advance = measured;
        else
            advance = CurrentSpec.Size;
    }
    ++entry.Lookups;
    return advance;
}

double CXPLMPFontEngine::GetCharAscent(wchar_t code)
{
    double value = 0;
    if (SelectOnEngine() && DocFontEngine->GetCharTop(CurrentSpec, uint32_t(code), &value) == 0)
        return value;
    return CurrentSpec.Size;
}

double CXPLMPFontEngine::GetCharDescent(wchar_t code)
{
    double value = 0;
    if (SelectOnEngine() && DocFontEngine->GetCharBottom(CurrentSpec, uint32_t(code), &value) == 0)
        return value;
    return 0;
}

bool CXPLMPFontEngine::HasKerning()
{
    return SelectOnEngine() && DocFontEngine->HasKerning(CurrentSpec) != 0;
}

int32_t CXPLMPFontEngine::GetKerning(wchar_t code1, wchar_t code2, double* x, double* y)
{
    // The engine gives one kerning value, which is answered as the x shift with y at 0. On failure
    // neither output is written.
    double value = 0;
    if (!SelectOnEngine() || DocFontEngine->GetKerning(CurrentSpec, uint32_t(code1), uint32_t(code2), &value) != 0)
        return 0;
    if (x != nullptr)
        *x = value;
    if (y != nullptr)
        *y = 0;
    return 1;
}

bool CXPLMPFontEngine::HasVerticalMetrics()
{
    return SelectOnEngine() && DocFontEngine->HasVerticalMetrics(CurrentSpec) != 0;
}

int32_t CXPLMPFontEngine::GetCharMetrics(wchar_t code, GlyphMetrics* metrics)
{
    if (metrics == nullptr)
        return 5;
    // The identity matrix asks for the metrics without added scaling, turning or shifting. Answer
    // 1 still fills the metrics, with the fallback square.
    static const __DK_MATRIX unit = {1, 0, 0, 1, 0, 0};
    XPL_GLYPHMETRICS measured;
    if (SelectOnEngine() && DocFontEngine->GetCharMetrics(CurrentSpec, uint32_t(code), &unit, false, &measured) == 0) {
        MPCopyMetrics(measured, metrics);
        return 0;
    }
    MPFallbackMetrics(CurrentSpec.Size, metrics);
    return 1;
}

int32_t CXPLMPFontEngine::GetGlyphMetrics(uint32_t glyph, GlyphMetrics* metrics)
{
    if (metrics == nullptr)
        return 5;
    static const __DK_MATRIX unit = {1, 0, 0, 1, 0, 0};
    XPL_GLYPHMETRICS measured;
    if (SelectOnEngine() && DocFontEngine->GetGlyphMetrics(CurrentSpec, glyph, &unit, false, &measured) == 0) {
        MPCopyMetrics(measured, metrics);
        return 0;
    }
    MPFallbackMetrics(CurrentSpec.Size, metrics);
    return 1;
}

uint32_t CXPLMPFontEngine::GetVerticalGlyph(wchar_t code, uint8_t* substituted)
{
    bool replaced = false;
    uint32_t glyph = 0;
    if (SelectOnEngine())
        glyph = DocFontEngine->GetGlyphIndexFor(CurrentSpec, uint32_t(code), true, &replaced);
    if (substituted != nullptr)
        *substituted = replaced ? 1 : 0;
    return glyph;
}

int32_t CXPLMPFontEngine::GetGlyphBox(__MP_BOX* box, wchar_t code, bool vertical)
{
    __DK_BOX measured = {0, -0.3, 1, 0.95};
    int32_t result = 0;
    // This call takes no spec, so it depends on the selection just made, and its success is 1
    // where the other measurements use 0. On failure the default box is set again in case the call
    // changed it.
    if (SelectOnEngine() && DocFontEngine->GetGlyphBox(&measured, uint32_t(code), vertical) == 1)
        result = 1;
    else
        measured = {0, -0.3, 1, 0.95};
    if (box != nullptr)
        *box = __MP_BOX{measured.x0, measured.y0, measured.x1, measured.y1};
    return result;
}
