// CSLContentStream, the content-stream interpreter of the PDF content layer:
// it reads a page's content (one stream, or an array of streams read as one
// token sequence), keeps an operand stack of at most kMaxOperands values,
// looks each operator up in the table of the pass mode, checks the operands'
// count and kinds and runs the operator, which changes the graphics state or
// makes graphics objects, each paired with a copy of the state.
//
// A page's interpreter runs under the page's mutex inside the render lock
// (CSLRenderLock): the reference counts of the objects and states it makes
// are plain integers.
#pragma once

#include "pdf/content/SLClipRecord.h"
#include "pdf/content/SLGraphicsItem.h"
#include "pdf/content/SLNestingGuard.h"
#include "pdf/parser/DPKObjectHandle.h"
#include "pdf/parser/OwnedNodeList.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class COLDict;
class CContentGraStream;
class CContentTextStream;
class CPDFTextDistiller;
class CPDFObjectParser;
class CPDFParser;
class CSLDocResourceCache;
class CSLForm;
class CSLGraphicsList;
class CSLPath;
class CSLResourceScope;
class CSLSpecialOP;
class CSLState;
class CSLText;
class ISLGraphics;

// What a page pass needs of the page.
struct SLPageSetup {
    CPDFParser* parser = nullptr;
    CDPKObjectHandle contents;   // a stream, or an array of streams
    CDPKObjectHandle resources;  // the page's Resources dictionary
    int32_t rotation = 0;        // 0, 90, 180 or 270
    // The visible box: left, top, right, bottom (top the larger y).
    double box[4] = {0, 0, 0, 0};
    CSLGraphicsList* list = nullptr;     // filled in the drawing pass
    // Emptied by the page and filled in the graphics-item pass.
    CContentGraStream* graphicsStream = nullptr;
    CSLDocResourceCache* cache = nullptr;
    CPDFTextDistiller* distiller = nullptr;  // fed in the text pass
    CContentTextStream* textStream = nullptr;  // filled in the text-stream pass
};

class CSLContentStream {
public:
    // Pass modes.
    enum : uint32_t {
        kModeDraw = 0,
        kModeText = 1,
        kModeTextStream = 2,
        kModeGraphicsStream = 3,
        kModeFonts = 4,
        kModeFull = 5,
    };
    static constexpr int32_t kMaxOperands = 8;
    // Saved graphics states one run keeps open. Real content nests q a few
    // levels deep, rarely a few dozen; a q beyond this depth is ignored
    // together with the Q that matches it, so the content inside draws in
    // the deepest state kept.
    static constexpr int32_t kMaxSaveDepth = 256;
    // Times one stream may stand in a page's Contents array. Writers that
    // wrap added content name their q and Q streams once per addition;
    // further repetitions of a stream are skipped, so an array cannot make
    // the page read more than this many copies of any stream of the file.
    static constexpr int32_t kMaxContentRepeats = 64;

    // Operand kind codes of the operator tables.
    enum : int32_t {
        kOperandBoolean = 0,
        kOperandInteger = 1,
        kOperandNumber = 2,
        kOperandString = 3,
        kOperandName = 4,
        kOperandArray = 5,
        kOperandNameOrDict = 6,
        kOperandNumberOrName = 7,
    };

    using Handler = void (CSLContentStream::*)(const CDPKObjectHandle* operands, int32_t count);
    struct OperatorEntry {
        char name[4];
        int32_t count;  // exactly count operands; -n: at most n
        int32_t kinds[kMaxOperands];
        Handler handler;
    };

    CSLContentStream();
    virtual ~CSLContentStream();
    CSLContentStream(const CSLContentStream&) = delete;
    CSLContentStream& operator=(const CSLContentStream&) = delete;

    // Interprets the page's content in the mode; 1 when content was
    // interpreted, 0 without content or with a content array holding
    // anything but streams. The first drawing pass builds the scopes and the
    // state; later drawing passes rerun the content against them.
    int32_t ProcessPage(const SLPageSetup& page, uint32_t mode);
    // Runs a nested stream (form, pattern cell, glyph procedure) with a copy
    // of initial (or a default state) and its own scopes when its dictionary
    // has Resources, else the parent's.
    void ProcessStream(CSLGraphicsList* list, CPDFParser* parser, const CDPKObjectHandle& stream,
                       const CSLState* initial, CSLDocResourceCache* cache, CSLResourceScope* parent,
                       uint32_t mode);
    // Drops the state, scopes, marker and items (page unload).
    void Clear();
    // The nesting of the interpretation this run belongs to (forms, pattern
    // cells and soft masks it interprets enter it); null uses the run's own.
    void SetGuard(CSLNestingGuard* guard) { m_guard = guard; }
    CSLNestingGuard* GetGuard() { return m_guard ? m_guard : &m_ownGuard; }
    // Where a nested stream's text passes send their text (a page's run
    // takes them from its setup).
    void SetTextSinks(CPDFTextDistiller* distiller, CContentTextStream* textStream)
    {
        m_distiller = distiller;
        m_textStream = textStream;
    }
    // Marks the run as a Type 3 glyph procedure: the forms it places are
    // interpreted into its own objects, in glyph space, for the glyph to
    // place wherever it is shown.
    void SetGlyphProcedure(bool glyph) { m_glyphProcedure = glyph; }

    const std::vector<SLGraphicsItem>& Items() const { return m_items; }
    // The saves open in this run (at most kMaxSaveDepth).
    int32_t GetSaveDepth() const;
    CSLState* GetState() const { return m_state; }
    CSLSpecialOP* GetSaveRecorder() const { return m_saveRecorder; }
    CSLResourceScope* GetScope() const { return m_scope; }
    CSLResourceScope* GetTextScope() const { return m_textScope.get(); }
    const double* GetGlyphMetrics() const { return m_glyphMetrics; }

    // The point list: the nodes that end the path being painted (type 7 for
    // the non-zero rule, 8 for even-odd), copied into the state's clip
    // record when the path clips; emptied after every painted path and at
    // the start of every page pass.
    void AppendPointNode(const SLPointNode& node);
    void ClearPointList();
    const SLPointNode* GetPointList() const { return m_points.GetHead(); }
    // Zeroes the node's points and type and unlinks it.
    static void ResetPointNode(SLPointNode* node);

    // The operator table of a mode, sorted by name, and its size.
    static const OperatorEntry* TableOf(uint32_t mode, size_t* count);

private:
    int32_t Interpret(uint32_t mode);
    // The content the lexer reads: image-only filtered streams left out and
    // an array's repetitions of one stream kept to kMaxContentRepeats; a
    // null handle when nothing is left to read.
    CDPKObjectHandle ReadableContent() const;
    SLContentBudget& Budget() { return GetGuard()->GetBudget(); }
    // Warns once per run that a path lost segments to kMaxSegments.
    void ReportPathCut();
    // Adds a segment to the current path; false when the path is full.
    bool AddPathSegment(int32_t kind, double x1, double y1, double x2 = 0, double y2 = 0, double x3 = 0,
                        double y3 = 0);
    // A clip-only rectangle intersected into the clip-only rectangle
    // recorded just before it under the same matrix; false when there is
    // none to join.
    bool JoinRectangleClip(CSLPath* path);
    void RunOperators(CPDFObjectParser* objects, uint32_t mode);
    void Dispatch(const CDPKObjectHandle& keyword, const CDPKObjectHandle* operands, int32_t count, bool overflowed,
                  uint32_t mode);
    // Reads the data of an inline image; keeps at most maxBytes of it in
    // data when data is given. With a size (unfiltered data whose size the
    // dictionary tells), the data is that many bytes when the word EI
    // follows them, so samples may hold " EI " themselves. Otherwise the
    // data runs up to the word EI with white space before and after it (or
    // the end of the content); when a sized read finds no EI after its
    // bytes, the data ends at the first such EI inside them, else at the
    // next one after them.
    void ReadInlineImageData(CPDFObjectParser* objects, std::vector<uint8_t>* data, size_t maxBytes, size_t size);
    // The byte size of unfiltered inline image data from its dictionary
    // (width, height, components and bits); 0 when the data is filtered or
    // the size cannot be told.
    size_t InlineImageSize(const CDPKObjectHandle& dictionary) const;
    void InlineImage(CPDFObjectParser* objects);
    // Hands the items made since the last flush to the page's group of the
    // name (PageContent when none).
    void FlushItems(const char* name);
    void SetColorOperands(double* components, const CDPKObjectHandle* operands, int32_t count);
    void SetDeviceColor(bool stroke, const char* space, const CDPKObjectHandle* operands, int32_t count);
    void SelectPattern(bool stroke, const CDPKObjectHandle& name);
    // The SMask entry of an ExtGState: None clears the soft mask; a mask
    // dictionary interprets its group form at once, appends it and sets the
    // mask on the state.
    void SetSoftMaskFrom(const CDPKObjectHandle& smask);
    void ResetDeviceGray();
    // Text: the scope fonts are looked up in for the pass, a new text
    // object made at BT, the text object's move to a new line start, the
    // show operators' common end, a string for the pass, and the text
    // object's release.
    CSLResourceScope* FontScope() const;
    // False when the name's marked-content properties, looked up through
    // the scopes, are a layer or membership the document does not show.
    bool IsSectionShown(const char* name) const;
    // False when an XObject's OC names a layer or membership the document
    // does not show.
    bool IsXObjectShown(const char* name) const;
    void StartTextObject();
    void MoveLineStart(double tx, double ty);
    bool CanShow() const;
    void ShowString(const CDPKObjectHandle& string, double adjustment);
    void FinishShow();
    void ExtractString(const uint8_t* bytes, int32_t length);
    void StreamString(const uint8_t* bytes, int32_t length);
    void DropText();
    void DropSpareText();

    // Shared by the handlers.
    bool AppendGraphics(ISLGraphics* object, CSLState* state);
    void AppendWithSnapshot(ISLGraphics* object);
    void FinishPath(CSLPath* path);
    CSLPath* CurrentPath();

public:
    // ---- Handlers (members so that the tables can name them) ----
    void OpSave(const CDPKObjectHandle*, int32_t);
    void OpRestore(const CDPKObjectHandle*, int32_t);
    void OpConcat(const CDPKObjectHandle* operands, int32_t);
    void OpLineWidth(const CDPKObjectHandle* operands, int32_t);
    void OpLineCap(const CDPKObjectHandle* operands, int32_t);
    void OpLineJoin(const CDPKObjectHandle* operands, int32_t);
    void OpMiterLimit(const CDPKObjectHandle* operands, int32_t);
    void OpFlatness(const CDPKObjectHandle* operands, int32_t);
    void OpDash(const CDPKObjectHandle* operands, int32_t);
    void OpExtGState(const CDPKObjectHandle* operands, int32_t);
    // The line width, cap, join, miter limit and dash of a graphics state
    // dictionary.
    void ApplyLineParameters(const COLDict* dict);
    void OpMoveTo(const CDPKObjectHandle* operands, int32_t);
    void OpLineTo(const CDPKObjectHandle* operands, int32_t);
    void OpCurveTo(const CDPKObjectHandle* operands, int32_t);
    void OpCurveV(const CDPKObjectHandle* operands, int32_t);
    void OpCurveY(const CDPKObjectHandle* operands, int32_t);
    void OpClosePath(const CDPKObjectHandle*, int32_t);
    void OpRectangle(const CDPKObjectHandle* operands, int32_t);
    void OpClip(const CDPKObjectHandle*, int32_t);
    void OpClipEvenOdd(const CDPKObjectHandle*, int32_t);
    void OpEndPath(const CDPKObjectHandle*, int32_t);
    void OpFill(const CDPKObjectHandle*, int32_t);
    void OpFillEvenOdd(const CDPKObjectHandle*, int32_t);
    void OpStroke(const CDPKObjectHandle*, int32_t);
    void OpCloseStroke(const CDPKObjectHandle*, int32_t);
    void OpFillStroke(const CDPKObjectHandle*, int32_t);
    void OpFillStrokeEvenOdd(const CDPKObjectHandle*, int32_t);
    void OpCloseFillStroke(const CDPKObjectHandle*, int32_t);
    void OpCloseFillStrokeEvenOdd(const CDPKObjectHandle*, int32_t);
    void OpBeginCompat(const CDPKObjectHandle*, int32_t);
    void OpEndCompat(const CDPKObjectHandle*, int32_t);
    void OpGlyphWidth(const CDPKObjectHandle* operands, int32_t);
    void OpGlyphWidthBox(const CDPKObjectHandle* operands, int32_t);
    void OpBeginInlineImage(const CDPKObjectHandle*, int32_t);
    void OpStrokeSpace(const CDPKObjectHandle* operands, int32_t);
    void OpFillSpace(const CDPKObjectHandle* operands, int32_t);
    void OpStrokeGray(const CDPKObjectHandle* operands, int32_t count);
    void OpFillGray(const CDPKObjectHandle* operands, int32_t count);
    void OpStrokeRGB(const CDPKObjectHandle* operands, int32_t count);
    void OpFillRGB(const CDPKObjectHandle* operands, int32_t count);
    void OpStrokeCMYK(const CDPKObjectHandle* operands, int32_t count);
    void OpFillCMYK(const CDPKObjectHandle* operands, int32_t count);
    void OpStrokeColor(const CDPKObjectHandle* operands, int32_t count);
    void OpFillColor(const CDPKObjectHandle* operands, int32_t count);
    void OpStrokeColorN(const CDPKObjectHandle* operands, int32_t count);
    void OpFillColorN(const CDPKObjectHandle* operands, int32_t count);
    void OpXObject(const CDPKObjectHandle* operands, int32_t);
    // A glyph procedure's form: its objects become this run's.
    void InlineGlyphForm(CSLForm* form);
    void OpShading(const CDPKObjectHandle* operands, int32_t);
    void OpBeginMarked(const CDPKObjectHandle* operands, int32_t count);
    void OpBeginMarkedNoProperties(const CDPKObjectHandle*, int32_t);
    void OpEndMarked(const CDPKObjectHandle*, int32_t);
    // The operators whose objects join with later kinds: accepted, no effect.
    void OpNone(const CDPKObjectHandle*, int32_t);
    // Text (SLContentStreamText.cpp).
    void OpBeginText(const CDPKObjectHandle*, int32_t);
    void OpEndText(const CDPKObjectHandle*, int32_t);
    void OpCharSpacing(const CDPKObjectHandle* operands, int32_t);
    void OpWordSpacing(const CDPKObjectHandle* operands, int32_t);
    void OpLeading(const CDPKObjectHandle* operands, int32_t);
    void OpRenderMode(const CDPKObjectHandle* operands, int32_t);
    void OpHorizontalScale(const CDPKObjectHandle* operands, int32_t);
    void OpRise(const CDPKObjectHandle* operands, int32_t);
    void OpFont(const CDPKObjectHandle* operands, int32_t);
    void OpMoveText(const CDPKObjectHandle* operands, int32_t);
    void OpMoveTextLeading(const CDPKObjectHandle* operands, int32_t);
    void OpNextLine(const CDPKObjectHandle*, int32_t);
    void OpTextMatrix(const CDPKObjectHandle* operands, int32_t);
    void OpShowText(const CDPKObjectHandle* operands, int32_t);
    void OpShowTextArray(const CDPKObjectHandle* operands, int32_t);
    void OpNextLineShow(const CDPKObjectHandle* operands, int32_t);
    void OpSpacingNextLineShow(const CDPKObjectHandle* operands, int32_t);
    // The text object of the open BT ... ET block, or null.
    CSLText* GetCurrentText() const { return m_text; }
    // Tz (percent) and Ts as carried from one text block to the next.
    double GetCarriedScale() const { return m_carriedScale; }
    double GetCarriedRise() const { return m_carriedRise; }

private:
    void Paint(int32_t paint);
    // The graphics-item pass: the painting operator's paint with the
    // records it writes when there was a path to paint.
    void PaintAndRecord(int32_t paint, std::initializer_list<int32_t> records);
    // Records of the graphics stream, in device space; nothing outside the
    // graphics-item pass.
    void RecordPoints(int32_t type, const CDPKObjectHandle* operands, int32_t pointCount);
    void RecordRectangle(double x, double y, double w, double h);
    void RecordPaint(int32_t type);

    CPDFParser* m_parser = nullptr;
    CDPKObjectHandle m_content;
    CSLResourceScope* m_scope = nullptr;  // owned unless m_scopeBorrowed
    bool m_scopeBorrowed = false;
    std::unique_ptr<CSLResourceScope> m_textScope;
    CSLDocResourceCache* m_cache = nullptr;
    CSLState* m_state = nullptr;  // owned, with its saved parents
    CSLSpecialOP* m_saveRecorder = nullptr;  // one reference
    CSLPath* m_currentPath = nullptr;
    // A path object a joined clip left, reused by the next path.
    CSLPath* m_sparePath = nullptr;
    CSLGraphicsList* m_list = nullptr;
    CContentGraStream* m_graphicsStream = nullptr;
    std::vector<SLGraphicsItem> m_items;
    CPDFObjectParser* m_objects = nullptr;  // while interpreting
    double m_glyphMetrics[6] = {0, 0, 0, 0, 0, 0};
    struct PointList : COwnedNodeList<SLPointNode> {
        void Append(const SLPointNode& node) { Link(new SLPointNode(node)); }
    };
    PointList m_points;
    int32_t m_clipPending = 0;
    // Saves beyond kMaxSaveDepth waiting for their ignored Q.
    int32_t m_ignoredSaves = 0;
    bool m_pathCutReported = false;
    int32_t m_compatDepth = 0;
    int32_t m_nesting = 0;
    bool m_loaded = false;
    uint32_t m_mode = kModeDraw;
    CSLNestingGuard m_ownGuard;
    CSLNestingGuard* m_guard = nullptr;
    // Inline image dictionary entries between BI and ID.
    bool m_inInlineImage = false;
    std::vector<CDPKObjectHandle> m_inlineEntries;
    // Marked content: the optional-content names open, the depth of other
    // marks, and the first item not yet handed to a group.
    // Text: the open text object (one reference), Tz and Ts carried from
    // one block to the next, and the receivers of the text passes.
    CSLText* m_text = nullptr;
    // An empty text object an ended block left unrecorded (one reference),
    // reused by the next BT.
    CSLText* m_spareText = nullptr;
    double m_carriedScale = 100;
    double m_carriedRise = 0;
    CPDFTextDistiller* m_distiller = nullptr;
    CContentTextStream* m_textStream = nullptr;
    bool m_glyphProcedure = false;
    struct MarkedSection {
        std::string name;
        // The section's properties are a layer or membership that is not
        // shown (the document's test decides).
        bool hidden = false;
    };
    std::vector<MarkedSection> m_markedNames;
    // The open sections that are hidden: while there is one, nothing is
    // drawn, but clips and saved states still count.
    int32_t m_hiddenSections = 0;
    int32_t m_untrackedDepth = 0;
    size_t m_flushed = 0;
};
