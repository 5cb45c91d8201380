/*
 * Turns what was read for one text code into plain text, kerning entries keyed by character
 * position, and glyph clusters with one slot per character. OnElementStart takes over the previous
 * code's position; OnElementEnd joins the text runs, derives the kernings, drops the mixed content
 * and takes the owner's pending glyph transforms. Text has to be complete before kernings and
 * clusters are built, because both are checked against its length. The expanded text adds a space
 * for each kerning entry that layout has marked, so it depends on a layout having run.
 */
#include "drux/text/XPLTextCode.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLOwnedList.h"
#include "drux/schema/ValueTypes.h"
#include "drux/text/XEKText.h"
#include "drux/text/XPLText.h"
#include "foundation/TextForms.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace {

enum : int {
    kXPLClusterBadPosition = 21570257,
    kXPLClusterBadGlyphCount = 21570261,
    kXPLClusterBadCodeCount = 21570336,
    kXPLTextBadGlyphTransform = 1031,  // logged as a warning
};

// A word item of a bracket list as ASCII text; false for lists and for
// words with other characters.
bool WordText(const DK_ARRAY& item, std::string& out)
{
    if (item.kind != DK_ARRAY::kWord || item.word.empty())
        return false;
    out.clear();
    for (wchar_t ch : item.word) {
        // wchar_t is signed on some platforms, hence the lower bound as well; what passes fits a
        // char unchanged.
        if (ch <= 0 || ch > 0x7F)
            return false;
        out.push_back(char(ch));
    }
    return true;
}

// A word item read whole as a number of the type; false otherwise.
template <typename T>
bool WordValue(const DK_ARRAY& item, T& out)
{
    std::string text;
    T value{};
    if (!WordText(item, text))
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so "12px" would read as 12 without
    // the check on the end.
    if (ec != std::errc() || end != text.data() + text.size())
        return false;
    // Written only on success: BuildGlyphClusters ignores the result for adjustments and relies on
    // the old value surviving.
    out = value;
    return true;
}

}  // namespace

bool XPLWordValue(const DK_ARRAY& item, int64_t* out)
{
    return out != nullptr && WordValue(item, *out);
}

bool XPLWordValue(const DK_ARRAY& item, float* out)
{
    return out != nullptr && WordValue(item, *out);
}

// A kerning's position is the number of characters before it, and neighbouring kernings add up.
// The content "AB", 50, 30, "C" gives one entry at position 2 with value 80.
void XPL_TEXTCODE::BuildKerningEntries()
{
    delete Kernings;
    Kernings = nullptr;
    if (Content == nullptr)
        return;
    std::vector<KerningEntry> entries;
    int32_t count = 0;
    bool afterText = false;
    for (const MixedContent* item : *Content) {
        if (item == nullptr)
            continue;
        if (item->GetKind() == 0) {
            count += int32_t(static_cast<const TextContent*>(item)->Text.GetLength());
            afterText = true;
            continue;
        }
        const int32_t value = static_cast<const KerningContent*>(item)->Value;
        // A text item since the last kerning starts a new entry, even when that text is empty and
        // the position has not moved.
        if (afterText || entries.empty() || entries.back().Position != count) {
            KerningEntry entry;
            entry.Position = count;
            entry.Value = value;
            entries.push_back(entry);
        } else {
            entries.back().Value += value;
        }
        afterText = false;
    }
    const int32_t length = int32_t(Text.GetLength());
    std::vector<KerningEntry> kept;
    for (const KerningEntry& entry : entries) {
        // Only a kerning between two characters counts; one before the first or after the last is
        // dropped. If none is left, Kernings stays null, which the readers take as no kerning.
        if (entry.Position > 0 && entry.Position < length)
            kept.push_back(entry);
    }
    if (!kept.empty())
        Kernings = new std::vector<KerningEntry>(std::move(kept));
}

// Each record sets the cluster at its first character and empties those of the other characters it
// covers. In "afib", a record with position 1, code count 2 and one glyph fills cluster 1 and sets
// the count of cluster 2 to 0. A bad record ends the build with its code; clusters set before it
// stay.
int XPL_TEXTCODE::BuildGlyphClusters()
{
    const uint32_t length = Text.GetLength();
    if (CGTransforms == nullptr || CGTransforms->empty() || length == 0)
        return 0;
    FreeGlyphClusters();
    GlyphClusters = new std::vector<GlyphCluster>(length);
    for (const __XPL_CGTRANSFORM* record : *CGTransforms) {
        if (record == nullptr)
            continue;
        if (record->CodePosition < 0 || uint32_t(record->CodePosition) >= length)
            return kXPLClusterBadPosition;
        if (record->GlyphCount < 1)
            return kXPLClusterBadGlyphCount;
        // A glyph count is bounded by the glyph IDs the record gives (one
        // glyph without a list): a count beyond them names glyphs that do
        // not exist and fails like any other inconsistent record, before
        // anything of its size is made.
        const size_t listed = record->Glyphs != nullptr ? record->Glyphs->list.size() : 0;
        if (size_t(record->GlyphCount) > std::max<size_t>(listed, 1))
            return kXPLClusterBadGlyphCount;
        GlyphCluster& cluster = (*GlyphClusters)[size_t(record->CodePosition)];
        const size_t used = std::min(size_t(record->GlyphCount), listed);
        // There is at least one entry even without a glyph list; an entry whose ID is missing,
        // unreadable or negative keeps its default glyph.
        cluster.Entries.assign(std::max<size_t>(used, 1), GlyphEntry());
        for (size_t j = 0; j < used; ++j) {
            int64_t glyph = 0;
            if (WordValue(record->Glyphs->list[j], glyph) && glyph >= 0)
                cluster.Entries[j].Glyph = glyph;
        }
        cluster.Count = int32_t(std::max<size_t>(used, 1));
        if (record->AdvancedPositions != nullptr) {
            for (const DK_ARRAY* list : *record->AdvancedPositions) {
                int64_t index = 0;
                if (list == nullptr || list->list.size() < 2 || !WordValue(list->list[0], index))
                    continue;
                // Entries past the cluster's count are never laid out, so
                // an adjustment of one changes nothing.
                if (index < 0 || index >= record->GlyphCount || size_t(index) >= cluster.Entries.size())
                    continue;
                GlyphEntry& entry = cluster.Entries[size_t(index)];
                // The list holds an entry index followed by up to three values in this order: "1
                // 20 5" gives entry 1 an extra advance of 20 and an x offset of 5, leaving its y
                // offset alone.
                float* targets[] = {&entry.ExtraAdvance, &entry.XOffset, &entry.YOffset};
                for (size_t k = 1; k < list->list.size() && k <= 3; ++k)
                    WordValue(list->list[k], *targets[k - 1]);
            }
        }
        if (record->CodeCount < 1)
            return kXPLClusterBadCodeCount;
        // Summed in 64 bits so that a large code count cannot wrap, then cut to the text: position
        // 1 with count 10 in four characters ends at 3.
        const uint64_t last = std::min<uint64_t>(uint64_t(record->CodePosition) + uint64_t(record->CodeCount) - 1,
                                                 length - 1);
        for (uint64_t k = uint64_t(record->CodePosition) + 1; k <= last; ++k)
            (*GlyphClusters)[size_t(k)].Count = 0;
    }
    return 0;
}

void XPL_TEXTCODE::FreeGlyphClusters()
{
    delete GlyphClusters;
    GlyphClusters = nullptr;
}

void XPL_TEXTCODE::GetExpandedText(CUnicodeString& out) const
{
    std::wstring text(Text.GetBuffer(), Text.GetLength());
    if (Kernings != nullptr) {
        size_t inserted = 0;
        for (const KerningEntry& entry : *Kernings) {
            if (!entry.Mark)
                continue;
            // Positions refer to the text without the added spaces, so each one shifts by the
            // spaces already inserted: marks at 1 and 3 turn "abcd" into "a bc d". This needs the
            // entries in ascending order, which BuildKerningEntries produces.
            const size_t at = std::min(text.size(), size_t(entry.Position) + inserted);
            text.insert(at, 1, L' ');
            ++inserted;
        }
    }
    out = text.c_str();
}

// Counts by the same marks as GetExpandedText, without building the string; the two must change
// together, as character indices into the expanded text depend on both.
uint32_t XPL_TEXTCODE::GetExpandedLength() const
{
    uint32_t length = Text.GetLength();
    if (Kernings != nullptr) {
        for (const KerningEntry& entry : *Kernings)
            length += entry.Mark ? 1 : 0;
    }
    return length;
}

__XPL_CGTRANSFORM::~__XPL_CGTRANSFORM()
{
    delete Glyphs;
    XPLDeleteOwnedList(AdvancedPositions);
}

XPL_TEXTCODE::~XPL_TEXTCODE()
{
    delete CharDistance;
    FreeGlyphClusters();
    delete[] Positions;
    delete Kernings;
    XPLDeleteOwnedList(CGTransforms);
    XPLDeleteOwnedList(Content);
}

int XPL_TEXTCODE::OnElementStart(CXPLText* owner)
{
    if (owner == nullptr)
        return 1;
    // Must run before this code joins the parsed list, or back() would be the code itself. The
    // first code of a text keeps its own x and y.
    if (owner->ParsedTextCodes != nullptr && !owner->ParsedTextCodes->empty()) {
        const XPL_TEXTCODE* previous = owner->ParsedTextCodes->back();
        x = previous->x;
        y = previous->y;
    }
    return 0;
}

int XPL_TEXTCODE::OnElementEnd(CXPLText* owner)
{
    if (owner == nullptr)
        return 5;
    if (Content != nullptr) {
        for (MixedContent* item : *Content) {
            if (item == nullptr || item->GetKind() != 0)
                continue;
            // A reference, so unescaping changes the content item itself. BuildKerningEntries
            // measures these same runs afterwards, and its positions would count the escape
            // characters otherwise.
            CUnicodeString& run = static_cast<TextContent*>(item)->Text;
            const wchar_t* buffer = run.GetBuffer();
            bool escaped = false;
            for (uint32_t i = 0; i < run.GetLength() && !escaped; ++i)
                escaped = buffer[i] == L'\\';
            if (escaped)
                UnescapeUnicodeText(run);
            Text += run;
        }
    }
    BuildKerningEntries();
    XPLDeleteOwnedList(Content);
    if (owner->PendingTransforms != nullptr && !owner->PendingTransforms->empty()) {
        XPLDeleteOwnedList(CGTransforms);
        // The list changes hands whole; clearing the owner's pointer keeps its destructor from
        // freeing it again and the next code from taking it too.
        CGTransforms = owner->PendingTransforms;
        owner->PendingTransforms = nullptr;
        // The specific failure code is not kept: any bad record yields one warning with the
        // owner's ID, and reading goes on.
        if (BuildGlyphClusters() != 0 && owner->Context != nullptr)
            owner->Context->ParseLog.AddWarningNumber(kXPLTextBadGlyphTransform, owner->ID);
    }
    return 0;
}

void XPL_TEXTCODE::Assign(const __DK_TEXTCODEINFO& info)
{
    x = info.x;
    y = info.y;
    delete CharDistance;
    // A null pointer stands for an absent character distance, which differs from a distance of 0.
    CharDistance = info.HasCharDistance ? new double(info.CharDistance) : nullptr;
    CharSpace = info.CharSpace;
    WordSpace = info.WordSpace;
    UnderLine = info.UnderLine;
    DeleteLine = info.DeleteLine;
    Text = info.Text != nullptr ? info.Text : L"";
    // Clusters and end positions were derived from the old text and would be indexed wrongly with
    // the new one; the code has no positions until it is laid out again.
    FreeGlyphClusters();
    delete[] Positions;
    Positions = nullptr;
    PositionCount = 0;
}

// Returns 1 when the entry exists, else 0 with position -1 and value 0. Either output may be null.
int XPL_TEXTCODE::GetKerning(uint32_t index, int32_t* position, int32_t* value) const
{
    const KerningEntry* entry = GetKerningEntry(index);
    if (position != nullptr)
        *position = entry != nullptr ? entry->Position : -1;
    if (value != nullptr)
        *value = entry != nullptr ? entry->Value : 0;
    return entry != nullptr ? 1 : 0;
}

// The pointer leads into the Kernings vector, so it dies when BuildKerningEntries replaces that
// vector.
const XPL_TEXTCODE::KerningEntry* XPL_TEXTCODE::GetKerningEntry(uint32_t index) const
{
    if (Kernings == nullptr || index >= Kernings->size())
        return nullptr;
    return &(*Kernings)[index];
}

// This overload and the next unwrap a content item and pass its string or integer to the general
// converter, whose result they return; a null target gives 5.
int XPLConvertText(XPL_TEXTCODE::TextContent* target, const XMLSAXValue& value)
{
    if (target == nullptr)
        return 5;
    return XPLConvertText(&target->Text, value);
}

int XPLConvertText(XPL_TEXTCODE::KerningContent* target, const XMLSAXValue& value)
{
    if (target == nullptr)
        return 5;
    return XPLConvertText(&target->Value, value);
}
