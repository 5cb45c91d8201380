/*
 * Combines, copies and frees sparse styles field by field. The small merge helpers decide a single
 * field, the per-record ones apply them across a sub-record, and MergePart chooses between
 * sharing, copying and merging that record. MergeFontAndText and MergeStyle run MergePart over the
 * records, and InheritStyle sets a base and then fills from it. The base pointer ties these
 * together: it tells whether a record may be written or freed, so it has to stay valid and
 * unchanged until the records that depend on it are copied or released.
 */
#include "epub/css/EKStyle.h"

#include <new>

namespace {

// ---- Field rules: a source value is copied when it is set and either the
// merge overrides or the target's value is unset.

void MergeInt(int32_t& target, int32_t source, bool fill, int32_t unset = 0)
{
    // An unset source does not write, so a merge can add or replace a value but not clear one.
    // With unset given as -1, a source of 0 counts as a real value.
    if (source != unset && (!fill || target == unset))
        target = source;
}

void MergeLength(EKLength& target, const EKLength& source, bool fill)
{
    // Being set depends on the unit, not the number, so a margin of 0px is set and overrides an
    // earlier 10px.
    if (source.IsSet() && (!fill || !target.IsSet()))
        target = source;
}

void MergeColor(EKColor& target, const EKColor& source, bool fill)
{
    if (source.IsSet() && (!fill || !target.IsSet()))
        target = source;
}

void MergeString(CUnicodeString& target, const CUnicodeString& source, bool fill)
{
    if (!source.IsEmpty() && (!fill || target.IsEmpty()))
        target = source;
}

template <typename T>
void MergePointer(T*& target, T* source, bool fill)
{
    if (source && (!fill || !target))
        target = source;
}

template <typename T>
void MergeList(std::vector<T>& target, const std::vector<T>& source, bool fill)
{
    // Lists are replaced whole, not joined: overriding {A} with {B, C} leaves {B, C}, while
    // filling leaves {A}.
    if (&target != &source && !source.empty() && (!fill || target.empty()))
        target = source;
}

void MergeEdges(EKStyleEdges& t, const EKStyleEdges& s, bool fill)
{
    MergeLength(t.left, s.left, fill);
    MergeLength(t.top, s.top, fill);
    MergeLength(t.right, s.right, fill);
    MergeLength(t.bottom, s.bottom, fill);
}

// The four fields merge independently, so a keyword width kind can override an explicit one while
// the old width length stays beside it. The length counts only when widthKind is
// kEKBorderWidthExplicit.
void MergeSide(EKBorderSide& t, const EKBorderSide& s, bool fill)
{
    MergeInt(t.widthKind, s.widthKind, fill);
    MergeLength(t.width, s.width, fill);
    MergeInt(t.style, s.style, fill);
    MergeColor(t.color, s.color, fill);
}

bool IsRelativeUnit(int32_t unit)
{
    return unit == kEKUnitEm || unit == kEKUnitEx || unit == kEKUnitPercent;
}

// The factor a relative length stands for: its value for em and ex (an ex
// counts as a whole em), its value / 100 for a percentage.
double RelativeFactor(const EKLength& length)
{
    // Another unit would give back its raw value, so callers test IsRelativeUnit first.
    return length.unit == kEKUnitPercent ? length.value / 100.0 : length.value;
}

// Merges font sizes as nested or successive declarations, multiplying where one is relative to the
// other. With fill the source is the enclosing size: 1.5em inside 12pt becomes 18pt. With override
// the source is the later size: 150% applied to 12pt also gives 18pt.
void MergeFontSize(EKLength& target, const EKLength& source, bool fill)
{
    if (!source.IsSet())
        return;
    // A relative size is taken over unresolved, so a later call with a size further out can still
    // resolve it.
    if (!target.IsSet()) {
        target = source;
        return;
    }
    if (fill) {
        // An inner relative size resolves against the enclosing size.
        // Sizes compound through nesting, so the product is clamped again.
        if (source.unit != kEKUnitInitial && IsRelativeUnit(target.unit)) {
            // The result takes the source's unit: a target of 80% inside 2em becomes 1.6em, still
            // relative and open to the next enclosing size. An absolute target skips this and
            // stays as it is.
            target.value = ClampLengthValue(source.value * RelativeFactor(target));
            target.unit = source.unit;
        }
        return;
    }
    if (IsRelativeUnit(source.unit))
        target.value = ClampLengthValue(target.value * RelativeFactor(source));
    else
        target = source;
}

// relativeSize affects the font size alone. A relative line height is merged as a plain length
// here; InheritedLineHeight does its resolving.
void MergeFont(EKStyleFont& t, const EKStyleFont& s, bool fill, bool relativeSize)
{
    MergeList(t.families, s.families, fill);
    MergeInt(t.fontStyle, s.fontStyle, fill);
    MergeInt(t.fontWeight, s.fontWeight, fill);
    if (relativeSize)
        MergeFontSize(t.fontSize, s.fontSize, fill);
    else
        MergeLength(t.fontSize, s.fontSize, fill);
    MergeInt(t.fontVariant, s.fontVariant, fill);
    MergeColor(t.color, s.color, fill);
    MergeLength(t.lineHeight, s.lineHeight, fill);
    MergeList(t.faces, s.faces, fill);
}

void MergeText(EKStyleText& t, const EKStyleText& s, bool fill)
{
    // Alignment is unset at -1, unlike the other integers of this record.
    MergeInt(t.textAlign, s.textAlign, fill, -1);
    // The decoration bits are replaced as one value, not combined: overriding underline (1) with
    // overline (4) gives 4, not 5.
    MergeInt(t.textDecoration, s.textDecoration, fill);
    MergeInt(t.textTransform, s.textTransform, fill);
    MergeLength(t.textIndent, s.textIndent, fill);
    MergeLength(t.wordSpacing, s.wordSpacing, fill);
    MergeLength(t.letterSpacing, s.letterSpacing, fill);
    MergeInt(t.whiteSpace, s.whiteSpace, fill);
    MergeInt(t.direction, s.direction, fill);
    MergeInt(t.unicodeBidi, s.unicodeBidi, fill);
}

void MergeListRecord(EKStyleList& t, const EKStyleList& s, bool fill)
{
    MergeInt(t.type, s.type, fill);
    MergeInt(t.position, s.position, fill);
    MergeString(t.image, s.image, fill);
    MergePointer(t.imageResource, s.imageResource, fill);
}

void MergeTable(EKStyleTable& t, const EKStyleTable& s, bool fill)
{
    MergeInt(t.borderCollapse, s.borderCollapse, fill);
    MergeLength(t.spacingH, s.spacingH, fill);
    MergeLength(t.spacingV, s.spacingV, fill);
    MergeInt(t.captionSide, s.captionSide, fill);
    MergeInt(t.emptyCells, s.emptyCells, fill);
    MergeInt(t.tableLayout, s.tableLayout, fill);
}

void MergeBox(EKStyleBox& t, const EKStyleBox& s, bool fill)
{
    MergeInt(t.display, s.display, fill);
    MergeInt(t.floatMode, s.floatMode, fill);
    // Here 0 is a real value meaning that verticalAlignLength holds the alignment. If 0 were taken
    // as unset, a length could not override an earlier keyword.
    MergeInt(t.verticalAlign, s.verticalAlign, fill, -1);
    MergeLength(t.verticalAlignLength, s.verticalAlignLength, fill);
    MergeLength(t.width, s.width, fill);
    MergeLength(t.minWidth, s.minWidth, fill);
    MergeLength(t.maxWidth, s.maxWidth, fill);
    MergeLength(t.height, s.height, fill);
    MergeLength(t.minHeight, s.minHeight, fill);
    MergeLength(t.maxHeight, s.maxHeight, fill);
}

void MergeBackground(EKStyleBackground& t, const EKStyleBackground& s, bool fill)
{
    MergeColor(t.color, s.color, fill);
    MergeString(t.image, s.image, fill);
    MergePointer(t.imageResource, s.imageResource, fill);
    MergeInt(t.repeat, s.repeat, fill);
    MergeInt(t.attachment, s.attachment, fill);
    MergeLength(t.positionX, s.positionX, fill);
    MergeLength(t.positionY, s.positionY, fill);
}

void MergeBorder(EKStyleBorder& t, const EKStyleBorder& s, bool fill)
{
    MergeSide(t.left, s.left, fill);
    MergeSide(t.top, s.top, fill);
    MergeSide(t.right, s.right, fill);
    MergeSide(t.bottom, s.bottom, fill);
}

void MergeOutline(EKStyleOutline& t, const EKStyleOutline& s, bool fill)
{
    MergeSide(t.side, s.side, fill);
    MergeLength(t.offset, s.offset, fill);
}

void MergePageBreak(EKStylePageBreak& t, const EKStylePageBreak& s, bool fill)
{
    MergeInt(t.before, s.before, fill);
    MergeInt(t.inside, s.inside, fill);
    MergeInt(t.after, s.after, fill);
}

void MergeRuby(EKStyleRuby& t, const EKStyleRuby& s, bool fill)
{
    MergeInt(t.position, s.position, fill);
    MergeInt(t.align, s.align, fill);
}

// One sub-record of MergeStyle. A target without the record takes its base's
// object when it has a base, else a copy of the source's. A target whose
// record is its base's own object copies it before writing into it, so that
// merging never changes the base.
template <typename T, typename Merge>
bool MergePart(EKStyle* target, const EKStyle* source, T* EKStyle::*part, Merge merge)
{
    T* from = source->*part;
    if (!from)
        return true;
    T*& into = target->*part;
    if (!into) {
        if (target->base && target->base->*part)
            into = target->base->*part;
        else
            into = new (std::nothrow) T(*from);
        return into != nullptr;
    }
    // The target already shares the source's object, so there is nothing to merge, and going on
    // would only make a needless private copy.
    if (into == from)
        return true;
    // Copy before write: the old object still belongs to the base, so it is not deleted, and if
    // the allocation fails the target goes on sharing it unchanged.
    if (IsSharedPart(*target, part)) {
        T* own = new (std::nothrow) T(*into);
        if (!own)
            return false;
        into = own;
    }
    merge(*into, *from);
    return true;
}

// A failed allocation clears ok and no later call sets it again, so the caller can copy all the
// records and test once.
template <typename T>
void CopyPart(EKStyle* copy, const EKStyle* style, T* EKStyle::*part, bool& ok)
{
    if (style->*part) {
        copy->*part = new (std::nothrow) T(*(style->*part));
        ok = ok && (copy->*part) != nullptr;
    }
}

// Replaces a record shared with the base by a copy of its own.
template <typename T>
void OwnPart(EKStyle* style, T* EKStyle::*part)
{
    // The comparison is with the current base, so this has to run before style->base is changed.
    if (IsSharedPart(*style, part))
        style->*part = new T(*(style->*part));
}

template <typename T>
void FreePart(EKStyle* style, T* EKStyle::*part)
{
    // This reads the base's pointers, so the base must still exist. Setting the pointer to null
    // afterwards makes a second call harmless.
    if (!IsSharedPart(*style, part))
        delete (style->*part);
    style->*part = nullptr;
}

}  // namespace

EKStyle::~EKStyle()
{
    // A style already emptied by DestroyStyle may still be deleted, since its record pointers are
    // null by then.
    DestroyStyle(this);
}

// Records that the style shares with its base are copied like its own, so the clone does not
// depend on that base.
EKStyle* CloneStyle(const EKStyle* style, int64_t serial)
{
    if (!style)
        return nullptr;
    EKStyle* copy = new (std::nothrow) EKStyle;
    if (!copy)
        return nullptr;
    copy->serial = serial;
    bool ok = true;
    CopyPart(copy, style, &EKStyle::font, ok);
    CopyPart(copy, style, &EKStyle::text, ok);
    CopyPart(copy, style, &EKStyle::list, ok);
    CopyPart(copy, style, &EKStyle::table, ok);
    CopyPart(copy, style, &EKStyle::extraEdges, ok);
    CopyPart(copy, style, &EKStyle::box, ok);
    CopyPart(copy, style, &EKStyle::padding, ok);
    CopyPart(copy, style, &EKStyle::margin, ok);
    CopyPart(copy, style, &EKStyle::background, ok);
    CopyPart(copy, style, &EKStyle::border, ok);
    CopyPart(copy, style, &EKStyle::outline, ok);
    CopyPart(copy, style, &EKStyle::pageBreak, ok);
    CopyPart(copy, style, &EKStyle::ruby, ok);
    if (!ok) {
        // The copy has no base, so its destructor frees the records that were already made.
        delete copy;
        return nullptr;
    }
    return copy;
}

// Walks outwards to the first style that sets a line height. Example: the innermost style sets
// none, its parent has line height 1.5em and font size 2em, and the next one out has 12pt. The
// parent's size resolves to 24pt and the result is 36pt.
EKLength InheritedLineHeight(const std::vector<const EKStyle*>& innermostFirst)
{
    for (size_t k = 0; k < innermostFirst.size(); ++k) {
        const EKStyle* declaring = innermostFirst[k];
        if (!declaring || !declaring->font || !declaring->font->lineHeight.IsSet())
            continue;
        EKLength lineHeight = declaring->font->lineHeight;
        // The innermost element's own relative line height needs no conversion, as it refers to
        // that element's own font size.
        if (k == 0 || !IsRelativeUnit(lineHeight.unit))
            return lineHeight;
        // The declaring element's font size, resolved outwards.
        EKLength size;
        // Starts at the declaring style, not the innermost, because the line height refers to the
        // declarer's size. Once the size is absolute, further passes leave it alone.
        for (size_t outer = k; outer < innermostFirst.size(); ++outer)
            if (innermostFirst[outer] && innermostFirst[outer]->font)
                MergeFontSize(size, innermostFirst[outer]->font->fontSize, true);
        const double factor = RelativeFactor(lineHeight);
        // With no usable size in the stack the line height depends on the reader's size alone:
        // 150% becomes a factor of 1.5.
        if (!size.IsSet() || size.unit == kEKUnitInitial) {
            lineHeight.unit = kEKUnitDefaultSizeFactor;
            lineHeight.value = factor;
        } else if (IsRelativeUnit(size.unit)) {
            // The size is itself relative to the reader's, so the factors multiply: 1.5em on a
            // size of 2em gives 3.
            lineHeight.unit = kEKUnitDefaultSizeFactor;
            lineHeight.value = ClampLengthValue(factor * RelativeFactor(size));
        } else {
            lineHeight.unit = size.unit;
            lineHeight.value = ClampLengthValue(factor * size.value);
        }
        return lineHeight;
    }
    return EKLength();
}

// MergeStyle also goes through here for these four records, so a field added to one of them is
// merged on both paths once its record helper handles it.
int MergeFontAndText(EKStyle* target, const EKStyle* source, bool fill, bool relativeSize)
{
    if (!target || !source)
        return 0;
    MergePart(target, source, &EKStyle::font,
              [&](EKStyleFont& t, const EKStyleFont& s) { MergeFont(t, s, fill, relativeSize); });
    MergePart(target, source, &EKStyle::text,
              [&](EKStyleText& t, const EKStyleText& s) { MergeText(t, s, fill); });
    MergePart(target, source, &EKStyle::list,
              [&](EKStyleList& t, const EKStyleList& s) { MergeListRecord(t, s, fill); });
    MergePart(target, source, &EKStyle::table,
              [&](EKStyleTable& t, const EKStyleTable& s) { MergeTable(t, s, fill); });
    return 1;
}

// Serial, rule serials, usage and base are left alone. A new kind of sub-record has to be added
// here and also in CloneStyle, InheritStyle and DestroyStyle, or it would be lost, left shared
// with an old base, or leaked.
int MergeStyle(EKStyle* target, const EKStyle* source, bool fill)
{
    if (!target || !source)
        return 0;
    // Relative sizes are not resolved here: 1.2em overriding 10pt leaves 1.2em.
    MergeFontAndText(target, source, fill, false);
    const auto edges = [&](EKStyleEdges& t, const EKStyleEdges& s) { MergeEdges(t, s, fill); };
    MergePart(target, source, &EKStyle::extraEdges, edges);
    MergePart(target, source, &EKStyle::box,
              [&](EKStyleBox& t, const EKStyleBox& s) { MergeBox(t, s, fill); });
    MergePart(target, source, &EKStyle::padding, edges);
    MergePart(target, source, &EKStyle::margin, edges);
    MergePart(target, source, &EKStyle::background,
              [&](EKStyleBackground& t, const EKStyleBackground& s) { MergeBackground(t, s, fill); });
    MergePart(target, source, &EKStyle::border,
              [&](EKStyleBorder& t, const EKStyleBorder& s) { MergeBorder(t, s, fill); });
    MergePart(target, source, &EKStyle::outline,
              [&](EKStyleOutline& t, const EKStyleOutline& s) { MergeOutline(t, s, fill); });
    MergePart(target, source, &EKStyle::pageBreak,
              [&](EKStylePageBreak& t, const EKStylePageBreak& s) { MergePageBreak(t, s, fill); });
    MergePart(target, source, &EKStyle::ruby,
              [&](EKStyleRuby& t, const EKStyleRuby& s) { MergeRuby(t, s, fill); });
    return 1;
}

int InheritStyle(EKStyle* target, const EKStyle* source)
{
    if (!target || !source)
        return 0;
    if (target->base && target->base != source) {
        // The records shared with the old base become the style's own, so
        // that they are neither freed with the new base's rules nor lost.
        OwnPart(target, &EKStyle::font);
        OwnPart(target, &EKStyle::text);
        OwnPart(target, &EKStyle::list);
        OwnPart(target, &EKStyle::table);
        OwnPart(target, &EKStyle::extraEdges);
        OwnPart(target, &EKStyle::box);
        OwnPart(target, &EKStyle::padding);
        OwnPart(target, &EKStyle::margin);
        OwnPart(target, &EKStyle::background);
        OwnPart(target, &EKStyle::border);
        OwnPart(target, &EKStyle::outline);
        OwnPart(target, &EKStyle::pageBreak);
        OwnPart(target, &EKStyle::ruby);
    }
    // The base must be set before the merge, because MergePart takes missing records from
    // target->base. Set this way, a target holding only a font gets its font filled and points at
    // the source's other records.
    target->base = source;
    return MergeStyle(target, source, true);
}

// Records go first and the base last, since FreePart needs the base to tell shared records from
// owned ones.
void DestroyStyle(EKStyle* style)
{
    if (!style)
        return;
    FreePart(style, &EKStyle::font);
    FreePart(style, &EKStyle::text);
    FreePart(style, &EKStyle::list);
    FreePart(style, &EKStyle::table);
    FreePart(style, &EKStyle::extraEdges);
    FreePart(style, &EKStyle::box);
    FreePart(style, &EKStyle::padding);
    FreePart(style, &EKStyle::margin);
    FreePart(style, &EKStyle::background);
    FreePart(style, &EKStyle::border);
    FreePart(style, &EKStyle::outline);
    FreePart(style, &EKStyle::pageBreak);
    FreePart(style, &EKStyle::ruby);
    style->ruleSerials.clear();
    // Clearing keeps the vector's capacity, so the emptied style also asks for that memory to be
    // released.
    style->ruleSerials.shrink_to_fit();
    style->base = nullptr;
}
