// CEKLayoutProcessor, the chapter layout of one book. It breaks a chapter's
// parsed content into pages in batches: the block structure (CSS boxes with
// margins, padding, widths and page breaks, the body's margins, rules and
// list markers) itself, each run of inline content through the HTML block
// processor of its layout slot. For every chapter it keeps a record of its
// page count, where pages and content elements start, and cumulative weights
// that turn positions into fractions of the chapter and back. Borders and
// backgrounds of boxes go to the chapter's decoration store. A measure mode
// only counts pages. Tables are laid out as grids of cells, each cell in a
// flow of its own; floats stand at a side of the flow with the following
// lines beside them. Lengths are pixels at the layout resolution inside the
// layout, millimetres and points where they leave it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "epub/book/EKLayoutParam.h"
#include "epub/layout/EKChapterLayout.h"
#include "epub/layout/EKDecorationStore.h"
#include "epub/layout/EKFlowState.h"
#include "epub/layout/EKTableGrid.h"

struct EpubPackage;
struct EKChapterContent;
struct EKContentElement;
struct EKHyperlink;
struct EKImageRef;
struct EKProviderItem;
struct EKStyle;
struct EKSVGGroup;
struct EKLayoutSlot;
struct EKPageItem;
struct BlockItem;
class CE2DBookCallBack;
class CEKVeskManager;
class CUnicodeString;

// What the book lends its layout processor, read in place.
struct EKLayoutContext {
    EpubPackage* package = nullptr;
    CE2DBookCallBack* callback = nullptr;
    const __EKLAYOUTPARAM* settings = nullptr;
    const std::vector<__EKFONTFORCHARSET>* defaultFonts = nullptr;
    const EKColorValue* forcedTextColor = nullptr;
    const __EKPARAGRAPHSTYLE* paragraphOverrides = nullptr;
};

// A rectangle over pages for RecordDecorations: x0, x1, the first and the
// last page, y0 on the first page and y1 on the last.
struct EKPageSpan {
    double x0 = 0;
    double x1 = 0;
    int32_t firstPage = 0;
    int32_t lastPage = 0;
    double y0 = 0;
    double y1 = 0;
};

// Line kinds of DecodeBorderSide.
enum : int32_t {
    kEKBorderLineNone = 0,
    kEKBorderLineSolid = 1,
    kEKBorderLineDotted = 2,
    kEKBorderLineDashed = 3,
    kEKBorderLineDouble = 4,
};

// Lengths of a chapter's layout closer than this (in pixels) count as equal.
inline constexpr double kEKLayoutTolerance = 0.0001;
// A chapter starts with this part of the page height as pending margin, so
// that a top margin at its start is swallowed up to it.
inline constexpr double kEKChapterStartMargin = 0.25;

class CEKLayoutProcessor {
public:
    explicit CEKLayoutProcessor(const EKLayoutContext& context);
    virtual ~CEKLayoutProcessor();

    CEKLayoutProcessor(const CEKLayoutProcessor&) = delete;
    CEKLayoutProcessor& operator=(const CEKLayoutProcessor&) = delete;

    // Makes one record per chapter and takes the layout slot; false without a
    // package or callback, for no chapters, or when no slot can be made.
    bool Init(int32_t chapterCount);

    // Lays the chapter (1-based) out: from its start when content is given
    // and the chapter has no flow and no records, else onwards from where
    // the last call stopped. With a stop page of 1 or more (and no stop
    // element) it completes pages up to it and stops at the first block
    // boundary after; with a stop element of 1 or more it completes at least
    // the page after the one that holds it; 0 or less for either means none.
    // The number of complete pages, or the page count once laid out; 0 for
    // a chapter outside the records or a continuation without a flow.
    int32_t LayoutChapter(const EKChapterContent* content, int32_t chapter, int32_t firstPageBase,
                          int32_t stopPage, int32_t stopElement);
    // Drops the chapter's flow and, with clearRecords, its maps and weights;
    // the chapter is no longer laid out.
    void ResetChapterLayout(int32_t chapter, bool clearRecords);
    // Drops the chapter's flow and empties the fallback decoration store.
    void ReleaseFlow(int32_t chapter);
    // True for a chapter outside the records.
    bool IsChapterLaidOut(int32_t chapter) const;
    bool HasFlow(int32_t chapter) const;
    int32_t GetChapterCount() const { return static_cast<int32_t>(m_chapters.size()); }
    const EKChapterLayout* GetChapterLayout(int32_t chapter) const;

    // Lookups; false for a chapter outside the records or without entries.
    bool GetPageOfPosition(int32_t chapter, const __EKFLOWPOSITION& position, int32_t* page) const;
    // The page of the first content recorded at or after the position:
    // where an anchor's content shows, since a block's start records no
    // place of its own (the nearest place before it may end the page
    // before). False when nothing is recorded there (yet).
    bool GetPageOfContentFrom(int32_t chapter, const __EKFLOWPOSITION& position, int32_t* page) const;
    bool GetPositionOfPage(int32_t chapter, int32_t page, __EKFLOWPOSITION* position) const;
    bool GetPercentOfPosition(int32_t chapter, const __EKFLOWPOSITION& position, double* fraction) const;
    bool GetPositionOfPercent(int32_t chapter, __EKFLOWPOSITION* position, double fraction) const;

    // While set, nothing is sent to the callback and no position is kept.
    void SetMeasureMode(bool measure) { m_measure = measure; }
    bool IsMeasureMode() const { return m_measure; }
    const EKLayoutContext& GetContext() const { return m_context; }
    const __EKLAYOUTPARAM& GetLayoutParam() const;
    const __EKPARAGRAPHSTYLE* GetParagraphOverrides() const { return m_context.paragraphOverrides; }
    // The chapter being laid out, 0 when none.
    int32_t GetCurrentChapter() const { return m_currentChapter; }

    // Whether a letter after the character starts a word (white space,
    // digits and ASCII punctuation), for text-transform capitalize.
    bool IsWordSeparator(int32_t ch) const { return m_wordSeparators.count(ch) != 0; }

    // ---- Lengths (pixels at the layout resolution) --------------------------
    double PointsToPixels(double points) const;
    double MillimetresToPixels(double millimetres) const;
    // Absolute units and the base-size factor; 0 for em, ex, % and unknown units.
    // Lengths come out within +-kEKMaxLength.
    double ToPixels(const EKLength& length) const;
    // em and ex give their value, % a hundredth of it; false for other units.
    static bool GetRelativeFactor(const EKLength& length, double* factor);
    double GetFontSize(const EKStyle* style) const;
    // Absolute units through ToPixels, em and ex times the style's font size,
    // % of reference; any other unit gives the raw value. Within
    // +-kEKMaxLength.
    double ResolveLength(const EKLength& length, const EKStyle* style, double reference) const;
    // The CSS line height of text in the style, in pixels: a number, em, ex
    // and % of the style's font size, an absolute length as it is; 0 for
    // "normal" (unset), which leaves the fonts' own line height.
    double GetLineHeight(const EKStyle* style) const;
    // The larger side of the page box of the current orientation, in pixels.
    double LargestPageSide() const;

    // ---- Images and SVG ------------------------------------------------------
    // The CSS size of an image, else its natural size from the callback
    // (scaled); fromImage tells which.
    void ComputeImageSize(const EKImageRef* image, const EKStyle* style, int32_t* width, int32_t* height,
                          bool* fromImage, int32_t availableWidth, int32_t availableHeight);
    // Registers the image and sizes it to fit the space: a natural size
    // scaled down keeping its aspect, a CSS size clamped per dimension; 1 by
    // 1 at least.
    void ClampImageSize(const EKImageRef* image, const EKStyle* style, int32_t* width, int32_t* height,
                        int32_t availableWidth, int32_t availableHeight);
    void FitObjectBox(const EKSVGGroup* svg, int32_t* width, int32_t* height, int32_t availableWidth,
                      int32_t availableHeight, const EKStyle* style);
    // Scale and offsets that place a view box into target by its aspect
    // rule; without an aspect rule the scale of meet and no offsets.
    static void FitImage(const __DK_BOX& viewBox, int32_t alignX, int32_t alignY, bool slice, bool hasAspect,
                         const __DK_BOX& target, double* scale, double* offsetX, double* offsetY);
    // The link of a provider item: a link target kept for the chapter when
    // the link names a document of the book, else the link's text; nothing
    // in measure mode.
    void MakeLinkRecord(const EKHyperlink* link, EKProviderItem* item);

    // ---- Block boxes and decorations ------------------------------------------
    EKBlockBox* BeginBlock(EKBlockBox* parent, EKFlowState& flow, const EKContentElement& element,
                           bool notChapterFlow);
    void EndBlock(EKBlockBox& box, EKFlowState& flow, const EKStyle* lastInline, bool notChapterFlow);
    void ApplyBodyMargins(const EKContentElement& element);
    // The page's and the body's backgrounds as the root and the body give
    // them: the root's paints the page; without one the body's does, and
    // with one the body's paints only the body's box.
    static void SetBodyBackgrounds(EKFlowState& flow, const EKContentElement& body);
    // Records those backgrounds on the pages from startPage to the flow's
    // page, once each; the body's box ends under the content on the last
    // page once the chapter is finished.
    void RecordPageBackgrounds(const EKFlowState& flow, int32_t startPage, bool finished);
    void LayoutRule(EKBlockBox* parent, EKFlowState& flow, const EKContentElement& element, bool measureHeight);
    // Five spaces with the marker at positions 1 to 3; spaces only for a
    // type or number without a marker.
    static void GetListMarkerText(CUnicodeString& text, int32_t listStyleType, int32_t number);
    double GetMarkerOffset(const EKFlowState& flow, const std::vector<std::unique_ptr<EKContentElement>>& elements,
                           size_t index) const;
    void PlaceListMarker(EKBlockBox* list, EKBlockBox* item, EKFlowState& flow,
                         const std::vector<std::unique_ptr<EKContentElement>>& elements, size_t index);
    // Records the style's border sides and background over the span. With
    // insideEdges the sides are drawn inside the span's edges, as a block's
    // border box holds its border; otherwise centred on them.
    void RecordDecorations(const EKPageSpan& span, const EKStyle* style, int32_t layer, bool insideEdges = false);
    // Whether the style draws a border side or a background of its own.
    static bool IsDecorated(const EKStyle* style);
    // A width is at most the page's larger side.
    void DecodeBorderSide(const EKBorderSide& side, int32_t* lineKind, double* width) const;
    // Counts one box against the store's kEKMaxDecorationRecords; false,
    // with a diagnostic the first time, once the store holds that many.
    bool CountDecoration(EKDecorationStore& store) const;
    // The widths of the style's drawn border sides: left, top, right, bottom.
    void BorderWidths(const EKStyle* style, double widths[4]) const;
    // Whether the reader's paragraph overrides apply to the element, and
    // the spacing they give it at a font size.
    bool ParagraphOverrideApplies(const EKContentElement& element) const;
    double OverrideSpacing(double fontSize) const;

    // ---- Lines ---------------------------------------------------------------
    // Lays out and places the flow's pending inline elements, then empties
    // the list; with measureHeight only y moves. rightEdge, when given,
    // grows to the right edge of what was placed.
    void FlushLines(EKLayoutSlot& slot, EKFlowState& flow, bool measureHeight, double* rightEdge);
    // The number of lines of the pending elements (0: nothing laid out).
    int32_t LayoutRun(EKLayoutSlot& slot, EKFlowState& flow, double* height);
    // Appends a ruby's text and part elements to the pending list; the index
    // of the end element that closes it.
    size_t CollectRuby(size_t start, EKFlowState& flow);
    // The page item of a placed element already moved onto the page: an
    // image item, a new text run, or previous when the glyph continues it;
    // null for other objects. A new item belongs to the caller.
    EKPageItem* MakePiece(const BlockItem& placed, const EKProviderItem& item, EKPageItem* previous);
    // Records the text decoration, background and borders of a run of
    // inline content (box in page pixels) on its page, under the items.
    void RecordInlineDecorations(const EKStyle* style, int32_t bits, const __DK_BOX& run, int32_t page,
                                 double referenceWidth);
    // With joining on, for a line break or block end at index: true when
    // the break is dropped or all but the last of several breaks are
    // skipped; index then stands before where the loop goes on.
    bool JoinBrokenParagraph(const std::vector<std::unique_ptr<EKContentElement>>& elements, size_t& index,
                             const EKStyle* style) const;
    bool JoinsBrokenParagraphs() const
    {
        return m_context.paragraphOverrides && m_context.paragraphOverrides->joinBrokenParagraphs;
    }

    // ---- Tables ----------------------------------------------------------------
    // Lays out the table that starts at index (its box already open in the
    // flow) and the tables nested in it, each after the one that holds it,
    // in that table's box. The index before the table's end element (the
    // flow loop goes on with it), or before the end of the content.
    size_t LayoutTable(EKFlowState& flow, const std::vector<std::unique_ptr<EKContentElement>>& elements,
                       size_t index);
    // Reads the table from start into grids (the outer table first, nested
    // tables in the order they start); the index before its end element.
    size_t BuildTableGrid(const std::vector<std::unique_ptr<EKContentElement>>& elements, size_t start,
                          std::vector<std::unique_ptr<EKTableGrid>>& grids);
    // The columns' percents of the table width (from the cells' CSS
    // percents, else from their estimated minimum widths) and their edges
    // in the flow's innermost box.
    void ComputeColumnWidths(EKTableGrid& grid, const EKFlowState& flow) const;
    void LayoutRows(EKTableGrid& grid, EKFlowState& flow,
                    const std::vector<std::unique_ptr<EKContentElement>>& elements);
    void PrepareCell(const EKTableGrid& grid, EKTableCell& cell, const EKFlowState& flow);
    // Lays the cell's content out for real, aligned in its row height;
    // (page, bottom) grows to where the content ends.
    void PlaceCell(EKTableCell& cell, int32_t& page, double& bottom, EKFlowState& flow,
                   const std::vector<std::unique_ptr<EKContentElement>>& elements);

    // ---- Floats ----------------------------------------------------------------
    // A block element that floats left or right, laid out at once in a flow
    // of its own at its side: the index of the float's last element, or the
    // given index when the element is not laid out as a float.
    size_t LayoutFloatBlock(EKBlockBox* parent, size_t index, EKFlowState& flow,
                            const std::vector<std::unique_ptr<EKContentElement>>& elements);
    // An image that floats, or an inline float container: true when laid
    // out as a float, the index then at its last element.
    bool LayoutInlineFloat(EKBlockBox* parent, EKFlowState& flow,
                           const std::vector<std::unique_ptr<EKContentElement>>& elements, size_t& index);
    // A new flow for a float at the flow's side, below a float of the other
    // side that is still in effect.
    std::unique_ptr<EKFlowState> BeginFloat(EKFlowState& flow, bool right);
    // Places the flow's float area for a float of width g laid out in floatFlow.
    void EndFloat(EKFlowState& flow, const EKFlowState& floatFlow, bool right, const EKStyle* style, double g);
    // How far the flow's float area reaches into the next run; false (the
    // area gone, the flow below it) once it no longer does.
    bool ComputeFloatIntrusion(EKFlowState& flow);

    // The decoration store of the current chapter (the fallback store when
    // the callback gives none).
    EKDecorationStore& CurrentStore();
    const EKDecorationStore& GetFallbackStore() const { return m_fallbackStore; }

private:
    void ComputeWeights(EKChapterLayout& record, const EKChapterContent& content) const;
    void LayoutElements(EKBlockBox* parent, const std::vector<std::unique_ptr<EKContentElement>>& elements,
                        EKFlowState& flow, size_t& index, bool measureHeight, size_t end = SIZE_MAX);
    // Moves y down the pages while it is below the content area.
    void CarryY(EKFlowState& flow);
    void EnsurePagesForOpenBox(EKFlowState& flow);
    // The flow's x range after the innermost box's padding, or the page's.
    void RestoreXRange(EKFlowState& flow) const;
    void RecordPosition(EKFlowState& flow, int32_t elementIndex, int32_t subIndex, double x, double y);
    bool IsChapterFlow(const EKFlowState& flow) const { return &flow == m_currentFlow; }
    double PixelsToMillimetres(double pixels) const;
    // The content element a provider item stands for, or null.
    const EKContentElement* ElementOfItem(const EKFlowState& flow, const EKProviderItem& item) const;

    EKLayoutContext m_context;
    std::set<int32_t> m_wordSeparators;
    std::unique_ptr<CEKVeskManager> m_manager;
    EKLayoutSlot* m_slot = nullptr;  // the manager's
    bool m_measure = false;
    std::vector<EKChapterLayout> m_chapters;
    int32_t m_currentChapter = 0;
    EKFlowState* m_currentFlow = nullptr;
    std::map<int32_t, std::unique_ptr<EKFlowState>> m_flows;
    EKDecorationStore m_fallbackStore;
};
