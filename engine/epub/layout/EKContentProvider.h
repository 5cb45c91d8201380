// EKContentProvider, the content callback of a layout slot. It walks the
// pending content elements of a run and answers each pull of the HTML block
// processor with one content piece: a run of text of one charset, font and
// size (and, under small-caps, one letter case), an inline object with its
// size and margins, a line break, a ruby group with its base and annotation
// text, or the float area the lines flow beside. For every character it
// hands out it keeps an EKProviderItem, found by stream index afterwards.
// Text transforms are applied once, into a copy kept with the element.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "epub/book/E2DBookCallBack.h"
#include "epub/layout/EKProviderItem.h"
#include "reflow/BlockLayout.h"

class CEKLayoutProcessor;
struct EKContentElement;
struct EKFloatArea;
struct EKStyle;

// Codes of the style's text-transform and font-variant.
enum : int32_t {
    kEKTransformCapitalize = 2,
    kEKTransformUppercase = 3,
    kEKTransformLowercase = 4,
    kEKFontVariantSmallCaps = 2,
};

// The two charsets a piece can carry.
enum : int32_t {
    kEKPieceCharsetLatin = 0,
    kEKPieceCharsetGB = 134,
};

// One ruby base-and-annotation group.
struct EKRubyGroup {
    std::vector<EKContentElement*> base;
    std::vector<EKContentElement*> annotation;
};

// The ruby records handed out for a ruby group, with their runs.
struct EKRubyRecord {
    ContentGroup group;
    std::vector<MPLayoutRun> baseRuns;
    std::vector<MPLayoutRun> annotationRuns;
};

// One ruby element being handed out.
struct EKRubyContext {
    int32_t position = 0;
    int32_t align = 0;  // 1 auto, 2 left, 3 center, 4 right, 5 distribute-letter, 6 distribute-space, 7 line-edge
    std::vector<std::unique_ptr<EKRubyGroup>> groups;
    size_t next = 0;
    std::vector<std::unique_ptr<EKRubyRecord>> records;
    int32_t characters = 0;
};

class EKContentProvider {
public:
    explicit EKContentProvider(CEKLayoutProcessor* layout);
    ~EKContentProvider();

    EKContentProvider(const EKContentProvider&) = delete;
    EKContentProvider& operator=(const EKContentProvider&) = delete;

    // Forgets the content, its items and ruby records; the next stream
    // index is 1.
    void Reset();
    // Reset, then the elements of the next run, the column rectangle, the
    // first-attempt flag (embedded fonts allowed) and the float area to hand
    // out first (or none).
    void SetContent(const std::vector<EKContentElement*>* content, bool firstAttempt, EKFloatArea* floatArea,
                    double x0, double y0, double x1, double y1);
    // The text before the stream index takes its elements' first-line
    // styles (0, the default after SetContent: none does).
    void SetFirstLineEnd(int64_t streamIndex) { m_firstLineEnd = streamIndex; }
    // The item of a stream index, or null.
    const EKProviderItem* GetItem(int64_t streamIndex) const;
    // The content callback: 1 with *piece filled, 0 when the content is
    // exhausted.
    static int32_t NextPiece(void* provider, ContentItem* piece);

    // 0 for characters below U+0780 and from U+1D00 to U+2DDF, else 134.
    static int32_t CharsetOf(int32_t ch);
    static bool IsLowerCase(int32_t ch) { return ch >= 'a' && ch <= 'z'; }
    // Whether the transform changes a character of the text (ASCII letters
    // only).
    static bool TransformChanges(const wchar_t* text, int32_t length, int32_t transform);
    // Applies the transform to the text in place (ASCII letters only);
    // capitalize upper-cases a letter that follows one of the layout
    // processor's word separators or starts the text.
    static void ApplyTransform(wchar_t* text, int32_t length, int32_t transform,
                               const CEKLayoutProcessor& layout);
    // The number of characters from offset that share the charset (and,
    // with smallCaps, the lower-case state) of the character at offset;
    // 0 when offset is outside the text.
    static int32_t RunLength(const wchar_t* text, int32_t length, int32_t offset, bool smallCaps);

private:
    struct FontState {
        bool set = false;
        int32_t fontKind = kFontByHandle;
        void* font = nullptr;
        double size = 0;
        int32_t style = 1;
        int32_t weight = 1;
        uint8_t subscript = 0;
        uint8_t superscript = 0;
        double scriptSize = 0;
    };

    int32_t Next(ContentItem& piece);
    void FillObject(ContentItem& piece, EKContentElement& element);
    void FillText(ContentItem& piece, EKContentElement& element);
    void FillParagraph(ContentItem& piece, const EKContentElement& element) const;
    void CollectRuby();
    void HandOutRubyGroup(ContentItem& piece);
    // The text a piece of the element shows: its transformed copy when it
    // has one, else its own text (made once, at the element's start).
    const wchar_t* DisplayText(EKContentElement& element, bool starting);
    // The element's text as its first-line style transforms it (kept in its
    // text run), or its own text.
    const wchar_t* FirstLineText(EKContentElement& element, const EKStyle* style, const wchar_t* original,
                                 int32_t length);
    double PieceSize(const EKStyle* style, bool lowerSmallCaps, bool listMarker) const;
    void SetFontState(ContentItem& piece) const;
    void KeepFontState(const ContentItem& piece);
    EKProviderItem* RecordItem(int32_t firstStream, int32_t count);

    CEKLayoutProcessor* m_layout;  // not owned
    double m_x0 = 0, m_y0 = 0, m_x1 = 0, m_y1 = 0;
    const std::vector<EKContentElement*>* m_content = nullptr;
    bool m_firstAttempt = true;
    EKFloatArea* m_floatArea = nullptr;
    EKRubyContext* m_ruby = nullptr;
    std::vector<std::unique_ptr<EKRubyContext>> m_rubies;
    size_t m_element = 0;
    int32_t m_offset = 0;
    int32_t m_stream = 1;
    int64_t m_firstLineEnd = 0;
    FontState m_last;
    std::vector<EKProviderItem*> m_index;
    std::vector<std::unique_ptr<EKProviderItem>> m_items;
};
