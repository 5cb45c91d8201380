#include "drux/reflow/XPLFlowLayoutEngine.h"

#include "drux/core/XPLDocContext.h"
#include "drux/pages/XPLPageHolder.h"
#include "drux/reflow/XPLDispPiece.h"
#include "drux/reflow/XPLFlowTable.h"
#include "drux/text/XPLFontEngine.h"
#include "drux/text/XPLStyleTable.h"
#include "drux/text/fonts/XPLFont.h"
#include "drux/text/fonts/XPLMPFontEngine.h"
#include "drux/text/structure/XPLParagraph.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "foundation/Geometry2D.h"
#include "reflow/BlockLayoutLibrary.h"
#include "reflow/TextServices.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <string_view>

namespace {

// The block extent of a layout that the page does not bound.
constexpr double kFlowUnbounded = 1e12;
// The height a table cell is paginated into.
constexpr double kFlowCellPaginationHeight = 4294967295.0;
// A table that leaves less than this of the page fills it.
constexpr double kFlowTiny = 1e-4;
// The characters past the start that a page's first window of pieces
// holds at least, and how many times the last page's characters it holds
// (a window too small grows by as much).
constexpr int64_t kFlowPageWindow = 256;
constexpr int64_t kFlowPageWindowFactor = 8;
// What a window holds past the span of the processor's own language guess,
// so that the guess alone does not read it to its end.
constexpr int64_t kFlowGuessMargin = 8;
// The quotation marks that vertical text may set as corner brackets, and
// those brackets.
constexpr std::wstring_view kFlowQuotesAndBrackets = L"\u201C\u201D\u2018\u2019\u300C\u300D\u300E\u300F";
// The option bits of the flow layout.
constexpr int32_t kFlowLayoutFlags = kVeskFlagHanLatinSpace | kVeskFlagCompressPunctuation | kVeskFlagCompressLineStart;
// The kept run layouts: at most this many, holding at most this many glyphs
// and items together (the latest is kept whatever its size).
constexpr size_t kFlowKeptRuns = 32;
constexpr size_t kFlowKeptRecords = size_t(1) << 17;

int32_t RotationDegrees(int32_t code)
{
    switch (code) {
    case 1:
        return 90;
    case 2:
        return 180;
    case 3:
        return 270;
    default:
        return 0;
    }
}

XPL_FLOWGLYPH GlyphOf(const BlockItem& item)
{
    XPL_FLOWGLYPH glyph;
    if (item.kind == 0) {
        glyph.X = item.x;
        glyph.Y = item.y;
        glyph.CharCode = item.character;
        glyph.GlyphIndex = item.glyphIndex;
        glyph.HScale = item.horizontalScale;
    }
    glyph.Left = item.box.X0;
    glyph.Top = item.box.Y0;
    glyph.Right = item.box.X1;
    glyph.Bottom = item.box.Y1;
    glyph.Visible = item.visible;
    glyph.ObjectRotation = RotationDegrees(item.objectRotation);
    glyph.GlyphRotation = RotationDegrees(item.glyphRotation);
    return glyph;
}

// The lines of the enumerator, each (position, count) taken as the index
// of its first glyph and its glyph count.
std::vector<XPL_FLOWLINE> EnumeratorLines(IStreamBlockLayoutEnumerator* enumerator)
{
    std::vector<XPL_FLOWLINE> lines;
    enumerator->Reset();
    while (enumerator->NextLine() != 0) {
        BlockLine source;
        enumerator->GetLine(&source);
        XPL_FLOWLINE line;
        line.First = static_cast<int32_t>(source.position);
        line.Count = source.itemCount;
        line.Left = source.left;
        line.Right = source.right;
        line.Top = source.top;
        line.Bottom = source.bottom;
        line.Attached = std::max(source.followingLines, 0);
        lines.push_back(line);
    }
    return lines;
}

// The glyphs and lines of a run, one glyph per character laid out. The
// layout library gives a character that draws nothing (a line break) no
// item, and the glyph it adds at a break (a hyphen) an item of its own that
// carries the position of the next line's first character: the first get
// an invisible glyph of no width where they stand, the second move into
// their line's end glyph. A line holds the characters up to the next
// line's first.
void RunGlyphs(IStreamBlockLayoutEnumerator* enumerator, std::vector<XPL_FLOWGLYPH>& glyphs,
               std::vector<XPL_FLOWLINE>& lines)
{
    std::vector<BlockItem> items;
    enumerator->Reset();
    while (enumerator->NextItem() != 0) {
        BlockItem item;
        enumerator->GetItem(&item);
        items.push_back(item);
    }
    lines = EnumeratorLines(enumerator);
    const int64_t total = std::max<int64_t>(enumerator->GetCharCount(), 0);
    glyphs.assign(static_cast<size_t>(total), XPL_FLOWGLYPH());
    std::vector<bool> filled(static_cast<size_t>(total), false);
    std::vector<std::pair<int64_t, XPL_FLOWGLYPH>> breaks;
    for (size_t k = 0; k < items.size(); ++k) {
        const int64_t position = items[k].position;
        const bool inserted = position >= total || (k + 1 < items.size() && items[k + 1].position == position &&
                                                    items[k].kind == 0);
        if (inserted)
            breaks.emplace_back(position, GlyphOf(items[k]));
        else if (position >= 0 && !filled[static_cast<size_t>(position)]) {
            glyphs[static_cast<size_t>(position)] = GlyphOf(items[k]);
            filled[static_cast<size_t>(position)] = true;
        }
    }
    for (size_t i = 0; i < glyphs.size(); ++i) {
        if (filled[i])
            continue;
        // Where the character before it ends, drawing nothing.
        XPL_FLOWGLYPH& glyph = glyphs[i];
        glyph.Visible = 0;
        glyph.CharCode = 10;
        if (i > 0) {
            const XPL_FLOWGLYPH& before = glyphs[i - 1];
            glyph.X = glyph.Left = glyph.Right = before.Right;
            glyph.Y = before.Y;
            glyph.Top = before.Top;
            glyph.Bottom = before.Bottom;
        }
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const int64_t next = i + 1 < lines.size() ? lines[i + 1].First : total;
        lines[i].Count = static_cast<int32_t>(std::max<int64_t>(next - lines[i].First, 0));
        for (const auto& [position, glyph] : breaks) {
            if (position == next && lines[i].Count > 0) {
                lines[i].EndGlyph = glyph;
                break;
            }
        }
    }
}

// Moves a run's glyphs, and its lines' end glyphs, by (dx, dy), its lines
// down by dy.
void MoveRunGlyphs(std::vector<XPL_FLOWGLYPH>& glyphs, std::vector<XPL_FLOWLINE>& lines, double dx, double dy)
{
    for (XPL_FLOWGLYPH& glyph : glyphs)
        XPLMoveFlowGlyph(glyph, dx, dy);
    for (XPL_FLOWLINE& line : lines) {
        line.Top += dy;
        line.Bottom += dy;
        if (line.EndGlyph.CharCode != 0)
            XPLMoveFlowGlyph(line.EndGlyph, dx, dy);
    }
}

bool SameFlowBox(const __MP_BOX& a, const __MP_BOX& b)
{
    return a.X0 == b.X0 && a.Y0 == b.Y0 && a.X1 == b.X1 && a.Y1 == b.Y1;
}

// Whether two items hold the same values; the text and a face name are
// compared as pointers only when `pointers` (else their characters are
// compared apart). Every field is compared: a field left out would let a
// kept layout stand for items that lay out differently, so a change of the
// record's size stops the build here until the comparison is looked at.
static_assert(sizeof(void*) != 8 || sizeof(ContentItem) == 240,
              "ContentItem changed: compare its new fields in SameFlowItem, then update this size");
bool SameFlowItem(const ContentItem& a, const ContentItem& b, bool pointers)
{
    const bool byName = a.fontKind == kFontByName || a.fontKind == kFontByFile;
    return a.position == b.position && a.type == b.type && a.alignment == b.alignment &&
           (!pointers || a.text == b.text) && a.length == b.length && a.fontKind == b.fontKind &&
           ((byName && !pointers) ? (a.font == nullptr) == (b.font == nullptr) : a.font == b.font) &&
           a.fontSize == b.fontSize && a.weight == b.weight && a.style == b.style && a.subscript == b.subscript &&
           a.superscript == b.superscript && a.scriptSize == b.scriptSize && a.firstLineIndent == b.firstLineIndent &&
           a.tabWidth == b.tabWidth && a.lineSpacing == b.lineSpacing && a.spaceBefore == b.spaceBefore &&
           a.lineHeightMode == b.lineHeightMode && a.paragraphSpacing == b.paragraphSpacing &&
           a.letterSpacing == b.letterSpacing && a.exactLineHeight == b.exactLineHeight &&
           a.wordSpacing == b.wordSpacing && SameFlowBox(a.box, b.box) && a.placement == b.placement &&
           a.margins.left == b.margins.left && a.margins.right == b.margins.right &&
           a.margins.top == b.margins.top && a.margins.bottom == b.margins.bottom && a.centred == b.centred &&
           a.baselinePerMille == b.baselinePerMille && a.keepOrientation == b.keepOrientation &&
           a.group == b.group;
}

}  // namespace

std::vector<XPL_FLOWBAND> XPLBuildFlowBands(const std::vector<XPL_FLOWLINE>& lines)
{
    std::vector<XPL_FLOWBAND> bands;
    size_t i = 0;
    while (i < lines.size()) {
        XPL_FLOWBAND band{lines[i].Top, lines[i].Bottom, 1, 0};
        const size_t limit = std::min(i + 1 + static_cast<size_t>(std::max(lines[i].Attached, 0)), lines.size());
        for (size_t j = i + 1; j < limit; ++j) {
            band.Top = std::min(band.Top, lines[j].Top);
            if (lines[j].Bottom > band.Bottom)
                break;
            band.LineCount = static_cast<int32_t>(j - i + 1);
        }
        bands.push_back(band);
        i += static_cast<size_t>(band.LineCount);
    }
    return bands;
}

CXPLFlowLayoutEngine::CXPLFlowLayoutEngine(CXPLDocContext* context, IMPFontEngine* fonts) : m_provider(context)
{
    Context = context;
    if (fonts != nullptr) {
        Fonts = fonts;
    } else {
        m_ownFonts = std::make_unique<CXPLMPFontEngine>(context != nullptr ? context->FontEngine : nullptr);
        Fonts = m_ownFonts.get();
    }
}

CXPLFlowLayoutEngine::~CXPLFlowLayoutEngine()
{
    if (m_processor != nullptr)
        DestroyStreamBlockProcessor(m_processor);
}

EosRWLockHandle CXPLFlowLayoutEngine::FontLock() const
{
    return Context != nullptr && Context->FontEngine != nullptr ? Context->FontEngine->GetLock() : nullptr;
}

void CXPLFlowLayoutEngine::ClearLayout()
{
    m_walk = PieceWalk{};
    m_languageRun.reset();
    m_lastPageLaid = 0;
    m_lastReadPast = 0;
    Glyphs.clear();
    Lines.clear();
    Bands.clear();
    AnchorLine = 0;
    m_pieces = nullptr;
}

void CXPLFlowLayoutEngine::SetMatrix(const __DK_MATRIX& matrix)
{
    DeviceMatrix = matrix;
    if (InvertDKMatrix(DeviceMatrix, InverseMatrix) == 0)
        InverseMatrix = {1, 0, 0, 1, 0, 0};
}

int CXPLFlowLayoutEngine::PrepareProcessor(bool bounded)
{
    CXPLStyleTable* table = XPLContextStyleTable(Context);
    WritingMode = table != nullptr ? table->GetWritingMode() : 0;
    __MP_BOX rect{0, 0, Width, Height};
    if (!bounded) {
        if (WritingMode == 0)
            rect.Y1 = kFlowUnbounded;
        else if (WritingMode == 1)
            rect.X1 = kFlowUnbounded;
        else
            return 1;
    }
    // The processor takes the font engine when it is made.
    CEosAutoRWLock hold(FontLock(), CEosAutoRWLock::kWrite);
    if (m_processor != nullptr)
        m_processor->SetRect(rect);
    else
        m_processor = CreateStreamBlockProcessor(rect, kVeskUnitPixel, Resolution, &m_provider,
                                                 &CXPLMPContentPieceProvider::NextItem, Fonts);
    if (m_processor == nullptr)
        return 1;
    m_hyphenation = table != nullptr ? table->GetHyphenationOption() : 0;
    m_hideBlanks = table != nullptr ? table->GetLayoutFlag() : true;
    m_processor->SetHyphenation(m_hyphenation);
    m_processor->SetWritingMode(WritingMode);
    m_processor->SetLayoutFlags(kFlowLayoutFlags);
    m_processor->SetHideBlanks(m_hideBlanks);
    return 0;
}

void CXPLFlowLayoutEngine::FetchPages(CXPLPageHolder* pageHolder, const std::vector<CXPLDispPiece*>& pieces) const
{
    if (pageHolder == nullptr)
        return;
    std::vector<CXPLDispPiece*> flat;
    for (CXPLDispPiece* piece : pieces) {
        if (piece != nullptr)
            piece->AppendTo(flat);
    }
    for (CXPLDispPiece* piece : flat) {
        if (piece->GetType() == kXPLDispText)
            pageHolder->GetPageByID(static_cast<CXPLDispTextPiece*>(piece)->PageRef);
        else if (piece->GetType() == kXPLDispImage)
            pageHolder->GetPageByID(static_cast<CXPLDispImagePiece*>(piece)->PageRef);
    }
}

int32_t CXPLFlowLayoutEngine::TotalChars(CXPLPageHolder* pageHolder, std::vector<CXPLDispPiece*>& pieces) const
{
    int64_t total = 0;
    for (CXPLDispPiece* piece : pieces) {
        if (piece == nullptr)
            continue;
        piece->ResolvePage(pageHolder);
        total += std::max(piece->GetCharCount(), 0);
    }
    return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

int CXPLFlowLayoutEngine::LayoutRun(CXPLPageHolder* pageHolder, const std::vector<CXPLDispPiece*>& run,
                                    __DK_BOX rect, int32_t start, bool fromAnchor, double yOffset,
                                    RunResult& result)
{
    result.Glyphs.clear();
    result.Lines.clear();
    if (!(rect.x1 - rect.x0 > 0) || rect.y1 - rect.y0 < 0 || start < 0 || !(Scale > 0))
        return 5;
    FetchPages(pageHolder, run);
    m_provider.Reset(pageHolder, &run, fromAnchor ? start : 0);
    m_provider.Scale = Scale;
    m_provider.Resolution = Resolution;
    m_provider.BoxWidth = rect.x1 - rect.x0;
    m_provider.BoxHeight = rect.y1 - rect.y0;
    const double runWidth = rect.x1 - rect.x0;
    int32_t answer = 0;
    RunRequest request;
    bool requestRead = false;
    bool reused = false;
    {
        CEosAutoRWLock hold(FontLock(), CEosAutoRWLock::kWrite);
        const uint8_t firstFlag = (start == 0 || !fromAnchor) ? 1 : 0;
        if (!fromAnchor) {
            if (WritingMode == 0)
                rect.y1 = kFlowUnbounded;
            else if (WritingMode == 1)
                rect.x1 = kFlowUnbounded;
            else
                return 0;
        }
        const __MP_BOX box{rect.x0, rect.y0, rect.x1, rect.y1};
        m_processor->SetRect(box);
        // Unbounded, the processor reads every item of the run, so a run
        // whose items and settings are those of a kept layout lays out as
        // that one did.
        if (!fromAnchor && ReuseRunLayouts) {
            requestRead = ReadRunRequest(box, runWidth, firstFlag, request);
            m_provider.Reset(pageHolder, &run, 0);
            if (const RunLayout* kept = requestRead ? FindRunLayout(request) : nullptr) {
                result = kept->Result;
                SetMatrix(kept->Matrix);
                *m_provider.GetProcessorRecord() = request.Final;
                ++RunLayoutsReused;
                reused = true;
            }
        }
        if (!reused)
            answer = m_processor->LayoutContinued(&firstFlag, 0);
    }
    std::vector<XPL_FLOWGLYPH>& glyphs = result.Glyphs;
    if (!reused) {
        IStreamBlockLayoutEnumerator* enumerator = m_processor->GetLayoutEnumerator();
        if ((answer != kVeskLayoutDone && answer != kVeskLayoutFull) || enumerator == nullptr)
            return 1;
        MPLayoutTransform transform;
        enumerator->GetTransform(&transform);
        __DK_MATRIX matrix{float(transform.a), float(transform.b), float(transform.c),
                           float(transform.d), float(transform.e), float(transform.f)};
        if (WritingMode == 1)
            matrix.e = float(runWidth);
        SetMatrix(matrix);

        RunGlyphs(enumerator, glyphs, result.Lines);
        enumerator->Clear();
        // Kept only when the processor read the run to its end, as read
        // ahead: its record then stands as the read ahead left it.
        const ContentItem* record = m_provider.GetProcessorRecord();
        if (requestRead && record != nullptr && SameFlowItem(*record, request.Final, true))
            KeepRunLayout(std::move(request), result, matrix);
    }
    if (!fromAnchor)
        MoveRunGlyphs(glyphs, result.Lines, rect.x0, yOffset);
    return 0;
}

bool CXPLFlowLayoutEngine::ReadRunRequest(const __MP_BOX& rect, double width, uint8_t firstFlag,
                                          RunRequest& request)
{
    const ContentItem* record = m_provider.GetProcessorRecord();
    if (record == nullptr || m_provider.KeepsNextRecord())
        return false;
    request.Rect = rect;
    request.Width = width;
    request.FirstFlag = firstFlag;
    request.WritingMode = WritingMode;
    request.Hyphenation = m_hyphenation;
    request.HideBlanks = m_hideBlanks;
    request.Resolution = Resolution;
    // The provider fills the items into a copy of the processor's record,
    // as it fills that record: what an item does not set stays from the
    // one before.
    ContentItem item = *record;
    while (m_provider.FillItem(item) != 0) {
        if (item.group != nullptr)
            return false;
        request.Items.push_back(item);
        if (item.type == kContentText && item.text != nullptr)
            request.Texts.append(item.text, item.length >= 0 ? size_t(item.length) : std::wcslen(item.text));
        if (item.font == nullptr)
            continue;
        if (item.fontKind == kFontByName || item.fontKind == kFontByFile) {
            request.Texts.append(static_cast<const wchar_t*>(item.font));
            request.Texts.push_back(L'\0');
        } else if (item.fontKind == kFontByHandle) {
            request.FontIDs.push_back(static_cast<const CXPLFont*>(item.font)->ID);
        }
    }
    request.Final = item;
    return true;
}

const CXPLFlowLayoutEngine::RunLayout* CXPLFlowLayoutEngine::FindRunLayout(const RunRequest& request) const
{
    for (auto it = m_runLayouts.rbegin(); it != m_runLayouts.rend(); ++it) {
        const RunRequest& kept = (*it)->Request;
        if (!SameFlowBox(kept.Rect, request.Rect) || kept.Width != request.Width ||
            kept.FirstFlag != request.FirstFlag || kept.WritingMode != request.WritingMode ||
            kept.Hyphenation != request.Hyphenation || kept.HideBlanks != request.HideBlanks ||
            kept.Resolution != request.Resolution || kept.Texts != request.Texts ||
            kept.FontIDs != request.FontIDs || !SameFlowItem(kept.Final, request.Final, false))
            continue;
        if (std::equal(kept.Items.begin(), kept.Items.end(), request.Items.begin(), request.Items.end(),
                       [](const ContentItem& a, const ContentItem& b) { return SameFlowItem(a, b, false); }))
            return it->get();
    }
    return nullptr;
}

void CXPLFlowLayoutEngine::KeepRunLayout(RunRequest&& request, const RunResult& result, const __DK_MATRIX& matrix)
{
    auto layout = std::make_unique<RunLayout>();
    layout->Request = std::move(request);
    layout->Result = result;
    layout->Matrix = matrix;
    m_runLayouts.push_back(std::move(layout));
    const auto records = [](const RunLayout& kept) {
        return kept.Result.Glyphs.size() + kept.Request.Items.size();
    };
    size_t held = 0;
    for (const std::unique_ptr<RunLayout>& kept : m_runLayouts)
        held += records(*kept);
    size_t drop = 0;
    while (m_runLayouts.size() - drop > 1 &&
           (m_runLayouts.size() - drop > kFlowKeptRuns || held > kFlowKeptRecords)) {
        held -= records(*m_runLayouts[drop]);
        ++drop;
    }
    m_runLayouts.erase(m_runLayouts.begin(), m_runLayouts.begin() + std::ptrdiff_t(drop));
}

int CXPLFlowLayoutEngine::AppendRun(CXPLPageHolder* pageHolder, const std::vector<CXPLDispPiece*>& run,
                                    int32_t start, bool fromAnchor, double yOffset, __DK_BOX rect,
                                    int32_t* glyphCount)
{
    *glyphCount = 0;
    RunResult result;
    const int rc = LayoutRun(pageHolder, run, rect, start, fromAnchor, yOffset, result);
    if (rc != 0)
        return rc;
    if (result.Glyphs.empty() || result.Lines.empty())
        return 0;
    // In a page laid from an anchor, a run after a table stands below the
    // table.
    if (fromAnchor && yOffset != 0)
        MoveRunGlyphs(result.Glyphs, result.Lines, 0, yOffset);
    const size_t laid = result.Glyphs.size();
    // The first run's glyphs are taken over rather than copied.
    if (Glyphs.empty())
        Glyphs.swap(result.Glyphs);
    else
        Glyphs.insert(Glyphs.end(), result.Glyphs.begin(), result.Glyphs.end());
    for (XPL_FLOWLINE line : result.Lines) {
        line.First += m_laidCount;
        Lines.push_back(line);
    }
    const std::vector<XPL_FLOWBAND> bands = XPLBuildFlowBands(result.Lines);
    Bands.insert(Bands.end(), bands.begin(), bands.end());
    *glyphCount = static_cast<int32_t>(laid);
    return 0;
}

int CXPLFlowLayoutEngine::LayoutTable(CXPLPageHolder* pageHolder, CXPLDispTablePiece* piece, double y)
{
    if (pageHolder == nullptr || piece == nullptr)
        return 5;
    CXPLFlowTable* table = piece->Paragraph != nullptr ? piece->Paragraph->FlowTable : nullptr;
    if (table == nullptr)
        return 5;
    const double extent = WritingMode == 1 ? Height : Width;
    int rc = table->SetLayoutParams(static_cast<uint32_t>(Resolution), WritingMode, extent, Scale);
    if (rc != 0)
        return rc;
    table->GetColumnWidths(nullptr);
    const std::vector<CXPLFlowTableRow*> rows = table->GetRows();
    XPLCellGlyphs cellGlyphs(rows.size());
    XPLCellLines cellLines(rows.size());
    std::vector<double> widths;
    std::vector<CXPLDispPiece*> cellPieces;
    for (size_t a = 0; a < rows.size(); ++a) {
        rc = table->GetRowCellWidths(static_cast<uint32_t>(a), widths);
        if (rc != 0)
            return rc == 1 ? kXPLFlowTableCellWidths : rc;
        CXPLFlowTableRow& row = *rows[a];
        cellGlyphs[a].resize(row.Cells.size());
        cellLines[a].resize(row.Cells.size());
        if (widths.size() != row.Cells.size())
            continue;
        for (size_t c = 0; c < row.Cells.size(); ++c) {
            CXPLFlowTableCell* cell = row.Cells[c];
            cell->CollectPieces(cellPieces);
            RunResult result;
            if (!cellPieces.empty() && widths[c] > 0)
                LayoutRun(pageHolder, cellPieces, {0, 0, widths[c], widths[c]}, 0, false, 0, result);
            if (result.Lines.empty()) {
                cell->SetBands(nullptr);
                continue;
            }
            cell->SetBands(new std::vector<XPL_FLOWBAND>(XPLBuildFlowBands(result.Lines)));
            cellGlyphs[a][c] = std::move(result.Glyphs);
            cellLines[a][c] = std::move(result.Lines);
        }
    }
    return table->FinishLayout(m_laidCount, &cellGlyphs, cellLines, &Glyphs, Lines, &Bands, y);
}

int CXPLFlowLayoutEngine::LayoutPieces(CXPLPageHolder* pageHolder, std::vector<CXPLDispPiece*>* pieces,
                                       int32_t anchor, bool fromAnchor, double anchorY)
{
    Glyphs.clear();
    Lines.clear();
    Bands.clear();
    AnchorLine = 0;
    m_laidCount = 0;
    if (!(Width > 0) || anchor < 0 || !(Scale > 0))
        return 5;
    m_pieces = pieces;
    if (pieces == nullptr)
        return 0;
    const int32_t total = TotalChars(pageHolder, *pieces);
    if (anchor >= total)
        return 0;
    Glyphs.reserve(static_cast<size_t>(total));
    if (PrepareProcessor(fromAnchor) != 0)
        return 1;

    double y = 0;
    bool tableSeen = false;
    std::vector<CXPLDispPiece*> run;
    std::vector<CXPLFlowTable*> tables;
    auto appendRun = [&]() -> int {
        if (run.empty())
            return 0;
        __DK_BOX rect{0, 0, Width, Height};
        double offset = y;
        if (fromAnchor && tableSeen) {
            // Below the table, in what is left of the page.
            rect.y1 = Height - y;
            if (!(rect.y1 >= 0)) {
                run.clear();
                return 0;
            }
        } else if (fromAnchor) {
            offset = 0;
        }
        int32_t count = 0;
        const int rc = AppendRun(pageHolder, run, tableSeen ? 0 : anchor, fromAnchor, offset, rect, &count);
        m_laidCount += count;
        run.clear();
        return rc;
    };
    for (CXPLDispPiece* piece : *pieces) {
        if (piece == nullptr)
            continue;
        if (piece->GetType() != kXPLDispTable) {
            run.push_back(piece);
            continue;
        }
        if (appendRun() != 0)
            return 1;
        if (!Lines.empty())
            y = Lines.back().Bottom;
        auto* tablePiece = static_cast<CXPLDispTablePiece*>(piece);
        const size_t before = Glyphs.size();
        if (LayoutTable(pageHolder, tablePiece, y) != 0)
            return 1;
        if (CXPLFlowTable* table = tablePiece->Paragraph != nullptr ? tablePiece->Paragraph->FlowTable : nullptr) {
            y += table->LaidOutHeight;
            tables.push_back(table);
        }
        // The table's characters are the glyphs its cells laid out, so that
        // glyph i stays character i; the elements its cells did not lay out
        // (all of them in a table of no laid-out cell) follow as glyphs that
        // draw nothing, where the table ends, as the characters a run lays
        // out as nothing do.
        const size_t elements = static_cast<size_t>(std::max(piece->GetCharCount(), 0));
        if (Glyphs.size() - before < elements) {
            XPL_FLOWGLYPH nothing;
            nothing.Visible = 0;
            nothing.CharCode = 10;
            nothing.X = nothing.Left = nothing.Right = Glyphs.size() > before ? Glyphs.back().Right : 0;
            nothing.Y = nothing.Top = nothing.Bottom = y;
            Glyphs.resize(before + elements, nothing);
        }
        m_laidCount += static_cast<int32_t>(Glyphs.size() - before);
        tableSeen = true;
    }
    if (appendRun() != 0)
        return 1;
    if (tableSeen && WritingMode == 1) {
        __DK_MATRIX matrix = DeviceMatrix;
        matrix.e = float(Width);
        SetMatrix(matrix);
    }

    AnchorLine = 0;
    if (!fromAnchor) {
        double shift = 0;
        for (size_t i = 0; i < Lines.size(); ++i) {
            if (anchor < Lines[i].First + Lines[i].Count) {
                AnchorLine = static_cast<int32_t>(i);
                shift = anchorY - Lines[i].Top;
                break;
            }
        }
        for (XPL_FLOWGLYPH& glyph : Glyphs) {
            glyph.Y += shift;
            glyph.Top += shift;
            glyph.Bottom += shift;
        }
        for (XPL_FLOWLINE& line : Lines) {
            line.Top += shift;
            line.Bottom += shift;
            if (line.EndGlyph.CharCode != 0) {
                line.EndGlyph.Y += shift;
                line.EndGlyph.Top += shift;
                line.EndGlyph.Bottom += shift;
            }
        }
        for (XPL_FLOWBAND& band : Bands) {
            band.Top += shift;
            band.Bottom += shift;
        }
        for (CXPLFlowTable* table : tables) {
            for (CXPLFlowTableRow* row : table->GetRows()) {
                row->Box.y0 += shift;
                row->Box.y1 += shift;
            }
        }
    }
    return 0;
}

int CXPLFlowLayoutEngine::PaginateRun(CXPLPageHolder* pageHolder, const std::vector<CXPLDispPiece*>& run,
                                      __DK_BOX rect, int32_t start, bool startsContent, int32_t* laid, bool* full,
                                      bool finalFlag, std::vector<XPL_FLOWLINE>* lines)
{
    if (!(rect.x1 - rect.x0 > 0) || rect.y1 - rect.y0 < 0 || start < 0 || !(Scale > 0))
        return 5;
    FetchPages(pageHolder, run);
    m_provider.Reset(pageHolder, &run, start);
    m_provider.Scale = Scale;
    m_provider.Resolution = Resolution;
    m_provider.BoxWidth = std::fabs(rect.x1 - rect.x0);
    m_provider.BoxHeight = std::fabs(rect.y1 - rect.y0);
    int32_t answer = 0;
    {
        CEosAutoRWLock hold(FontLock(), CEosAutoRWLock::kWrite);
        const uint8_t firstFlag = startsContent ? 1 : 0;
        m_processor->SetRect({rect.x0, rect.y0, rect.x1, rect.y1});
        answer = m_processor->LayoutContinued(&firstFlag, finalFlag ? 1 : 0);
    }
    IStreamBlockLayoutEnumerator* enumerator = m_processor->GetLayoutEnumerator();
    if ((answer != kVeskLayoutDone && answer != kVeskLayoutFull) || enumerator == nullptr)
        return 1;
    if (laid != nullptr)
        *laid = enumerator->GetCharCount();
    if (lines != nullptr) {
        *lines = EnumeratorLines(enumerator);
        enumerator->Clear();
    }
    if (full != nullptr)
        *full = answer == kVeskLayoutFull;
    return 0;
}

int CXPLFlowLayoutEngine::PaginateTable(CXPLPageHolder* pageHolder, CXPLDispTablePiece* piece, __DK_BOX& rect,
                                        int32_t start, int32_t* laid)
{
    if (pageHolder == nullptr || piece == nullptr)
        return 5;
    CXPLFlowTable* table = piece->Paragraph != nullptr ? piece->Paragraph->FlowTable : nullptr;
    if (table == nullptr)
        return 5;
    // Pagination lays tables out horizontally.
    int rc = table->SetLayoutParams(static_cast<uint32_t>(Resolution), 0, rect.x1 - rect.x0, Scale);
    if (rc != 0)
        return rc;
    table->GetColumnWidths(nullptr);
    const std::vector<CXPLFlowTableRow*> rows = table->GetRows();
    XPLCellLines cellLines(rows.size());
    std::vector<double> widths;
    std::vector<CXPLDispPiece*> cellPieces;
    for (size_t a = 0; a < rows.size(); ++a) {
        CXPLFlowTableRow& row = *rows[a];
        cellLines[a].resize(row.Cells.size());
        if (table->GetRowCellWidths(static_cast<uint32_t>(a), widths) != 0 || widths.size() != row.Cells.size())
            continue;
        for (size_t c = 0; c < row.Cells.size(); ++c) {
            CXPLFlowTableCell* cell = row.Cells[c];
            cell->CollectPieces(cellPieces);
            std::vector<XPL_FLOWLINE> lines;
            if (!cellPieces.empty() && widths[c] > 0)
                PaginateRun(pageHolder, cellPieces, {0, 0, widths[c], kFlowCellPaginationHeight}, 0, true,
                            nullptr, nullptr, false, &lines);
            if (lines.empty()) {
                cell->SetBands(nullptr);
                continue;
            }
            cell->SetBands(new std::vector<XPL_FLOWBAND>(XPLBuildFlowBands(lines)));
            cellLines[a][c] = std::move(lines);
        }
    }
    double height = rect.y1 - rect.y0;
    rc = table->PaginateRows(cellLines, &height, start, laid);
    rect.y1 = rect.y0 + height;
    return rc;
}

int CXPLFlowLayoutEngine::LayoutPage(CXPLPageHolder* pageHolder, std::vector<CXPLDispPiece*>* pieces,
                                     int32_t start, int32_t* laid, bool* full)
{
    Glyphs.clear();
    Lines.clear();
    Bands.clear();
    int32_t ownLaid = 0;
    bool ownFull = false;
    int32_t& laidOut = laid != nullptr ? *laid : ownLaid;
    bool& pageFull = full != nullptr ? *full : ownFull;
    laidOut = 0;
    pageFull = false;
    if (!(Width > 0) || start < 0 || !(Scale > 0))
        return 5;
    m_pieces = pieces;
    if (pieces == nullptr)
        return 0;
    const std::vector<CXPLDispPiece*>& all = *pieces;
    // The pieces wholly before the start, up to the first table, are passed
    // over as the provider passes over skipped pieces (without reading
    // them), so a page deep inside a long paragraph costs what it holds,
    // not what comes before it.
    size_t first = 0;
    int32_t skip = start;
    // The pagination asks for its pages in order over the same list: the
    // walk goes on from where the last page's walk ended when that is
    // still before the start.
    if (WindowedPages && m_walk.Pieces == pieces && m_walk.Data == all.data() && m_walk.Size == all.size() &&
        m_walk.First > 0 && m_walk.First <= all.size() && all[m_walk.First - 1] == m_walk.Before &&
        start >= m_walk.Passed) {
        first = m_walk.First;
        skip = start - m_walk.Passed;
    }
    while (WindowedPages && first < all.size() && skip >= 1) {
        CXPLDispPiece* piece = all[first];
        if (piece != nullptr) {
            if (piece->GetType() == kXPLDispTable)
                break;
            const int32_t count = std::max(piece->GetCharCount(), 0);
            if (skip < count)
                break;
            skip -= count;
        }
        ++first;
    }
    m_walk = first > 0 ? PieceWalk{pieces, all.data(), all.size(), first, all[first - 1], start - skip} : PieceWalk{};
    // Nothing from the start on: no page. Read only until the pieces hold
    // more than the rest of the start.
    int64_t after = 0;
    for (size_t i = first; i < all.size() && after <= skip; ++i) {
        if (all[i] != nullptr)
            after += std::max(all[i]->GetCharCount(), 0);
    }
    if (after <= skip)
        return 0;
    if (PrepareProcessor(true) != 0)
        return 1;
    // The page is laid out over a window of the pieces from the first one
    // it needs. A window that the layout reads to its end says nothing of
    // the page, since the processor takes each run of text whole (its
    // language and its breaks come from all of it): the page is laid out
    // again, from the processor's record as it was, over a window eight
    // times as large, until a window holds the page or takes every piece.
    // The page found is the one the whole list gives, since the layout read
    // no further.
    // The first window holds what the last page read past its end, and a
    // page or more: in a paragraph that the processor takes whole page
    // after page, each page reads all of it at once.
    // A page that starts in a run of paragraph text is handed the language
    // the processor would guess over all of that run, and then needs no
    // more of the run than its lines, breaks and hyphenated words look at:
    // what the last page read past its end does not count.
    const bool languageRun = WindowedPages && StartsLanguageRun(all, first, skip);
    int64_t budget = std::max<int64_t>({kFlowPageWindow, kFlowPageWindowFactor * int64_t(m_lastPageLaid),
                                        languageRun ? 0 : m_lastReadPast + kFlowPageWindow});
    const bool every = !WindowedPages;
    for (;;) {
        size_t limit = first;
        int64_t held = 0;
        while (limit < all.size() && (every || held <= skip + budget)) {
            if (all[limit] != nullptr)
                held += std::max(all[limit]->GetCharCount(), 0);
            ++limit;
        }
        const bool whole = limit >= all.size();
        m_runLanguageCode = nullptr;
        int64_t ownGuess = 0;
        if (!whole && languageRun &&
            !FirstRunLanguage(all, first, skip, m_runLanguageCode, m_runLanguageEnd, ownGuess)) {
            m_runLanguageCode = nullptr;
            // The processor guesses the page's language itself, reading all
            // of the guess's span: a window that ends inside the span is read
            // to its end and laid out again, so the first one holds it.
            if (budget < ownGuess + kFlowGuessMargin) {
                budget = ownGuess + kFlowGuessMargin;
                continue;
            }
        }
        ++WindowsLaid;
        m_provider.KeepNextRecord();
        bool ranOut = false;
        int64_t read = 0;
        const int rc =
            PaginateWindow(pageHolder, all, first, limit, skip, start == 0, laidOut, pageFull, ranOut, read);
        if (whole || (rc == 0 && !ranOut)) {
            if (rc == 0) {
                m_lastPageLaid = laidOut;
                m_lastReadPast = std::max<int64_t>(read - laidOut, 0);
            }
            return rc;
        }
        m_provider.RestoreRecord();
        laidOut = 0;
        pageFull = false;
        budget *= kFlowPageWindowFactor;
    }
}

int CXPLFlowLayoutEngine::PaginateWindow(CXPLPageHolder* pageHolder, const std::vector<CXPLDispPiece*>& all,
                                         size_t first, size_t limit, int32_t start, bool startsContent,
                                         int32_t& laidOut, bool& pageFull, bool& ranOut, int64_t& read)
{
    const bool cut = limit < all.size();
    const int32_t pageStart = start;
    int64_t seen = 0;
    double used = 0;
    std::vector<CXPLDispPiece*> run;
    int32_t runChars = 0;
    bool tableSeen = false;
    for (size_t i = first; i < limit; ++i) {
        CXPLDispPiece* piece = all[i];
        if (piece == nullptr)
            continue;
        seen += std::max(piece->GetCharCount(), 0);
        if (piece->GetType() != kXPLDispTable) {
            run.push_back(piece);
            runChars += std::max(piece->GetCharCount(), 0);
            continue;
        }
        if (runChars >= 1 && !run.empty()) {
            bool runFull = false;
            if (start < runChars) {
                int32_t count = 0;
                std::vector<XPL_FLOWLINE> lines;
                HandRunLanguage();
                if (PaginateRun(pageHolder, run, {0, 0, Width, Height - used}, start, startsContent, &count,
                                &runFull, false, &lines) != 0)
                    return 1;
                laidOut += count;
                if (!lines.empty())
                    used += lines.back().Bottom;
            }
            run.clear();
            start = std::max(start - runChars, 0);
            runChars = 0;
            if (runFull) {
                pageFull = true;
                return 0;
            }
        }
        __DK_BOX rect{0, 0, Width, Height - used};
        int32_t count = 0;
        if (PaginateTable(pageHolder, static_cast<CXPLDispTablePiece*>(piece), rect, start, &count) != 0)
            return 1;
        const double tableHeight = rect.y1 - rect.y0;
        if (tableHeight >= Height - used - kFlowTiny) {
            laidOut += count;
            pageFull = true;
            return 0;
        }
        // The page goes on after the table, so it has passed the rest of
        // the table's elements, also those its rows lay out as nothing (a
        // table of no laid-out cell counts none): what follows is laid from
        // the table's end, and a page that counted fewer would end inside
        // the table and the next would lay the same text out again.
        laidOut += std::max(count, std::max(piece->GetCharCount() - start, 0));
        pageFull = false;
        start = 0;
        startsContent = true;
        used += tableHeight;
        tableSeen = true;
    }
    if (run.empty()) {
        // A window cut after a table that left room: the page goes on.
        ranOut = cut;
        read = seen - pageStart;
        return 0;
    }
    int32_t count = 0;
    bool runFull = false;
    const __DK_BOX rect{0, 0, Width, tableSeen ? Height - used : Height};
    HandRunLanguage();
    if (PaginateRun(pageHolder, run, rect, start, startsContent, &count, &runFull, true, nullptr) != 0)
        return 1;
    // The layout reached the window's cut end, unless the page filled up
    // before its last run's lines, breaks and language came near the end of
    // that run's text: the page is then the one that more pieces give.
    const bool reachedCut = cut && m_provider.RanOut();
    ranOut = reachedCut && (!runFull || m_processor->LastRunReadToEnd());
    // From the page's start to the end of the last piece the run read (no
    // more than the page when the window held more than the page needed).
    read = reachedCut ? 0 : seen - runChars - pageStart + start + m_provider.GetPosition();
    laidOut += count;
    pageFull = runFull;
    return 0;
}

void CXPLFlowLayoutEngine::HandRunLanguage()
{
    // Only the window's first run starts where the language was guessed.
    m_processor->SetFirstRunLanguage(m_runLanguageCode, m_runLanguageEnd);
    m_runLanguageCode = nullptr;
}

bool CXPLFlowLayoutEngine::StartsLanguageRun(const std::vector<CXPLDispPiece*>& all, size_t first, int32_t skip)
{
    while (first < all.size() && all[first] == nullptr)
        ++first;
    if (first >= all.size())
        return false;
    CXPLDispPiece& piece = *all[first];
    switch (piece.GetType()) {
    case kXPLDispText:
        return true;
    case kXPLDispImage:
        return skip == 0 && CXPLMPContentPieceProvider::IsInlineObject(piece);
    case kXPLDispHorInVer:
    case kXPLDispCombLines:
    case kXPLDispRuby:
        // A start inside a group is left to the processor.
        return skip == 0;
    default:
        return false;
    }
}

bool CXPLFlowLayoutEngine::FirstRunLanguage(const std::vector<CXPLDispPiece*>& all, size_t first, int32_t skip,
                                            const char*& code, int32_t& spanEnd, int64_t& ownGuess)
{
    code = nullptr;
    spanEnd = 0;
    ownGuess = 0;
    while (first < all.size() && all[first] == nullptr)
        ++first;
    if (!StartsLanguageRun(all, first, skip))
        return false;
    LanguageRun* run = m_languageRun.get();
    const bool known = run != nullptr && run->Pieces == &all && run->Data == all.data() && run->Size == all.size() &&
                       first >= run->First && first < run->End && run->End <= all.size() &&
                       all[run->First] == run->FirstPiece && all[run->End - 1] == run->LastPiece &&
                       (first > run->First || skip >= run->Skip);
    if (!known) {
        // The run's text as the processor's paragraph text holds it: a text
        // piece's characters (the first one's from the start on), one
        // placeholder for an object in the lines or a group, up to the first
        // piece that ends the run (a line break, a picture on its own lines
        // or beside the text, a table, a page break).
        m_languageRun = std::make_unique<LanguageRun>();
        run = m_languageRun.get();
        run->Pieces = &all;
        run->Data = all.data();
        run->Size = all.size();
        run->First = first;
        run->End = first;
        run->Skip = skip;
        for (size_t i = first; i < all.size(); ++i) {
            CXPLDispPiece* piece = all[i];
            const int64_t offset = static_cast<int64_t>(run->Text.size()) - (i == first ? skip : 0);
            if (piece != nullptr) {
                const int32_t type = piece->GetType();
                if (type == kXPLDispText) {
                    const auto& text = static_cast<CXPLDispTextPiece&>(*piece);
                    const wchar_t* chars = text.Text.GetBuffer();
                    const int32_t length = static_cast<int32_t>(text.Text.GetLength());
                    const int32_t from = i == first ? skip : 0;
                    if (chars != nullptr && length > from)
                        run->Text.append(chars + from, static_cast<size_t>(length - from));
                } else if ((type == kXPLDispImage && CXPLMPContentPieceProvider::IsInlineObject(*piece)) ||
                           type == kXPLDispHorInVer || type == kXPLDispCombLines || type == kXPLDispRuby) {
                    run->Text.push_back(L'@');
                } else {
                    break;
                }
            }
            run->Offsets.push_back(offset);
            run->End = i + 1;
        }
        if (run->End <= run->First) {
            m_languageRun.reset();
            return false;
        }
        run->FirstPiece = all[run->First];
        run->LastPiece = all[run->End - 1];
        for (size_t i = 0; i < run->Text.size(); ++i) {
            const wchar_t ch = run->Text[i];
            if (ch == L'\n')
                run->LineFeeds.push_back(int64_t(i));
            else if (ch == 0)
                run->Zeros.push_back(int64_t(i));
            else if (ch == 0x201C || ch == 0x201D || ch == 0x2018 || ch == 0x2019)
                run->Quotes.push_back(int64_t(i));
        }
    }
    const int64_t length = static_cast<int64_t>(run->Text.size());
    const int64_t start = run->Offsets[first - run->First] + (all[first]->GetType() == kXPLDispText ? skip : 0);
    if (start < 0 || start >= length)
        return false;
    // The processor guesses from the start to the first line feed at least
    // 20 characters on (or the end), and its guess reads the span up to a
    // zero character.
    const auto after = [](const std::vector<int64_t>& positions, int64_t from, int64_t none) {
        const auto it = std::lower_bound(positions.begin(), positions.end(), from);
        return it != positions.end() ? *it : none;
    };
    const int64_t end = after(run->LineFeeds, start + 20, length);
    const int64_t guessEnd = std::min(end, after(run->Zeros, start, length));
    if (start < run->SpanStart || start > run->SpanEnd || guessEnd < run->SpanEnd) {
        run->Guesser.Clear();
        run->SpanStart = run->SpanEnd = start;
    }
    for (; run->SpanStart < start; ++run->SpanStart)
        run->Guesser.DropFront();
    for (; run->SpanEnd < guessEnd; ++run->SpanEnd)
        run->Guesser.Append(run->Text[static_cast<size_t>(run->SpanEnd)]);
    // Vertical text sets quotation marks as corner brackets where the font
    // has no vertical form, which changes the processor's text: the guess
    // stands only where the span has none, or where its script makes it
    // "zh" whichever of the two stand in it.
    if (WritingMode == kWritingVertical && after(run->Quotes, start, length) < guessEnd &&
        !run->Guesser.ScriptDecides(kFlowQuotesAndBrackets)) {
        ownGuess = end - start;
        return false;
    }
    if (end - start > INT32_MAX)
        return false;
    code = run->Guesser.Guess();
    spanEnd = static_cast<int32_t>(end - start);
    return true;
}
