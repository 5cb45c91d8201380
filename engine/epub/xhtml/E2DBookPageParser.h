// CE2DBookPageParser, the XHTML chapter parser: turns one chapter document of
// a book into its parsed content (EKChapterContent.h), the flat list of styled
// content elements that the layout walks, with the chapter's title and its
// anchors.
//
// It follows the document's sections (before the head, the head, the body or
// a frameset), keeps a stack of open elements with their flags and selector
// tokens, a stack of style identifiers, a stack of open hyperlinks and the
// pending character data. What an element of the body adds is its tag
// action's business (EKTagActionTable.h); the parser gives the actions the
// operations below. It registers with the book's package context the style
// sheets and inline rules it meets, the images and the documents of frames.
//
// Element nesting is bounded (kEKMaxOpenElements): deeper start tags open no
// frame and run no action, their end tags close none, and their text is
// kept. An element whose style says display: none adds nothing, and nothing
// inside it does: its text and its descendants are skipped (their ids stay
// anchors). Inside an svg, text is the drawing's: a style element's rules
// paint its shapes and text, a text element is drawn where it stands. One
// parser belongs to each open book's package context; it parses one chapter
// at a time and is not thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "epub/package/EpubPackage.h"
#include "epub/package/IEKChapterParser.h"
#include "epub/xhtml/EKChapterContent.h"
#include "epub/xhtml/EKElementFrame.h"
#include "epub/xhtml/EKSVGGroup.h"
#include "epub/xhtml/EKXMLParser.h"
#include "epub/xhtml/SVGPaint.h"

class CE2DPageStyleParser;
class CEKXMLTagActionBase;
struct EKStyle;
struct EKStyleSheet;
struct EKStyleTables;

// Result codes of ParseChapter, LoadStyleSheet and ParseStyleText.
enum : int {
    kEKChapterBadArgument = 7207,    // no container, empty path, no package or no record
    kEKSheetBadArgument = 7208,
    kEKChapterNoEntry = 7210,        // the chapter's entry cannot be opened
    kEKSheetUnreadable = 7211,
    kEKSheetNoText = 7212,
    kEKSheetParseFailed = 7215,
    kEKChapterNoBody = 7225,         // broken before both head and body were seen
    kEKChapterParseFailed = 51020073,
    kEKStyleTextMissing = 51022343,
};

// The most element frames open at once.
inline constexpr size_t kEKMaxOpenElements = 1024;

// Modes of ApplyElementStyle.
enum : int {
    kEKFlushIfStyled = 0,  // flush the text before the element when a rule matched it
    kEKFlushNever = 1,
    kEKFlushAlways = 2,
};

class CE2DBookPageParser : public CEKXMLParser, public IEKChapterParser {
public:
    CE2DBookPageParser();
    ~CE2DBookPageParser() override;

    // Parses the chapter at path into a new EKChapterContent of record (the
    // content it held is freed first): 0, 7207, 7210, 7225 (broken before the
    // head and the body were both entered), 51020073, or a code of Parse. A
    // document broken after its body started keeps what was read and gives 0.
    int ParseChapter(COCFContainer* container, const CUnicodeString& path, EpubPackage* package,
                     EKChapterRecord* record) override;
    void FreeContent(EKChapterContent* content) override;

    // Reads a linked or imported sheet from the container (under the style
    // sheet cap) and parses it, adding the sheets its @import rules first
    // name to pending. 0, 7208, 7211, 7212 or 7215. The sheet is marked
    // loaded whatever happens after the argument checks.
    static int LoadStyleSheet(CE2DPageStyleParser* styleParser, COCFContainer* container, EKStyleSheet* sheet,
                              EpubPackage* package, std::vector<EKStyleSheet*>* pending);
    // Parses a text under a sheet key, @import ignored: 0, 7208 without a
    // package, 51022343 without text, 7215.
    static int ParseStyleText(CE2DPageStyleParser* styleParser, const wchar_t* text, const CUnicodeString& basePath,
                              int64_t sheetKey, EpubPackage* package);

    // ---- What the tag actions use --------------------------------------------

    // Turns the current element and the pending text into a content element
    // when there is something to show, then adds a pending SVG drawing.
    void FlushCurrent(bool atEnd, bool plainMerge, bool keepEmpty);
    // Adds a marker; data (owned from here) is kept for kinds 4, 12, 14, 16
    // and 18 and freed for the others.
    void AddControl(uint32_t kind, int32_t code, void* data);
    // Computes the innermost open element's style, stores it in its frame and
    // pushes it on the style stack when a rule matched; flushes per mode.
    // Null when no rule matched.
    const EKStyle* ApplyElementStyle(int flushMode, bool atEnd);
    // The reference behind the base reference, resolved against the chapter.
    CUnicodeString ResolveChapterReference(const wchar_t* reference) const;
    // The resource and image identifier of an image path, registered with
    // the package context when new.
    void RegisterImageResource(const CUnicodeString& path, EKResource** resource, int64_t* imageId);

    EKContentElement* CurrentElement() { return m_current.get(); }
    // The innermost open element's frame, or null.
    EKElementFrame* InnermostFrame() { return m_frames.empty() ? nullptr : m_frames.back().get(); }
    void PushHyperlink(std::unique_ptr<EKHyperlink> link) { m_links.push_back(std::move(link)); }
    void ReplaceTopHyperlink(std::unique_ptr<EKHyperlink> link);
    void PopHyperlink();
    EKSVGGroup* PendingDrawing() { return m_drawing.get(); }
    void StartDrawing();
    void ClearSpaceState() { m_spaceState = false; }
    EpubPackage* Package() { return m_package; }
    // The rules of the style elements of the chapter's drawings so far.
    const EKSVGStyleRules& SvgRules() const { return m_svgRules; }
    const EKStyleTables& Tables() const { return *m_tables; }
    // Ends the parse: no further event of the document is delivered.
    void StopDocument() { Stop(); }
    // A block's start or end: the text after a start, up to the next block
    // boundary, takes the block's first-line style beside its own when
    // rules of ::first-line name the block (at a start, the innermost frame).
    void StartFirstLine();
    void EndFirstLine() { m_firstLine = nullptr; }

protected:
    int OnStartElement(const wchar_t* name, const wchar_t* const* attributes) override;
    int OnEndElement(const wchar_t* name) override;
    int OnCharacterData(const wchar_t* text, int length) override;
    bool IgnoreCase() override { return true; }

private:
    enum Section : int32_t { kBeforeHead = 0, kInHead = 1, kInBody = 2, kInFrameset = 3 };
    enum HeadMode : int32_t { kHeadStyle = 4, kHeadTitle = 5 };

    void StartBeforeHead(int32_t id, const wchar_t* const* attributes);
    void StartInHead(int32_t id, const wchar_t* const* attributes);
    void EndInHead(int32_t id);
    void OpenElement(int32_t id, const wchar_t* const* attributes);
    // Computes the innermost open element's style into its frame: true when
    // it says display: none.
    bool InnermostIsHidden();
    // A text element of a drawing (or a span inside one) starts or ends.
    void StartSvgText(const wchar_t* name, const wchar_t* const* attributes);
    void EndSvgText();
    void CloseElement();
    void ParseInlineRule(const CUnicodeString& className, const std::wstring& declarations);
    void LinkStyleSheet(const wchar_t* const* attributes);
    void AppendSheetKeys(const EKStyleSheet* sheet, int depth);
    void ReadMetaCharset(const wchar_t* const* attributes);
    void* MakeFramesetDesc(const wchar_t* const* attributes);
    void* MakeFrameDesc(const wchar_t* const* attributes);
    void PushStyle(const EKStyle* style);
    bool StylesRegistered() const;
    void NewCurrentElement();
    void FindRootBackground();
    void Reset();

    const EKStyleTables* m_tables = nullptr;
    const CUnicodeString* m_chapterPath = nullptr;
    EpubPackage* m_package = nullptr;
    EKChapterRecord* m_record = nullptr;
    EKChapterContent* m_content = nullptr;  // the record's
    int32_t m_section = kBeforeHead;
    std::vector<int32_t> m_headModes;
    bool m_spaceState = false;
    bool m_bodyStarted = false;
    bool m_headSeen = false;
    // The root element's class and id attributes, matched against the
    // book's rules once its sheets are known, at the body's start.
    CUnicodeString m_rootClasses;
    CUnicodeString m_rootId;
    int32_t m_classCounter = 0;
    std::vector<int64_t> m_sheetKeys;
    std::vector<int64_t> m_startSheetKeys;  // the sheet keys when the parse began
    std::vector<int64_t> m_styleStack;
    std::vector<std::unique_ptr<EKElementFrame>> m_frames;
    std::vector<EKElementFrame*> m_framePointers;  // the same frames, for the style registry
    size_t m_unopenedDepth = 0;                    // start tags past the nesting bound
    size_t m_hiddenDepth = 0;                      // open elements of a display: none element, itself included
    // Inside an svg the text is no text of the chapter: a style element's
    // is read as the drawings' rules, a text element's drawn in the drawing.
    size_t m_svgDepth = 0;
    size_t m_svgTextDepth = 0;
    EKSVGText m_svgText;
    std::wstring m_svgStyleText;
    EKSVGStyleRules m_svgRules;
    // The first-line style of the block whose first line's text comes, and
    // where it goes into the style stack (behind the block's own style).
    const EKStyle* m_firstLine = nullptr;
    size_t m_firstLineAt = 0;
    std::vector<std::unique_ptr<EKHyperlink>> m_links;
    std::unique_ptr<EKSVGGroup> m_drawing;
    std::unique_ptr<EKContentElement> m_current;
    std::wstring m_pendingText;
    CUnicodeString m_baseReference;
    uint32_t m_paragraph = 0;
};
