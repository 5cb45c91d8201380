/*
 * Keeps a text object as a linked list of text codes and measures, draws and hit-tests them.
 * OnElementEnd moves the parsed codes into that list, finds the font and normalises the
 * directions. LayoutTextCode is the one walk over the glyphs; drawing, outlines, glyph origins and
 * remeasuring all go through it, with the font engine's write lock taken by the caller. A code's
 * first layout stores its end positions and bounds in the code, and the hit tests and bounding
 * boxes read those stored values. Changing size or direction does not drop them; the Remeasure
 * methods do.
 */
#include "drux/text/XPLText.h"

#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/kit/XEKTextLine.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLOwnedList.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/core/kit/XEKTextLine.h"
#include "drux/pages/XPLDrawParam.h"
#include "drux/text/XPLFileInfo.h"
#include "drux/text/XPLFontEngine.h"
#include "drux/text/XPLTextEditor.h"
#include "drux/text/fonts/XPLFont.h"
#include "drux/text/XPLTextBitmapRenderer.h"
#include "drux/text/XPLTextPathRenderer.h"
#include "render/CPKOutputSystem.h"
#include "render/DKOutput.h"
#include "drux/text/fonts/XPLFontWidthTable.h"
#include "foundation/Geometry2D.h"

#include <algorithm>
#include <memory>
#include <cmath>
#include <vector>

namespace {

// Folds every other value to 0, so 45, -90 and 360 all read as 0 and the direction switches in the
// layout need just four cases.
int32_t NormalDirection(int32_t direction)
{
    return direction == 90 || direction == 180 || direction == 270 ? direction : 0;
}

// Second half of a UTF-16 surrogate pair.
bool IsLow(uint32_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// First half of a UTF-16 surrogate pair.
bool IsHigh(uint32_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

}  // namespace

// The list owns its codes. ParsedTextCodes still holds codes here when the element's end was not
// reached; OnElementEnd clears it after moving them, so no code is freed twice. The font and its
// width table are borrowed and stay alone.
CXPLText::~CXPLText()
{
    while (TextCodes != nullptr) {
        // Next must be read before the node that holds it is deleted.
        XPL_TEXTCODE* next = TextCodes->Next;
        delete TextCodes;
        TextCodes = next;
    }
    XPLDeleteOwnedList(PendingTransforms);
    XPLDeleteOwnedList(ParsedTextCodes);
}

CXPLEditorObject* CXPLText::GetEditor()
{
    return EnsureEditor<CXPLTextEditor>(this);
}

void* CXPLText::QueryInterface(int32_t identifier)
{
    // Each face is cast to its interface before it becomes void*, because with several base
    // classes the address of a face can differ from that of the object.
    switch (identifier) {
    case kXEKIIDTextEditor: {
        auto* editor = static_cast<CXPLTextEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKTextEditor*>(editor) : nullptr;
    }
    case kXEKIIDText:
        return static_cast<IXEKText*>(this);
    case kXEKIIDGraphicUnit:
        return static_cast<IXEKGraphicUnit*>(this);
    default:
        return CXPLGraphicUnit::QueryInterface(identifier);
    }
}

// The draw parameters play no part: pen width does not widen the box. A text without codes still
// answers true, with an all-zero box.
bool CXPLText::GetBoundary(const CXPLDrawParam* drawParam, __DK_BOX* box)
{
    return GetBoundingBox(box) != 0;
}

// Tests the stored boxes, edges included, and measures nothing: a code not yet laid out cannot be
// hit. The point is taken in the text's own space.
bool CXPLText::HitTest(double x, double y, ICPKOutputSystem* output, const CXPLDrawParam* drawParam)
{
    for (const XPL_TEXTCODE* code = TextCodes; code != nullptr; code = code->Next) {
        const __DK_BOX& box = code->Bounds;
        if (code->Positions != nullptr && x >= box.x0 && x <= box.x1 && y >= box.y0 && y <= box.y1)
            return true;
    }
    return false;
}

// ---- IXEKText ----------------------------------------------------------------------

IXEKFont* CXPLText::GetFont()
{
    return Font != nullptr ? static_cast<IXEKFont*>(Font) : nullptr;
}

// The result is 0 for a miss too; a miss shows as -1 in both indexes. A null matrix means the
// point is already in text space.
int CXPLText::HitTest(const __DK_MATRIX* matrix, int32_t* codeIndex, int32_t* charIndex, double x, double y)
{
    const __DK_MATRIX identity = {1, 0, 0, 1, 0, 0};
    XPL_TEXTCODE* hit = nullptr;
    const int32_t index = HitTestCodes(matrix != nullptr ? matrix : &identity, &hit, false, false, x, y);
    if (charIndex != nullptr)
        *charIndex = hit != nullptr ? index : -1;
    if (codeIndex != nullptr)
        *codeIndex = hit != nullptr ? IndexOfTextCode(hit) : -1;
    return 0;
}

// The text and end positions are handed out as pointers into the code, not copies, so they go
// stale when the code is edited, remeasured or deleted. EndPositions is null until the code's
// first layout.
int CXPLText::GetTextCode(uint32_t index, __DK_TEXTCODEINFO* info)
{
    const XPL_TEXTCODE* code = FindTextCode(index);
    if (code == nullptr || info == nullptr)
        return 5;
    info->x = code->x;
    info->y = code->y;
    info->Text = code->Text.GetBuffer();
    info->HasCharDistance = code->CharDistance != nullptr;
    info->CharDistance = code->CharDistance != nullptr ? *code->CharDistance : 0;
    info->CharSpace = code->CharSpace;
    info->WordSpace = code->WordSpace;
    info->UnderLine = code->UnderLine;
    info->DeleteLine = code->DeleteLine;
    info->Box = code->Bounds;
    info->EndPositions = code->Positions;
    return 0;
}

// Answers 5 for a bad argument or index and 1 when the code has no kernings; the outputs are
// cleared first, so they are null and 0 in the latter case. On success the caller owns the copy
// and frees it with delete[].
int CXPLText::GetKernings(uint32_t index, XPL_TEXTCODE::KerningEntry** kernings, uint32_t* count)
{
    if (kernings == nullptr || count == nullptr)
        return 5;
    *kernings = nullptr;
    *count = 0;
    const XPL_TEXTCODE* code = FindTextCode(index);
    if (code == nullptr)
        return 5;
    if (code->Kernings == nullptr || code->Kernings->empty())
        return 1;
    auto* out = new XPL_TEXTCODE::KerningEntry[code->Kernings->size()];
    std::copy(code->Kernings->begin(), code->Kernings->end(), out);
    *kernings = out;
    *count = uint32_t(code->Kernings->size());
    return 0;
}


// Uses the same codes as GetKernings. The result holds nested arrays, so it has to go back through
// FreeGlyphTransforms with the count given here.
int CXPLText::GetGlyphTransforms(uint32_t index, __DK_CGTRANSFORMINFO** transforms, uint32_t* count)
{
    if (transforms == nullptr || count == nullptr)
        return 5;
    *transforms = nullptr;
    *count = 0;
    const XPL_TEXTCODE* code = FindTextCode(index);
    if (code == nullptr)
        return 5;
    if (code->CGTransforms == nullptr || code->CGTransforms->empty())
        return 1;
    const size_t n = code->CGTransforms->size();
    auto* out = new __DK_CGTRANSFORMINFO[n];
    for (size_t i = 0; i < n; ++i) {
        const __XPL_CGTRANSFORM* record = (*code->CGTransforms)[i];
        __DK_CGTRANSFORMINFO& info = out[i];
        // A null record keeps its place in the output, so output indexes match those of the code's
        // own list.
        if (record == nullptr)
            continue;
        info.CodePosition = record->CodePosition;
        info.CodeCount = record->CodeCount;
        info.GlyphCount = record->GlyphCount;
        // The glyph array is sized by the count only as far as the list
        // goes: a count the list does not back gives zeros up to the list's
        // length, never an allocation the book chose.
        if (record->Glyphs != nullptr && record->GlyphCount > 0) {
            const size_t listed = record->Glyphs->list.size();
            // With 3 listed glyphs, a count of 5 gives 3 and a count of 2 gives 2; a count of 5
            // with an empty list gives a single zero. GlyphCount is then set to this size, so it
            // matches the array.
            const size_t size = std::min(size_t(record->GlyphCount), std::max<size_t>(listed, 1));
            info.GlyphCount = int32_t(size);
            info.Glyphs = new int32_t[size]();
            size_t j = 0;
            for (const DK_ARRAY& item : record->Glyphs->list) {
                int64_t value = 0;
                if (j >= size)
                    break;
                // An item that does not read as a number does not advance j: later values move up
                // and the tail of the array stays zero.
                if (XPLWordValue(item, &value))
                    info.Glyphs[j++] = int32_t(value);
            }
        }
        if (record->AdvancedPositions != nullptr && !record->AdvancedPositions->empty()) {
            const size_t lists = record->AdvancedPositions->size();
            info.AdvancedPositionCount = int32_t(lists);
            info.AdvancedPositions = new XPL_TEXTCODE::GlyphEntry[lists]();
            for (size_t k = 0; k < lists; ++k) {
                const DK_ARRAY* list = (*record->AdvancedPositions)[k];
                int64_t glyph = 0;
                // A list holds a glyph number, then up to three values: extra advance, x offset, y
                // offset. So {2, 50} sets glyph 2 with an extra advance of 50 and no offsets. A
                // list that fails the test keeps its initial entry and is still counted.
                if (list == nullptr || list->list.size() < 2 || !XPLWordValue(list->list[0], &glyph) ||
                    glyph < 0 || glyph >= record->GlyphCount)
                    continue;
                XPL_TEXTCODE::GlyphEntry& entry = info.AdvancedPositions[k];
                entry.Glyph = glyph;
                float* targets[] = {&entry.ExtraAdvance, &entry.XOffset, &entry.YOffset};
                for (size_t m = 1; m < list->list.size() && m <= 3; ++m)
                    XPLWordValue(list->list[m], targets[m - 1]);
            }
        }
    }
    *transforms = out;
    *count = uint32_t(n);
    return 0;
}

// The count must be the one GetGlyphTransforms returned, since it decides how many nested arrays
// are freed before the outer one.
void CXPLText::FreeGlyphTransforms(__DK_CGTRANSFORMINFO* transforms, uint32_t count)
{
    if (transforms == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i) {
        delete[] transforms[i].Glyphs;
        delete[] transforms[i].AdvancedPositions;
    }
    delete[] transforms;
}

// ---- Reading ------------------------------------------------------------------------

int CXPLText::OnElementEnd(CXPLBaseUnitCollection* collection)
{
    // The codes are moved before the collection is checked, so they belong to the list even when
    // an error is returned. Deleting the vector frees the holder, not the codes.
    if (ParsedTextCodes != nullptr) {
        for (XPL_TEXTCODE* code : *ParsedTextCodes)
            AppendTextCode(code);
        delete ParsedTextCodes;
        ParsedTextCodes = nullptr;
    }
    if (collection == nullptr)
        return 5;
    if (collection->Resource == nullptr)
        return kXPLTextNoResource;
    ResolveFont(collection->Resource);
    NormalizeDirections();
    ResolveResources(collection);
    return 0;
}

// A missing font is not an error: it is logged, and with no width table the layout falls back to
// the font engine's metrics. A negative size becomes 0 with a notice.
void CXPLText::ResolveFont(const CXPLSingleResource* resource)
{
    CXPLBaseUnit* unit = resource != nullptr ? resource->FindUnit(FontID, kXPLUnitFont) : nullptr;
    // Gives null both when no unit was found and when the unit found is not a font, so one test
    // below covers the two cases.
    Font = dynamic_cast<CXPLFont*>(unit);
    CXPLParseLog* log = Context != nullptr ? &Context->ParseLog : nullptr;
    if (Font != nullptr) {
        Font->FillFontDesc(&FontSpec);
        WidthTable = Font->WidthTable;
    } else {
        WidthTable = nullptr;
        if (log != nullptr)
            log->AddWarningNumber(kXPLTextInvalidFont, ID);
    }
    if (Size < 0) {
        Size = 0;
        if (log != nullptr)
            log->AddNoticeNumber(kXPLTextInvalidSize, ID);
    }
    // Set after FillFontDesc, so that the text's own size is the one that stands in the
    // description.
    FontSpec.Size = Size;
}

// Reads the font already resolved again, without a new lookup by ID. With no font the description
// keeps its other values and just the size is renewed.
void CXPLText::RefreshFontSpec()
{
    if (Font != nullptr) {
        Font->FillFontDesc(&FontSpec);
        WidthTable = Font->WidthTable;
    }
    FontSpec.Size = Size;
}

void CXPLText::NormalizeDirections()
{
    // Running the current value through its setter also normalises ReadDirection and builds
    // DirectionMatrix, which the layout needs for turned characters.
    SetCharDirection(CharDirection);
}

void CXPLText::SetWeight(int32_t weight)
{
    CXPLFont::ApplyWeight(&FontSpec, weight);
}

void CXPLText::SetItalicAngle(int32_t angle)
{
    CXPLFont::ApplyItalic(&FontSpec, angle);
}

// -1 stands for the italic style flag, which wins over an angle; otherwise the positive angle, or
// 0 for upright.
int32_t CXPLText::GetItalic() const
{
    if ((FontSpec.StyleFlags & kXPLFontStyleItalic) != 0)
        return -1;
    return FontSpec.ItalicAngle > 0 ? FontSpec.ItalicAngle : 0;
}

// Negative answers are styles, not weights: -2 heavy, -1 bold, with heavy tested first. A plain
// number comes back when the weight was set explicitly, otherwise 0.
int32_t CXPLText::GetWeight() const
{
    if ((FontSpec.StyleFlags & kXPLFontStyleHeavy) != 0)
        return -2;
    if ((FontSpec.StyleFlags & kXPLFontStyleBold) != 0)
        return -1;
    return (FontSpec.StyleFlags & kXPLFontStyleExplicitWeight) != 0 ? FontSpec.Weight : 0;
}

// Vertical means that reading and characters lie on different axes. Reading 90 with characters at
// 0 is vertical; 90 with 90 is a horizontal line turned as a whole, and is laid out with
// horizontal advances.
bool CXPLText::IsVertical() const
{
    const bool readAlong = ReadDirection == 0 || ReadDirection == 180;
    const bool charAlong = CharDirection == 0 || CharDirection == 180;
    return readAlong != charAlong;
}

// Without a context there is no unit to convert to, and points pass through unchanged.
double CXPLText::PointsToUnits(double points) const
{
    return Context != nullptr ? Context->PointsToUnits(points) : points;
}

// The value is in thousandths of the font size: 250 at size 12 is 3 points, which are then
// converted to units.
double CXPLText::EmToUnits(double value) const
{
    return PointsToUnits(value * Size * 0.001);
}

void CXPLText::SetReadDirection(int32_t direction)
{
    ReadDirection = NormalDirection(direction);
}

// DirectionMatrix depends on the character direction alone, which is why SetReadDirection does not
// rebuild it.
void CXPLText::SetCharDirection(int32_t direction)
{
    CharDirection = NormalDirection(direction);
    ReadDirection = NormalDirection(ReadDirection);
    MakeRotationDKMatrix(CharDirection, DirectionMatrix);
}

// The size is kept twice, in Size for the unit conversions and in FontSpec for the font
// description, and both must change together. Positions already laid out stay as they are until a
// remeasure.
void CXPLText::SetSize(double size)
{
    Size = size;
    FontSpec.Size = size;
}

// The text takes ownership of the code. Next is cleared first, so a code that came from another
// chain does not bring its followers along and upset the count.
void CXPLText::AppendTextCode(XPL_TEXTCODE* code)
{
    if (code == nullptr)
        return;
    code->Next = nullptr;
    XPL_TEXTCODE** tail = &TextCodes;
    while (*tail != nullptr)
        tail = &(*tail)->Next;
    *tail = code;
    ++TextCodeCount;
}

// Takes ownership; an index past the end appends. Walking the links rather than the nodes lets the
// head be replaced without a special case.
void CXPLText::InsertTextCode(uint32_t index, XPL_TEXTCODE* code)
{
    if (code == nullptr)
        return;
    XPL_TEXTCODE** link = &TextCodes;
    for (uint32_t i = 0; *link != nullptr && i < index; ++i)
        link = &(*link)->Next;
    code->Next = *link;
    *link = code;
    ++TextCodeCount;
}

// Ownership passes to the caller, who must delete the code or insert it again. An index past the
// end gives null and leaves the count alone.
XPL_TEXTCODE* CXPLText::DetachTextCode(uint32_t index)
{
    XPL_TEXTCODE** link = &TextCodes;
    for (uint32_t i = 0; *link != nullptr && i < index; ++i)
        link = &(*link)->Next;
    XPL_TEXTCODE* code = *link;
    if (code == nullptr)
        return nullptr;
    *link = code->Next;
    code->Next = nullptr;
    --TextCodeCount;
    return code;
}

XPL_TEXTCODE* CXPLText::FindTextCode(uint32_t index) const
{
    XPL_TEXTCODE* code = TextCodes;
    for (uint32_t i = 0; code != nullptr && i < index; ++i)
        code = code->Next;
    return code;
}

// Compares addresses without reading through the given pointer, so it also serves as a membership
// test. Null gives -1.
int32_t CXPLText::IndexOfTextCode(const XPL_TEXTCODE* code) const
{
    int32_t index = 0;
    for (const XPL_TEXTCODE* c = TextCodes; c != nullptr && code != nullptr; c = c->Next, ++index) {
        if (c == code)
            return index;
    }
    return -1;
}

// Moves a pen along the code, passing each glyph to the renderer and its origin to origins when
// given. On entry capacity is the room in origins, on return the number stored. A null renderer
// needs measureOnly. The first pass also fills Positions, Bounds and the kerning marks, even while
// drawing. It takes no lock itself: the caller must hold the engine's write lock.
void CXPLText::LayoutTextCode(CXPLTextRenderer* renderer, XPL_TEXTCODE* code, const __DK_MATRIX& matrix,
                              bool measureOnly, bool vertical, __DK_POS* origins, uint32_t* capacity)
{
    uint32_t stored = 0;
    CXPLFontEngine* engine = Context != nullptr ? Context->FontEngine : nullptr;
    if (code == nullptr || engine == nullptr || (renderer == nullptr && !measureOnly)) {
        if (capacity != nullptr)
            *capacity = 0;
        return;
    }
    const uint32_t n = code->Text.GetLength();
    const wchar_t* text = code->Text.GetBuffer();
    // Positions laid out for another text (changed since) are laid out anew.
    const bool first = code->Positions == nullptr || code->PositionCount != n;
    if (first) {
        delete[] code->Positions;
        // One slot at least, because a non-null Positions is the sign that the code has been laid
        // out, and empty text needs that sign too.
        code->Positions = new double[std::max<uint32_t>(n, 1)]();
        code->PositionCount = n;
    }
    double px = code->x;
    double py = code->y;
    // Empty text gets a box without area at its start point, so that point still counts in the
    // text's bounding box.
    if (n == 0) {
        if (first) {
            code->Positions[0] = code->x;
            code->Bounds = {code->x, code->y, code->x, code->y};
        }
        if (capacity != nullptr)
            *capacity = 0;
        return;
    }

    // Metrics come from the font engine at device scale, with the glyph
    // matrix's rotation left out, and are scaled back to text space.
    bool useEngine = WidthTable == nullptr && (vertical || code->CharDistance == nullptr);
    bool scaled = false;
    double sx = 1;
    double sy = 1;
    __DK_MATRIX glyphMatrix = {1, 0, 0, 1, 0, 0};
    auto computeScale = [&]() {
        double rotation = 0;
        double shear = 0;
        DecomposeDKMatrix(matrix, &sx, &rotation, &shear, &sy, nullptr, nullptr);
        // The test is negated so that NaN is replaced as well as zero. The metrics are divided by
        // these scales, and a scale of 0 would spread infinities into every position.
        if (!(std::fabs(sx) > 1e-12) || !std::isfinite(sx))
            sx = 1;
        if (!(std::fabs(sy) > 1e-12) || !std::isfinite(sy))
            sy = 1;
        ComposeDKMatrix(glyphMatrix, sx, 0, shear, sy, 0, 0);
        if (CharDirection != 0)
            MultiplyDKMatrix(DirectionMatrix, glyphMatrix, glyphMatrix);
        scaled = true;
    };
    // The engine is left out when a width table exists, or when CharDistance already gives a
    // horizontal advance. Vertical text without a table needs the engine's bearings even with
    // CharDistance. A ligature below may still switch it on, hence the flag for the scale.
    if (useEngine)
        computeScale();

    std::vector<XPL_TEXTCODE::KerningEntry>* kernings = code->Kernings;
    size_t kerningIndex = 0;
    XPL_TEXTCODE::KerningEntry* current = nullptr;
    // Distances are worked out as the walk reaches each entry and written into the code's own
    // list, so the list must not be resized during the walk.
    if (kernings != nullptr && !kernings->empty()) {
        current = &(*kernings)[0];
        current->Distance = EmToUnits(current->Value);
    }
    XPL_FONTSPEC fontDesc = FontSpec;
    // The copy takes the size in layout units, while FontSpec keeps it in points.
    fontDesc.Size = PointsToUnits(Size);
    const double em = PointsToUnits(Size);
    const XPL_TEXTCODE::GlyphEntry plain;
    const std::vector<XPL_TEXTCODE::GlyphCluster>* clusters = code->GlyphClusters;
    // Clusters are indexed by character, so a list whose length differs from the text cannot be
    // matched up; the text is then laid out one glyph per character.
    if (clusters != nullptr && clusters->size() != n)
        clusters = nullptr;
    bool boxSet = false;

    for (uint32_t i = 0; i < n; ++i) {
        const XPL_TEXTCODE::GlyphCluster* cluster = clusters != nullptr ? &(*clusters)[i] : nullptr;
        bool multi = false;
        if (cluster != nullptr) {
            // A count of 0 marks a character whose glyph belongs to an earlier one. For "ffi" with
            // counts 1, 0, 0 the first character draws the glyph, and the other two take its end
            // position without moving the pen.
            if (cluster->Count < 1) {
                if (i == 0)
                    break;
                if (first)
                    code->Positions[i] = code->Positions[i - 1];
                continue;
            }
            // When the next character has no glyph of its own, this cluster spans several
            // characters. A width table or CharDistance speaks for one character, so the advance
            // has to come from the engine.
            if (i + 1 < n && (*clusters)[i + 1].Count == 0) {
                multi = true;
                useEngine = true;
                if (!scaled)
                    computeScale();
            }
        }
        uint32_t c = uint32_t(text[i]);
        bool pair = false;
        if (IsHigh(c)) {
            if (i + 1 == n)
                break;
            const uint32_t low = uint32_t(text[i + 1]);
            if (IsLow(low)) {
                // For example D83D DE00 gives 3D * 400 + 200 + 10000 = 1F600, all in hexadecimal.
                c = (c - 0xD800) * 1024 + (low - 0xDC00) + 0x10000;
                // From here i stands on the second half of the pair, so the kerning position and
                // the end position below refer to that half.
                ++i;
                pair = true;
            }
        }
        if (useEngine)
            engine->SelectFont(fontDesc);

        const int32_t count = cluster != nullptr ? cluster->Count : 1;
        for (int32_t j = 0; j < count; ++j) {
            // A cluster may list fewer entries than its count; the remaining glyphs use the
            // default entry.
            const XPL_TEXTCODE::GlyphEntry& entry =
                cluster != nullptr && size_t(j) < cluster->Entries.size() ? cluster->Entries[size_t(j)] : plain;
            XPL_GLYPHMETRICS m;
            if (useEngine) {
                const uint32_t glyph = uint32_t(entry.Glyph);
                if (!vertical) {
                    if (glyph != 0)
                        engine->GetGlyphAdvance(fontDesc, glyph, &glyphMatrix, false, &m);
                    else
                        engine->GetCharAdvance(fontDesc, c, &glyphMatrix, false, &m);
                } else if (glyph != 0) {
                    engine->GetGlyphMetrics(fontDesc, glyph, &glyphMatrix, true, &m);
                } else {
                    engine->GetCharMetrics(fontDesc, c, &glyphMatrix, true, &m);
                }
                // Undoes the device scale axis by axis: with sx = 2, an advance of 24 from the
                // engine is 12 in text space.
                m.Width /= sx;
                m.HoriBearingX /= sx;
                m.HoriAdvance /= sx;
                m.VertBearingX /= sx;
                m.Height /= sy;
                m.HoriBearingY /= sy;
                m.VertBearingY /= sy;
                m.VertAdvance /= sy;
            }
            // CharDistance wins over the width table and the table over the engine, except for a
            // cluster of several characters, which keeps the engine's metrics.
            if (multi || code->CharDistance == nullptr) {
                if (!multi && WidthTable != nullptr) {
                    if (!vertical) {
                        m.HoriAdvance = PointsToUnits(WidthTable->GetAdvance(c, Size));
                    } else {
                        double a = 0, b = 0, d = 0;
                        WidthTable->GetVMetrics(c, &a, &b, &d, Size);
                        m.HoriAdvance = m.VertAdvance = PointsToUnits(a);
                        // With the two other bearings at 0, the origin offset for a difference of
                        // 90 below comes out as dx = b and dy = d, the table's own values in
                        // units.
                        m.VertBearingX = PointsToUnits(-b);
                        m.HoriBearingY = PointsToUnits(-d);
                        m.HoriBearingX = 0;
                        m.VertBearingY = 0;
                    }
                }
            } else {
                m.HoriAdvance = m.VertAdvance = *code->CharDistance;
            }

            double adv = m.HoriAdvance;
            double vadv = m.VertAdvance;
            // CharDistance is a fixed pitch: character space, kerning and word space are added
            // only when it is absent.
            if (code->CharDistance == nullptr) {
                adv += code->CharSpace;
                vadv += code->CharSpace;
                // Kerning positions count from 1, so position 1 widens or narrows the gap after
                // the first character. A value of -50 at size 12 pulls the next one 0.6 points
                // closer. It is added with the cluster's first glyph, so once per character.
                if (j == 0 && current != nullptr && current->Position == int32_t(i + 1)) {
                    adv += current->Distance;
                    vadv += current->Distance;
                }
                // Entries are used up in step with the walk, which needs the list in ascending
                // order of position.
                if (current != nullptr && current->Position <= int32_t(i + 1)) {
                    ++kerningIndex;
                    current = kerningIndex < kernings->size() ? &(*kernings)[kerningIndex] : nullptr;
                    if (current != nullptr)
                        current->Distance = EmToUnits(current->Value);
                }
                if (c == 0x20) {
                    adv += code->WordSpace;
                    vadv += code->WordSpace;
                }
            }
            // The extra advance is in thousandths of the font size and, unlike the spacings above,
            // applies on top of CharDistance too.
            if (std::fabs(entry.ExtraAdvance) >= 0.0001) {
                const double extra = PointsToUnits(entry.ExtraAdvance * 0.001 * Size);
                adv += extra;
                vadv += extra;
            }

            // Where the glyph's origin lies from the pen.
            double dx = 0;
            double dy = 0;
            // Adding 360 keeps the remainder from going negative: reading 0 with characters at 90
            // gives 270. In the 180 case glyphs run against the pen: with the pen at 100 and an
            // advance of 10, the origin is 90, the glyph fills 90 to 100 and the pen moves on to
            // 90.
            switch ((ReadDirection - CharDirection + 360) % 360) {
            case 270:
                dx = m.HoriBearingX - m.VertBearingX;
                dy = vadv - m.VertBearingY - m.HoriBearingY;
                break;
            case 180:
                dx = adv;
                break;
            case 90:
                dx = m.HoriBearingX - m.VertBearingX;
                dy = -m.VertBearingY - m.HoriBearingY;
                break;
            default:
                break;
            }
            double gx = px;
            double gy = py;
            // dx and dy are measured on the upright glyph; this turns them by the character
            // direction before taking them from the pen.
            switch (CharDirection) {
            case 90:
                gx = px + dy;
                gy = py - dx;
                break;
            case 180:
                gx = px + dx;
                gy = py + dy;
                break;
            case 270:
                gx = px - dy;
                gy = py + dx;
                break;
            default:
                gx = px - dx;
                gy = py - dy;
                break;
            }
            const double ox = std::fabs(entry.XOffset) > 0.0001 ? PointsToUnits(entry.XOffset * 0.001 * Size) : 0;
            // The sign is turned because y grows downward here: a positive offset raises the
            // glyph. The offsets shift the glyph and its box, but not the pen.
            const double oy = std::fabs(entry.YOffset) > 0.0001 ? PointsToUnits(entry.YOffset * -0.001 * Size) : 0;
            switch (ReadDirection) {
            case 90:
                gx += -oy;
                gy += ox;
                break;
            case 180:
                gx += -ox;
                gy += -oy;
                break;
            case 270:
                gx += oy;
                gy += -ox;
                break;
            default:
                gx += ox;
                gy += oy;
                break;
            }

            if (!measureOnly)
                renderer->DrawGlyph(c, entry, vertical, gx, gy);
            if (origins != nullptr && capacity != nullptr && stored < *capacity)
                origins[stored++] = {gx, gy};

            // The first glyph of a cluster sets the box and end position for the character. The
            // box is 0.95 em above the baseline and 0.3 em below, not the glyph's outline: an em
            // of 10, origin (20, 100) and advance 6 give 20, 90.5 to 26, 103.
            if (first && j == 0) {
                const double a = 0.95 * em;
                const double d = 0.3 * em;
                const double h = m.HoriAdvance;
                __DK_BOX box = {0, 0, 0, 0};
                double end = 0;
                switch (CharDirection) {
                case 0:
                    box = {gx, gy - a, gx + h, gy + d};
                    break;
                case 90:
                    box = {gx - d, gy, gx + a, gy + h};
                    break;
                case 180:
                    box = {gx - h, gy - d, gx, gy + a};
                    break;
                case 270:
                    box = {gx - a, gy - h, gx + d, gy};
                    break;
                default:
                    break;
                }
                // The end is the box's far edge in reading direction; GetCharIndexAtPoint compares
                // points with it along the same axis.
                switch (ReadDirection) {
                case 90:
                    end = box.y1;
                    break;
                case 180:
                    end = box.x0;
                    break;
                case 270:
                    end = box.y0;
                    break;
                default:
                    end = box.x1;
                    break;
                }
                code->Positions[i] = end;
                // Both halves of a pair share one end, so the lookup by position stops at the
                // first half.
                if (pair)
                    code->Positions[i - 1] = end;
                code->Bounds = boxSet ? UnionDKBox(code->Bounds, box) : box;
                boxSet = true;
            }

            const double step = vertical ? vadv : adv;
            switch (ReadDirection) {
            case 90:
                py += step;
                break;
            case 180:
                px -= step;
                break;
            case 270:
                py -= step;
                break;
            default:
                px += step;
                break;
            }
        }
    }

    if (first) {
        // A negative advance can leave the edges swapped, and the hit tests rely on x0 <= x1 and
        // y0 <= y1.
        NormalizeDKBox(code->Bounds);
        const double extent = ReadDirection == 0 || ReadDirection == 180 ? code->Bounds.x1 - code->Bounds.x0
                                                                          : code->Bounds.y1 - code->Bounds.y0;
        if (kernings != nullptr) {
            for (XPL_TEXTCODE::KerningEntry& entry : *kernings) {
                entry.Distance = EmToUnits(entry.Value);
                // Marks a kerning wider than 35% of the average character extent; expanded indexes
                // count it as an extra character. Ten characters over 100 units average 10, so a
                // distance above 3.5 is marked.
                entry.Mark = std::fabs(extent) / n * 0.35 < entry.Distance;
            }
        }
    }
    if (capacity != nullptr)
        *capacity = stored;
}

// Drops the stored positions and lays out each code anew under one hold of the engine's lock.
// Without an engine the old measurements are kept.
void CXPLText::RemeasureAll()
{
    CXPLFontEngine* engine = Context != nullptr ? Context->FontEngine : nullptr;
    if (engine == nullptr)
        return;
    CEosAutoRWLock hold(engine->GetLock(), CEosAutoRWLock::kWrite);
    const __DK_MATRIX identity = {1, 0, 0, 1, 0, 0};
    XPL_FONTSPEC fontDesc = FontSpec;
    engine->SelectFont(fontDesc);
    for (XPL_TEXTCODE* code = TextCodes; code != nullptr; code = code->Next) {
        delete[] code->Positions;
        code->Positions = nullptr;
        code->PositionCount = 0;
        LayoutTextCode(nullptr, code, identity, true, IsVertical(), nullptr, nullptr);
    }
}

// Needed after an edit that keeps the text's length, since LayoutTextCode notices only a changed
// length by itself.
void CXPLText::RemeasureTextCode(XPL_TEXTCODE* code)
{
    CXPLFontEngine* engine = Context != nullptr ? Context->FontEngine : nullptr;
    if (engine == nullptr || code == nullptr)
        return;
    CEosAutoRWLock hold(engine->GetLock(), CEosAutoRWLock::kWrite);
    const __DK_MATRIX identity = {1, 0, 0, 1, 0, 0};
    XPL_FONTSPEC fontDesc = FontSpec;
    engine->SelectFont(fontDesc);
    delete[] code->Positions;
    code->Positions = nullptr;
    code->PositionCount = 0;
    LayoutTextCode(nullptr, code, identity, true, IsVertical(), nullptr, nullptr);
}

// Answers 5 for bad arguments and 1 without an engine or with too many glyphs. On success the
// caller frees the array with delete[]; text without glyphs gives null and 0 with result 0.
int CXPLText::GetGlyphOrigins(uint32_t index, const __DK_MATRIX* matrix, __DK_POS** origins, uint32_t* count)
{
    if (origins == nullptr || count == nullptr)
        return 5;
    *origins = nullptr;
    *count = 0;
    XPL_TEXTCODE* code = FindTextCode(index);
    if (code == nullptr)
        return 5;
    CXPLFontEngine* engine = Context != nullptr ? Context->FontEngine : nullptr;
    if (engine == nullptr)
        return 1;
    // Summed in 64 bits so that large cluster counts cannot wrap before the limit is tested.
    uint64_t capacity = 0;
    if (code->GlyphClusters != nullptr) {
        for (const XPL_TEXTCODE::GlyphCluster& cluster : *code->GlyphClusters)
            capacity += uint64_t(std::max(cluster.Count, 0));
    } else {
        capacity = code->Text.GetLength();
    }
    if (capacity > 0xFFFFFFFFu)
        return 1;
    const __DK_MATRIX identity = {1, 0, 0, 1, 0, 0};
    auto* out = capacity > 0 ? new __DK_POS[capacity]() : nullptr;
    // Goes in as the room and comes back as the number written, which can be smaller: a surrogate
    // pair without clusters has length 2 but one origin.
    uint32_t stored = uint32_t(capacity);
    {
        CEosAutoRWLock hold(engine->GetLock(), CEosAutoRWLock::kWrite);
        LayoutTextCode(nullptr, code, matrix != nullptr ? *matrix : identity, true, IsVertical(), out, &stored);
    }
    *origins = out;
    *count = stored;
    return 0;
}

// Finds the first character whose end lies past the point in reading direction. With ends 10, 20,
// 30 and x = 15 the index is 1 and the gap 5. The comparison is strict, so a point on the far edge
// gives the text length. Outside the box, or before a layout, the answer is -1.
int32_t CXPLText::GetCharIndexAtPoint(const XPL_TEXTCODE* code, bool clusterEnd, bool expanded, double x,
                                      double y) const
{
    if (code == nullptr || code->Positions == nullptr)
        return -1;
    const __DK_BOX& box = code->Bounds;
    if (x < box.x0 || x > box.x1 || y < box.y0 || y > box.y1)
        return -1;
    const int32_t n = int32_t(code->Text.GetLength());
    int32_t index = n;
    double gap = 0;
    if (ReadDirection != 0 && ReadDirection != 90 && ReadDirection != 180 && ReadDirection != 270)
        return 0;
    if (ReadDirection == 90 && n == 0)
        index = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double end = code->Positions[i];
        bool found = false;
        switch (ReadDirection) {
        case 0:
            found = end > x;
            gap = end - x;
            break;
        case 90:
            found = end > y;
            gap = end - y;
            break;
        case 180:
            found = end < x;
            gap = x - end;
            break;
        default:
            found = end < y;
            gap = y - end;
            break;
        }
        if (found) {
            index = i;
            break;
        }
    }
    if (clusterEnd && code->GlyphClusters != nullptr && code->GlyphClusters->size() == size_t(n)) {
        // Moves on to the last character that shares the glyph: with counts 1, 0, 0 a hit on index
        // 0 becomes 2.
        while (index < n - 1 && (*code->GlyphClusters)[size_t(index) + 1].Count == 0)
            ++index;
    }
    int32_t result = index;
    // An expanded index counts marked kernings as characters: marks at positions 1 and 3 turn
    // index 4 into 6. Stopping at the first later entry relies on ascending positions.
    if (expanded && code->Kernings != nullptr) {
        for (const XPL_TEXTCODE::KerningEntry& entry : *code->Kernings) {
            if (entry.Position < index) {
                result += entry.Mark ? 1 : 0;
            } else if (entry.Position == index) {
                if (entry.Mark && gap < entry.Distance)
                    result += 1;
            } else {
                break;
            }
        }
    }
    return result;
}

namespace {

// A device point in text space: false when the matrix cannot be inverted.
bool ToTextSpace(const __DK_MATRIX* matrix, double x, double y, __DK_POS& point)
{
    point = {x, y};
    if (matrix == nullptr)
        return true;
    __DK_MATRIX inverse;
    if (InvertDKMatrix(*matrix, inverse) == 0)
        return false;
    TransformDKPos(inverse, point);
    return true;
}

}  // namespace

// A matrix that cannot be inverted is answered with -1, like a miss.
int32_t CXPLText::GetCodeIndexAtPoint(const __DK_MATRIX* matrix, const XPL_TEXTCODE* code, bool clusterEnd,
                                      bool expanded, double x, double y) const
{
    __DK_POS point;
    if (code == nullptr || code->Positions == nullptr || !ToTextSpace(matrix, x, y, point))
        return -1;
    return GetCharIndexAtPoint(code, clusterEnd, expanded, point.x, point.y);
}

__DK_BOX CXPLText::GetCodeBounds(const XPL_TEXTCODE* code, int32_t first, int32_t last, bool expanded) const
{
    // A code that is not in this text's list gets an empty box.
    if (IndexOfTextCode(code) < 0)
        return {0, 0, 0, 0};
    return GetTextCodeRangeRect(code, ReadDirection, first, last, expanded);
}

// Where codes overlap, the first in list order wins. Nothing is measured here, so codes without
// positions are passed over.
int32_t CXPLText::HitTestCodes(const __DK_MATRIX* matrix, XPL_TEXTCODE** code, bool clusterEnd, bool expanded,
                               double x, double y) const
{
    if (code != nullptr)
        *code = nullptr;
    __DK_POS point;
    if (!ToTextSpace(matrix, x, y, point))
        return -1;
    for (XPL_TEXTCODE* c = TextCodes; c != nullptr; c = c->Next) {
        const int32_t index = GetCharIndexAtPoint(c, clusterEnd, expanded, point.x, point.y);
        if (index >= 0) {
            if (code != nullptr)
                *code = c;
            return index;
        }
    }
    return -1;
}

// Answers 0 only for a null box. The first code decides whether the text is measured now; that
// takes the engine's write lock.
int CXPLText::GetBoundingBox(__DK_BOX* box)
{
    if (box == nullptr)
        return 0;
    if (TextCodes == nullptr || TextCodes->Positions == nullptr)
        RemeasureAll();
    *box = {0, 0, 0, 0};
    bool set = false;
    // The first box is copied, not united with the zero box, which would pull the origin into the
    // result.
    for (const XPL_TEXTCODE* code = TextCodes; code != nullptr; code = code->Next) {
        if (code->Positions == nullptr)
            continue;
        *box = set ? UnionDKBox(*box, code->Bounds) : code->Bounds;
        set = true;
    }
    return 1;
}

// The limit is the area of a 128 by 128 square in device space. At scale 1 a size of 100 gives
// 10000 and stays with bitmaps, while 130 gives 16900 and uses outlines. The area is that of the
// enclosing box, so a turn by 45 degrees doubles it.
bool CXPLText::UsePathRendering(const __DK_MATRIX& matrix, double size)
{
    const __DK_BOX em = TransformDKBox(matrix, {0, 0, size, size});
    return (em.x1 - em.x0) * (em.y1 - em.y0) > 16384.0;
}

void CXPLText::Draw(ICPKOutputSystem* output, const __DK_MATRIX& matrix, const CXPLDrawParam* drawParam)
{
    CXPLFontEngine* engine = Context != nullptr ? Context->FontEngine : nullptr;
    if (engine == nullptr)
        return;
    CEosAutoRWLock hold(engine->GetLock(), CEosAutoRWLock::kWrite);
    // Text that paints nothing is still laid out, so its positions and bounds exist for later hit
    // tests.
    const bool measureOnly = output == nullptr || Invisible || (!Fill && !Stroke);
    const __DK_COLOR* fillColor = nullptr;
    const __DK_COLOR* strokeColor = nullptr;
    if (!measureOnly) {
        if (drawParam != nullptr) {
            // The getters only read the chain.
            auto* chain = const_cast<CXPLDrawParam*>(drawParam);
            fillColor = drawParam->FindFillColor();
            strokeColor = drawParam->FindStrokeColor();
            XPLSetBrushPenColor(output->GetBrush(), output->GetPen(), fillColor, strokeColor,
                                chain->GetJoin(false), drawParam->FindDash(), chain->GetCap(false), Alpha,
                                DKMatrixScaleX(matrix), chain->GetWidth(false), chain->GetMiterLimit(false));
        } else {
            static const __DK_COLOR black = [] {
                __DK_COLOR color;
                color.argb = 0xFF000000u;
                return color;
            }();
            // Without draw parameters both fill and stroke are black; the text's own Fill and
            // Stroke flags still decide which is painted.
            fillColor = &black;
            strokeColor = &black;
            XPLSetBrushPenColor(output->GetBrush(), output->GetPen(), fillColor, strokeColor, 0, nullptr, 0,
                                Alpha, DKMatrixScaleX(matrix), 0, 0);
        }
    }
    const double size = PointsToUnits(Size);
    // Stroking needs outlines. Filled text uses them when the output prefers them or the glyphs
    // are large on the device.
    bool usePaths = Stroke;
    if (!usePaths)
        usePaths = (output != nullptr && output->PrefersTextOutlines() != 0) || UsePathRendering(matrix, size);
    CXPLTextRenderContext context;
    context.InitFromText(this);
    engine->SelectFont(context.FontSpec);
    if (!measureOnly) {
        // A missing colour switches off that part for this drawing alone; the change is made in
        // the context, and the text keeps its flags.
        if (fillColor == nullptr)
            context.Fill = false;
        if (strokeColor == nullptr)
            context.Stroke = false;
    }

    IDKOutputPath* path = nullptr;
    std::unique_ptr<CXPLTextRenderer> renderer;
    __DK_BOX clip = {0, 0, 0, 0};
    if (!measureOnly) {
        if (usePaths) {
            path = output->CreatePath(nullptr);
            renderer = std::make_unique<CXPLTextPathRenderer>(&context, matrix, output, path, true);
        } else {
            renderer = std::make_unique<CXPLTextBitmapRenderer>(&context, matrix, output);
        }
        clip = output->GetClipBounds();
    }
    const bool vertical = IsVertical();
    for (XPL_TEXTCODE* code = TextCodes; code != nullptr; code = code->Next) {
        // Codes whose stored box lies outside the clip are skipped, both boxes being compared in
        // device space. A code without positions has no box to test, so it goes through the
        // layout.
        if (!measureOnly && code->Positions != nullptr) {
            const __DK_BOX box = TransformDKBox(matrix, code->Bounds);
            if (box.x1 < clip.x0 || box.x0 > clip.x1 || box.y1 < clip.y0 || box.y0 > clip.y1)
                continue;
        }
        LayoutTextCode(renderer.get(), code, matrix, measureOnly, vertical, nullptr, nullptr);
    }
    // The path renderer was given the path, so it is destroyed before the path goes back to the
    // output.
    renderer.reset();
    if (path != nullptr)
        output->ReleaseObject(path);
}

// Answers 1 for a null path or a text without codes, and 0 without an engine; in these cases the
// path is left untouched. Otherwise its old content is replaced by one figure per code, in text
// space when the matrix is null.
int CXPLText::GetOutlinePath(IDKOutputPath* path, const __DK_MATRIX* matrix)
{
    CXPLFontEngine* engine = Context != nullptr ? Context->FontEngine : nullptr;
    if (path == nullptr || TextCodes == nullptr)
        return 1;
    if (engine == nullptr)
        return 0;
    CEosAutoRWLock hold(engine->GetLock(), CEosAutoRWLock::kWrite);
    const __DK_MATRIX identity = {1, 0, 0, 1, 0, 0};
    const __DK_MATRIX& device = matrix != nullptr ? *matrix : identity;
    CXPLTextRenderContext context;
    context.InitFromText(this);
    engine->SelectFont(context.FontSpec);
    CXPLTextPathRenderer renderer(&context, device, nullptr, path, false);
    path->Reset();
    for (XPL_TEXTCODE* code = TextCodes; code != nullptr; code = code->Next) {
        path->BeginFigure();
        LayoutTextCode(&renderer, code, device, false, IsVertical(), nullptr, nullptr);
        path->CloseFigure();
    }
    return 0;
}
