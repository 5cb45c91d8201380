/*
 * Builds a flat list of paragraphs from the graphics of a document's pages, reading pages only as
 * far as a caller needs. Start sets the root and the style cache that the later calls rely on;
 * Prepare then walks the pages in order and hands each to BuildPage. There a processor that lives
 * for one page turns the units into groups (a visual line of text or a picture), moves pictures
 * next to their nearest group, marks where paragraphs start and appends the finished paragraphs to
 * the builder's list. Paragraphs therefore do not span pages, while styles are shared between
 * pages through the cache.
 */
#include "drux/text/structure/XPLStructureAutoBuilder.h"

#include "drux/core/XEKIdentifiers.h"
#include "drux/core/XPLDocument.h"
#include "drux/core/kit/XEKTextLine.h"
#include "drux/core/kit/XEKTextSearch.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLDrawParam.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLLayer.h"
#include "drux/pages/XPLPage.h"
#include "drux/pages/XPLPageBlock.h"
#include "drux/pages/XPLPageHolder.h"
#include "drux/pages/XPLPageText.h"
#include "drux/reflow/XPLDispPiece.h"
#include "drux/text/XPLPieceStyle.h"
#include "drux/text/XPLStyleTable.h"
#include "drux/text/XPLText.h"
#include "drux/text/fonts/XPLFontDescription.h"
#include "drux/text/structure/XPLStructureRoot.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <limits>
#include <map>
#include <string>

// ---- The style cache ------------------------------------------------------------------------------
// The piece styles made so far, one per font and fill colour.

class SABStyleCache {
public:
    explicit SABStyleCache(CXPLStyleTable* table) : m_table(table) {}

    // The style of the paragraphs whose first line's dominant font is the
    // key and whose colour comes from the source: made in the table on
    // first need, the default style without a key or a table, or when the
    // style cannot be made.
    CXPLPieceStyle* StyleFor(const XPL_FONTSPEC* key, CXPLDrawParam* colourSource);
    // Forgets the pointers only: the styles stay with the table, and DefaultStyle is left for the
    // builder to renew.
    void Clear() { m_entries.clear(); }

    // Null until MakeDefaultStyle succeeds, so StyleFor can return null.
    CXPLPieceStyle* DefaultStyle = nullptr;  // owned by the table

private:
    // A copy of a font description with its own name, and a fill colour.
    struct Key {
        bool HasFont = false;
        bool HasName = false;
        std::wstring Name;
        double Size = 0;
        int32_t StyleFlags = 0;
        int32_t FontType = 0;
        // Alpha, red, green, blue. Opaque black stands when StyleFor gets no colour source.
        int32_t Colour[4] = {255, 0, 0, 0};
    };
    struct KeyOrder {
        bool operator()(const Key& a, const Key& b) const;
    };

    CXPLStyleTable* m_table;  // not owned
    std::map<Key, CXPLPieceStyle*, KeyOrder> m_entries;  // styles owned by the table
};

// Orders keys by the cheap fields first and by the name last. Two keys share a style when neither
// sorts before the other.
bool SABStyleCache::KeyOrder::operator()(const Key& a, const Key& b) const
{
    if (a.HasFont != b.HasFont)
        return !a.HasFont;
    // Byte order is not numeric order, but the map needs only an order, not a meaningful one.
    if (const int colours = std::memcmp(a.Colour, b.Colour, sizeof(a.Colour)); colours != 0)
        return colours < 0;
    // Sizes closer than 0.0001 count as equal, so 10.5 and 10.50005 do not split into two styles
    // through rounding.
    if (std::fabs(a.Size - b.Size) > 1e-4)
        return a.Size < b.Size;
    if (a.StyleFlags != b.StyleFlags)
        return a.StyleFlags < b.StyleFlags;
    if (a.FontType != b.FontType)
        return a.FontType < b.FontType;
    if (a.HasName != b.HasName)
        return !a.HasName;
    return a.Name < b.Name;
}

namespace {

// The fill colour a drawing parameter gives (alpha, red, green, blue): all
// 0 when its chain has none; opaque black without a parameter.
void SABFillColour(CXPLDrawParam* drawParam, int32_t colour[4])
{
    colour[0] = 255;
    colour[1] = colour[2] = colour[3] = 0;
    if (drawParam == nullptr)
        return;
    DKColorARGB argb{0, 0, 0, 0};
    drawParam->GetFillARGB(&argb, false);
    colour[0] = argb.alpha;
    colour[1] = argb.red;
    colour[2] = argb.green;
    colour[3] = argb.blue;
}

// Italic and bold of a style from the font's style flags.
void SABStyleAndWeight(int32_t flags, int32_t& style, int32_t& weight)
{
    // Whole values are matched, not single bits: 1 and 16 give bold, 2 italic, 3 and 18 both. A
    // value outside the list, such as 0, gives a plain style.
    switch (flags) {
    case 1:
    case 16:
        style = 0;
        weight = 1;
        break;
    case 2:
        style = 1;
        weight = 0;
        break;
    case 3:
    case 18:
        style = 1;
        weight = 1;
        break;
    default:
        style = 0;
        weight = 0;
        break;
    }
}

}  // namespace

CXPLPieceStyle* SABStyleCache::StyleFor(const XPL_FONTSPEC* font, CXPLDrawParam* colourSource)
{
    if (font == nullptr || m_table == nullptr)
        return DefaultStyle;
    // The key copies the name and the numbers, so a cached entry does not depend on the text unit
    // whose font it came from.
    Key key;
    key.HasFont = true;
    key.HasName = font->FontName != nullptr;
    if (key.HasName)
        key.Name = font->FontName;
    key.Size = font->Size;
    key.StyleFlags = font->StyleFlags;
    key.FontType = font->FontType;
    if (colourSource != nullptr)
        SABFillColour(colourSource, key.Colour);
    if (const auto found = m_entries.find(key); found != m_entries.end())
        return found->second;

    CXPLPieceStyle* style = nullptr;
    // A failure is not cached: the next paragraph with this font and colour tries again.
    if (m_table->NewStyle(&style) != 0 || style == nullptr)
        return DefaultStyle;
    __XEK_PIECESTYLEFONTINFO fontInfo;
    // Points into key.Name, so the key may be moved into the map only after AddFont has run.
    fontInfo.Name = key.HasName ? key.Name.c_str() : nullptr;
    fontInfo.Size = key.Size;
    fontInfo.Encoding = nullptr;
    SABStyleAndWeight(key.StyleFlags, fontInfo.Style, fontInfo.Weight);
    style->AddFont(&fontInfo);
    __XEK_PIECESTYLETEXTINFO text;
    text.Alpha = key.Colour[0];
    text.Red = key.Colour[1];
    text.Green = key.Colour[2];
    text.Blue = key.Colour[3];
    // Alignment, indent and spacing are the same for every style made here; only font and colour
    // vary with the key.
    text.Align = 0;
    text.Indent = 2.0;
    text.LineGap = 1.0;
    text.ParaSpacing = 0.0;
    style->SetText(&text);
    m_entries.emplace(std::move(key), style);
    return style;
}

namespace {

// ---- The groups of a page -------------------------------------------------------------------------

constexpr int32_t kSABTextGroup = kXPLUnitText;
// The starting best cost in PlacePictures. A group whose cost is this high or higher cannot win,
// and a picture without a winner stays where it is.
constexpr double kSABNoPlace = 1000000.0;
// Bit of SABLineGroup::Flags: the picture has had its one search for a place.
constexpr uint32_t kSABPlaced = 1;
// Pictures are placed by comparing each with every group of its page; a
// page of more groups than this keeps its pictures where its content
// lists them, so that a page of very many objects cannot hold the reader
// up for minutes.
constexpr size_t kSABMaxPlacedGroups = 8192;

// One font of a line's style vote.
struct SABCandidate {
    // Points into the text unit, so the page's units must stay alive until BuildParagraphs has
    // finished.
    const XPL_FONTSPEC* Font = nullptr;    // the text unit's
    CXPLDrawParam* DrawParam = nullptr;    // the reference's
    int32_t Weight = 0;
};

// Where a run of a text group's lines ends and which reference placed it.
struct SABRun {
    uint32_t LineCount = 0;
    CXPLGraphicRef* Reference = nullptr;  // not owned
};

// One picture or one visual line of text of a page.
struct SABLineGroup {
    int32_t Kind = kSABTextGroup;
    __DK_BOX Box{0, 0, 0, 0};
    int32_t Rotation = 0;
    std::unique_ptr<CXPLDispImagePiece> Picture;
    std::vector<std::unique_ptr<XPL_PAGETEXTLINE>> Lines;  // runs placed in page space
    bool StartsParagraph = false;
    SABCandidate Candidates[3];
    // Weight of the votes turned away since a candidate was last replaced.
    int32_t OverflowWeight = 0;
    int32_t CandidateCount = 0;
    // Index into Candidates; -1 until GetDominant has chosen.
    int32_t Dominant = -1;
    uint32_t Flags = 0;
    std::vector<SABRun> Runs;

    bool IsText() const { return Kind == kSABTextGroup && Picture == nullptr; }

    // Keeps at most three fonts, told apart by UnitID. Once the slots are full, the weight of
    // further fonts gathers in OverflowWeight, and when that exceeds the lightest candidate the
    // font voting at that moment takes its slot. With weights 5, 3 and 4, a new font of 2 is
    // turned away (3 is not below 2); another of 2 raises the overflow to 4 and replaces the 3,
    // entering with its own weight of 2. Votes must come before GetDominant, whose choice is kept.
    void Vote(const SABCandidate& candidate)
    {
        for (int32_t i = 0; i < CandidateCount; ++i) {
            if (Candidates[i].Font->UnitID == candidate.Font->UnitID) {
                Candidates[i].Weight += candidate.Weight;
                return;
            }
        }
        if (CandidateCount < 3) {
            Candidates[CandidateCount++] = candidate;
            return;
        }
        OverflowWeight += candidate.Weight;
        int32_t lightest = 0;
        for (int32_t i = 1; i < CandidateCount; ++i) {
            if (Candidates[i].Weight < Candidates[lightest].Weight)
                lightest = i;
        }
        if (Candidates[lightest].Weight < OverflowWeight) {
            Candidates[lightest] = candidate;
            OverflowWeight = 0;
        }
    }

    // The heaviest candidate (the first of equally heavy ones), computed
    // once; null without candidates.
    const SABCandidate* GetDominant()
    {
        if (CandidateCount == 0)
            return nullptr;
        if (Dominant < 0) {
            Dominant = 0;
            for (int32_t i = 1; i < CandidateCount; ++i) {
                if (Candidates[i].Weight > Candidates[Dominant].Weight)
                    Dominant = i;
            }
        }
        return &Candidates[Dominant];
    }
};

// Expects x0 <= x1 and y0 <= y1 in both boxes. An all-zero box is not treated as empty: it would
// stretch the result to the origin.
__DK_BOX SABUnion(const __DK_BOX& a, const __DK_BOX& b)
{
    return __DK_BOX{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

bool SABHorizontal(int32_t rotation)
{
    return rotation == 0 || rotation == 180;
}

// Whether the two groups' dominant fonts differ in size by more than 0.95
// or, both with drawing parameters, in fill colour; a group without a
// dominant font differs from one with.
bool SABStyleChanges(SABLineGroup& previous, SABLineGroup& group)
{
    const SABCandidate* a = previous.GetDominant();
    const SABCandidate* b = group.GetDominant();
    // Two groups without a font count as alike.
    if (a == nullptr || b == nullptr)
        return (a == nullptr) != (b == nullptr);
    const double difference = a->Font->Size - b->Font->Size;
    // Small differences are tolerated: 12 after 11.5 goes on in the same style, 12 after 11 is a
    // change.
    if (difference > 0.95 || difference < -0.95)
        return true;
    // A missing parameter on either side skips the colour test rather than counting as black.
    if (a->DrawParam == nullptr || b->DrawParam == nullptr)
        return false;
    int32_t first[4];
    int32_t second[4];
    SABFillColour(a->DrawParam, first);
    SABFillColour(b->DrawParam, second);
    return std::memcmp(first, second, sizeof(first)) != 0;
}

// Whether the group starts a paragraph after the previous text group.
bool SABStartsParagraph(SABLineGroup& previous, SABLineGroup& group)
{
    // Only the axis matters here: rotations 0 and 180 count as alike, and so do 90 and 270.
    if (SABHorizontal(previous.Rotation) != SABHorizontal(group.Rotation))
        return true;
    const __DK_BOX& g = group.Box;
    const __DK_BOX& q = previous.Box;
    const bool horizontal = SABHorizontal(group.Rotation);
    // The line's extent across its reading direction, which serves as the unit for the distance
    // test below.
    const double thickness = horizontal ? std::fabs(g.y1 - g.y0) : std::fabs(g.x1 - g.x0);
    // How far this line's end lies beyond the previous line's end, in this line's reading
    // direction. A previous line that stopped well short is taken as the last of its paragraph.
    // With a thickness of 10, a line ending at x 400 after one ending at 300 advances 100, more
    // than 30, and starts a paragraph; one ending at 320 does not. A line that ends earlier gives
    // a negative advance and passes.
    double advance = 0;
    switch (group.Rotation) {
    case 0:
        advance = g.x1 - q.x1;
        break;
    case 90:
        advance = g.y1 - q.y1;
        break;
    case 180:
        advance = q.x0 - g.x0;
        break;
    default:
        advance = q.y0 - g.y0;
        break;
    }
    if (advance > 3 * thickness)
        return true;
    return SABStyleChanges(previous, group);
}

// ---- The work on one page ---------------------------------------------------------------------------

class SABPieceProcessor {
public:
    SABPieceProcessor(std::vector<std::unique_ptr<CXPLAutoBuildParagraph>>& paragraphs, SABStyleCache& styles,
                      int64_t pageID)
        : m_paragraphs(paragraphs), m_styles(styles), m_pageID(pageID)
    {
    }

    void ProcessUnits(const std::vector<CXPLBaseUnit*>& units);
    void BuildParagraphs();

private:
    void ProcessReference(CXPLGraphicRef* reference);
    void ProcessText(CXPLGraphicRef* reference, CXPLText* text);
    void AddPicture(int32_t kind, std::unique_ptr<CXPLDispImagePiece> picture, const __DK_BOX& box);
    void StartTextGroup(std::unique_ptr<XPL_PAGETEXTLINE> record, CXPLText* text, CXPLGraphicRef* reference);
    void PlacePictures();
    void MarkParagraphStarts();
    void StartParagraph();
    void FinishParagraph();
    void AddTextGroup(SABLineGroup& group);

    std::vector<std::unique_ptr<CXPLAutoBuildParagraph>>& m_paragraphs;  // the builder's
    SABStyleCache& m_styles;                                              // the builder's
    // In content order until PlacePictures moves the pictures. Groups are held by pointer, so
    // m_currentGroup stays valid while the vector grows.
    std::vector<std::unique_ptr<SABLineGroup>> m_groups;
    std::unique_ptr<CXPLAutoBuildParagraph> m_paragraph;
    int64_t m_pageID = 0;
    // The last line kept, against which the next one is compared. It points into a record held by
    // a group, so it must be dropped before that group's lines are cleared.
    XEK_TEXTLINE* m_previousLine = nullptr;  // owned by a group
    SABLineGroup* m_currentGroup = nullptr;  // owned by m_groups
    // Carried from group to group, so that the later lines of a paragraph get the style of its
    // first line whatever their own fonts are.
    const XPL_FONTSPEC* m_styleKey = nullptr;
    CXPLDrawParam* m_colourSource = nullptr;
};

void SABPieceProcessor::ProcessUnits(const std::vector<CXPLBaseUnit*>& units)
{
    for (CXPLBaseUnit* unit : units) {
        if (unit == nullptr)
            continue;
        const int32_t kind = unit->GetUnitKind();
        if (kind == kXPLUnitGraphicRef) {
            auto* reference = static_cast<CXPLGraphicRef*>(unit);
            if (reference->GetUnit() != nullptr)
                ProcessReference(reference);
        } else if (kind == kXPLUnitPageBlock) {
            auto* block = static_cast<CXPLPageBlock*>(unit);
            // A page block becomes one picture as a whole when its flag is 1; any other block in
            // the list adds nothing.
            if (static_cast<int32_t>(block->Flag) != 1)
                continue;
            const __DK_BOX box = block->GetBounds();
            AddPicture(kXPLUnitPageBlock, std::make_unique<CXPLDispImagePiece>(m_pageID, block), box);
        }
    }
}

void SABPieceProcessor::ProcessReference(CXPLGraphicRef* reference)
{
    CXPLGraphicUnit* unit = reference->GetUnit();
    const int32_t kind = unit->GetUnitKind();
    switch (kind) {
    case kXPLUnitPath:
    case kXPLUnitImage:
    case kXPLUnitAudio:
    case kXPLUnitVideo:
    case kXPLUnitCompositeGraphicUnit:
    case kXPLUnitShading:
    case kXPLUnitPattern: {
        const __DK_BOX* bounds = reference->GetRefBoundary();
        // Without a boundary the picture is placed as if it stood at the origin.
        const __DK_BOX box = bounds != nullptr ? *bounds : __DK_BOX{0, 0, 0, 0};
        AddPicture(kind, std::make_unique<CXPLDispImagePiece>(m_pageID, reference), box);
        break;
    }
    case kXPLUnitText:
        if (auto* text = dynamic_cast<CXPLText*>(unit))
            ProcessText(reference, text);
        break;
    default:
        break;
    }
}

// Leaves m_currentGroup and m_previousLine alone, so text that comes after a picture can still
// join the line that was open before it.
void SABPieceProcessor::AddPicture(int32_t kind, std::unique_ptr<CXPLDispImagePiece> picture, const __DK_BOX& box)
{
    auto group = std::make_unique<SABLineGroup>();
    group->Kind = kind;
    group->Box = box;
    group->Picture = std::move(picture);
    m_groups.push_back(std::move(group));
}

// Takes the unit's text codes one by one: each is dropped as a repeat, joined to the open line, or
// made the start of a new group. The open line carries over from one reference to the next, so a
// visual line may be made of several text units; Runs records which reference placed which part.
void SABPieceProcessor::ProcessText(CXPLGraphicRef* reference, CXPLText* text)
{
    for (const XPL_TEXTCODE* code = text->TextCodes; code != nullptr; code = code->Next) {
        // The run placed on the page: its box and rotation in page space.
        auto record = std::make_unique<XPL_PAGETEXTLINE>(*code, reference->CTM, text->ReadDirection);
        XEK_TEXTLINE& line = record->Get();
        if (m_currentGroup == nullptr || m_groups.empty()) {
            StartTextGroup(std::move(record), text, reference);
            continue;
        }
        if (m_previousLine != nullptr && m_previousLine->IsSameLine(line)) {
            // The same text drawn again at almost the same place (bold by
            // overprinting) counts once.
            if (m_previousLine->IsDuplicateOf(line, true))
                continue;
            // Must come before m_previousLine moves on, since the gap belongs to the end of the
            // earlier run.
            m_previousLine->AppendWordGap(line);
            m_currentGroup->Box = SABUnion(m_currentGroup->Box, line.GetDeviceRect());
            m_previousLine = &line;
            m_currentGroup->Lines.push_back(std::move(record));
            continue;
        }
        // The finished line's end is settled only now that the line after it is known. The last
        // text line of a page has no successor and does not get this step.
        if (m_previousLine != nullptr) {
            const auto& lines = m_currentGroup->Lines;
            const XEK_TEXTLINE* before = lines.size() >= 2 ? &lines[lines.size() - 2]->Get() : nullptr;
            m_previousLine->JoinLineEnd(before, &line);
        }
        // Closes this reference's share of the old group before the new one opens. If its first
        // code already begins a new line, the run is empty: after a run ending at 2, this one ends
        // at 2 as well, and AddTextGroup skips it for lack of text.
        m_currentGroup->Runs.push_back(
            SABRun{static_cast<uint32_t>(m_currentGroup->Lines.size()), reference});
        StartTextGroup(std::move(record), text, reference);
    }
    if (m_currentGroup != nullptr)
        m_currentGroup->Runs.push_back(SABRun{static_cast<uint32_t>(m_currentGroup->Lines.size()), reference});
}

void SABPieceProcessor::StartTextGroup(std::unique_ptr<XPL_PAGETEXTLINE> record, CXPLText* text,
                                       CXPLGraphicRef* reference)
{
    auto group = std::make_unique<SABLineGroup>();
    group->Kind = kSABTextGroup;
    group->Rotation = record->Get().Rotation;
    group->Box = record->Get().GetDeviceRect();
    // Taken before the record is moved into the group; moving the pointer does not move the record
    // itself.
    m_previousLine = &record->Get();
    group->Lines.push_back(std::move(record));
    // The vote weighs as much as the unit has text codes, capped so that the cast to a signed
    // number cannot overflow.
    group->Vote(SABCandidate{&text->FontSpec, reference->GetDrawParamUnit(),
                             static_cast<int32_t>(std::min<uint32_t>(text->GetTextCodeCount(), INT32_MAX))});
    m_currentGroup = group.get();
    m_groups.push_back(std::move(group));
}

// Moves each picture directly behind the group nearest to it, text or picture. Text groups keep
// their order among themselves, which MarkParagraphStarts relies on.
void SABPieceProcessor::PlacePictures()
{
    if (m_groups.size() > kSABMaxPlacedGroups)
        return;
    size_t i = 0;
    while (i < m_groups.size()) {
        SABLineGroup& picture = *m_groups[i];
        if (picture.IsText() || (picture.Flags & kSABPlaced) != 0) {
            ++i;
            continue;
        }
        // Set before the search, so a picture is placed once. Each pass either steps forward or
        // marks one more picture, so the loop ends even though a move does not advance i.
        picture.Flags |= kSABPlaced;
        size_t winner = m_groups.size();
        double best = kSABNoPlace;
        for (size_t j = 0; j < m_groups.size(); ++j) {
            if (j == i)
                continue;
            const __DK_BOX& other = m_groups[j]->Box;
            // Compares top left corners, with height counting a hundred times as much as sideways
            // distance. A group 2 lower and 50 aside costs 2.5; one at the same height but 200
            // aside costs 2 and wins. On a tie the earlier group is kept.
            const double cost = std::fabs(picture.Box.y0 - other.y0) + 0.01 * std::fabs(picture.Box.x0 - other.x0);
            if (cost < best) {
                best = cost;
                winner = j;
            }
        }
        if (winner == m_groups.size()) {
            ++i;
            continue;
        }
        // The picture goes right after the winner; the groups between them
        // shift, and the position is looked at again.
        std::unique_ptr<SABLineGroup> moved = std::move(m_groups[i]);
        m_groups.erase(m_groups.begin() + static_cast<std::ptrdiff_t>(i));
        // Erasing shifts a later winner down by one. With i 1 and winner 4, the winner is then at
        // 3 and the picture goes in at 4; with i 4 and winner 1, nothing before it shifted and the
        // picture goes in at 2.
        const size_t at = winner > i ? winner : winner + 1;
        m_groups.insert(m_groups.begin() + static_cast<std::ptrdiff_t>(at), std::move(moved));
    }
}

// Pictures are passed over, so a line is compared with the text line before it even when a picture
// lies between. The first text group is left unmarked; BuildParagraphs opens the first paragraph
// without a mark.
void SABPieceProcessor::MarkParagraphStarts()
{
    SABLineGroup* previous = nullptr;
    for (const std::unique_ptr<SABLineGroup>& group : m_groups) {
        if (!group->IsText())
            continue;
        if (previous != nullptr && SABStartsParagraph(*previous, *group))
            group->StartsParagraph = true;
        previous = group.get();
    }
}

void SABPieceProcessor::FinishParagraph()
{
    // The move below leaves m_paragraph null, so a call without an open paragraph does nothing.
    if (m_paragraph == nullptr)
        return;
    m_paragraph->Finish();
    m_paragraphs.push_back(std::move(m_paragraph));
}

void SABPieceProcessor::StartParagraph()
{
    FinishParagraph();
    m_paragraph = std::make_unique<CXPLAutoBuildParagraph>();
}

// Makes one text piece per run, so that each piece stays bound to the single reference that drew
// it. All of them share the group's box and style. A paragraph must be open.
void SABPieceProcessor::AddTextGroup(SABLineGroup& group)
{
    // The key is renewed at a paragraph start, or when the page has none yet, as for text that
    // follows an opening picture. A group without a dominant font leaves the earlier key in force.
    if (group.StartsParagraph || m_styleKey == nullptr) {
        if (const SABCandidate* dominant = group.GetDominant()) {
            m_styleKey = dominant->Font;
            m_colourSource = dominant->DrawParam;
        }
    }
    CXPLPieceStyle* style = m_styles.StyleFor(m_styleKey, m_colourSource);
    uint32_t first = 0;
    for (const SABRun& run : group.Runs) {
        // Keeps the end within the lines, and first does not move backwards, so no line is put
        // into two pieces.
        const uint32_t end = std::min<uint32_t>(run.LineCount, static_cast<uint32_t>(group.Lines.size()));
        CUnicodeString text;
        for (uint32_t i = first; i < end; ++i)
            text += group.Lines[i]->Get().Text;
        first = std::max(first, end);
        RemoveLineBreaks(text);
        ExpandLigatures(text);
        // A run whose lines were all repeats of lines before adds nothing.
        if (text.IsEmpty() || run.Reference == nullptr)
            continue;
        auto* piece = new CXPLDispTextPiece(text, 0, 0);
        piece->Style = style;
        piece->BindTextUnit(m_pageID, run.Reference);
        m_paragraph->AddPiece(piece, m_pageID, group.Box);
    }
    group.Lines.clear();
}

void SABPieceProcessor::BuildParagraphs()
{
    PlacePictures();
    MarkParagraphStarts();
    // AddTextGroup frees the lines these pointers lead to, so both are dropped first.
    m_previousLine = nullptr;
    m_currentGroup = nullptr;
    for (const std::unique_ptr<SABLineGroup>& group : m_groups) {
        // The first group opens a paragraph whatever it is. A picture does not start one
        // otherwise, so it joins the paragraph of the group it was placed behind.
        if (m_paragraph == nullptr || group->StartsParagraph)
            StartParagraph();
        if (!group->IsText()) {
            // The paragraph takes the picture over. The group's kind still marks it as no text,
            // although its pointer is now null.
            m_paragraph->AddPiece(group->Picture.release(), m_pageID, group->Box);
            continue;
        }
        AddTextGroup(*group);
    }
    FinishParagraph();
}

}  // namespace

// ---- The builder ------------------------------------------------------------------------------------

CXPLStructureAutoBuilder::CXPLStructureAutoBuilder(CXPLStyleTable* styleTable) : m_styleTable(styleTable) {}

// Defined here because SABStyleCache, which the builder owns through a smart pointer, is a
// complete type only in this file.
CXPLStructureAutoBuilder::~CXPLStructureAutoBuilder() = default;

// Must succeed before Prepare or Reset can work. A null root gives 5 and changes nothing.
int CXPLStructureAutoBuilder::Start(CXPLStructureRoot* root)
{
    if (root == nullptr)
        return 5;
    m_root = root;
    m_finished = false;
    m_requested = 0;
    m_nextPage = 1;
    m_styleCache = std::make_unique<SABStyleCache>(m_styleTable);
    MakeDefaultStyle();
    return 0;
}

void CXPLStructureAutoBuilder::MakeDefaultStyle()
{
    // Cleared first, so that a failure below leaves null and not a pointer to a style the table
    // may no longer hold.
    m_styleCache->DefaultStyle = nullptr;
    if (m_styleTable == nullptr)
        return;
    CXPLPieceStyle* style = nullptr;
    if (m_styleTable->NewStyle(&style) != 0 || style == nullptr)
        return;
    __XEK_PIECESTYLEFONTINFO font;
    font.Name = nullptr;
    font.Size = 12.0;
    font.Encoding = nullptr;
    font.Style = 0;
    font.Weight = 0;
    style->AddFont(&font);
    m_styleCache->DefaultStyle = style;
}

// Makes the paragraph at a zero-based index available, reading on from the last page reached.
// Pages are built whole, so more may become ready than asked for: with 3 paragraphs ready,
// Prepare(3) may read a page of 5, after which Prepare(7) returns at once. An index already built
// succeeds even without a page holder.
int CXPLStructureAutoBuilder::Prepare(uint32_t index, CXPLPageHolder* pageHolder)
{
    if (index < m_paragraphs.size())
        return 0;
    if (pageHolder == nullptr)
        return kXPLAutoBuildNoPageHolder;
    if (m_finished)
        return kXPLAutoBuildFinished;
    m_requested = index;
    // Without a root or document there are no pages, and the first pass of the loop ends the
    // build.
    const uint32_t pageCount = m_root != nullptr && m_root->Document != nullptr ? m_root->Document->PageCount : 0;
    while (true) {
        // Pages count from 1, so 0 can come only from the counter wrapping round after the highest
        // page number.
        if (m_nextPage == 0 || m_nextPage > pageCount) {
            m_finished = true;
            break;
        }
        int64_t pageID = 0;
        // A page that does not load gives nothing, like a page without
        // content: the pages after it are still read.
        if (CXPLPage* page = pageHolder->GetPage(m_nextPage, &pageID)) {
            // On an error m_nextPage is not advanced, so the next call tries the same page again.
            // BuildPage reports errors before it adds a paragraph, so the retry duplicates
            // nothing.
            const int rc = BuildPage(pageHolder, page, pageID);
            if (rc != 0)
                return rc;
        }
        ++m_nextPage;
        if (m_paragraphs.size() > index)
            return 0;
    }
    return m_paragraphs.size() > index ? 0 : kXPLAutoBuildNoSuchParagraph;
}

int CXPLStructureAutoBuilder::PrepareAll(CXPLPageHolder* pageHolder)
{
    // No list reaches this index, so the reading runs to the last page and ends with an error code
    // even when all went well. m_finished tells that expected end from a page that failed, and
    // also makes a repeated call give 0.
    const int rc = Prepare(std::numeric_limits<uint32_t>::max(), pageHolder);
    if (rc != 0 && m_finished)
        return 0;
    return rc;
}

// Does not build anything: an index not yet prepared gives null. The builder keeps ownership, and
// Reset destroys the paragraph.
IXPLParagraph* CXPLStructureAutoBuilder::GetParagraph(uint32_t index)
{
    return index < m_paragraphs.size() ? m_paragraphs[index].get() : nullptr;
}

int CXPLStructureAutoBuilder::Reset()
{
    if (m_root == nullptr || m_styleCache == nullptr)
        return kXPLAutoBuildResetNoRoot;
    m_paragraphs.clear();
    // The cached pointers lead to styles the table has already dropped; a later lookup would
    // otherwise return one of them.
    m_styleCache->Clear();
    // The root emptied the style table, the default style with it: it is
    // made again, so that text built after the reset is styled as before.
    MakeDefaultStyle();
    m_finished = false;
    m_requested = 0;
    m_nextPage = 1;
    return 0;
}

int CXPLStructureAutoBuilder::BuildPage(CXPLPageHolder* pageHolder, CXPLPage* page, int64_t pageID)
{
    // Counts as success, so Prepare goes on to the next page.
    if (pageHolder->IsPageAvailable(pageID) == 0)
        return 0;
    static constexpr struct {
        int32_t Kind;
        int Code;
    } kBoxes[] = {{0, kXPLAutoBuildPhysicalBox}, {2, kXPLAutoBuildContentBox}, {1, kXPLAutoBuildApplicationBox}};
    // The boxes are only required to be there; their values are not used. A result of 1 is turned
    // into a code that tells which box it was, and other codes pass through unchanged.
    for (const auto& box : kBoxes) {
        __DK_BOX area{0, 0, 0, 0};
        const int rc = page->GetPageArea(box.Kind, &area);
        if (rc != 0)
            return rc == 1 ? box.Code : rc;
    }
    CXPLContent* content = page->GetContent();
    if (content == nullptr)
        return 0;
    SABPieceProcessor processor(m_paragraphs, *m_styleCache, pageID);
    // The units of all layers go into one list, in layer and block order, so a line of text can be
    // joined across blocks and layers.
    std::vector<CXPLBaseUnit*> units;
    const uint32_t layers = content->GetLayerCount();
    for (uint32_t l = 0; l < layers; ++l) {
        CXPLLayer* layer = content->GetLayer(l);
        if (layer == nullptr)
            continue;
        const uint32_t blocks = layer->GetPageBlockCount();
        // The second condition keeps the cast to a signed index from overflowing.
        for (uint32_t b = 0; b < blocks && b <= static_cast<uint32_t>(INT32_MAX); ++b) {
            if (CXPLPageBlock* block = layer->GetPageBlock(static_cast<int32_t>(b)))
                block->CollectUnits(units, false);
        }
    }
    if (!units.empty())
        processor.ProcessUnits(units);
    // With no units there are no groups, and no paragraph is added.
    processor.BuildParagraphs();
    return 0;
}
