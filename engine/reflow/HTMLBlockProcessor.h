// The block processor of EPUB pages: it pulls styled content from a callback,
// gathers the inline items of each paragraph for the complex block
// processor, places block objects (images) with their margins, scaled down
// to fit, lets text flow beside an object floating left or right, and
// records the result relative to its box's top-left corner. It lays out
// horizontally only. A measuring call reports the narrowest and widest
// extent of the content without a page limit.
#pragma once

#include "reflow/BlockLayout.h"
#include "reflow/BlockRunList.h"
#include "reflow/ComplexBlockProcessor.h"
#include "reflow/HTMLBlockLayoutEnumerator.h"

#include <memory>

class CHTMLBlockProcessor final : public IHTMLBlockProcessor {
public:
    explicit CHTMLBlockProcessor(const __MP_BOX& box);
    ~CHTMLBlockProcessor() override;

    CHTMLBlockProcessor(const CHTMLBlockProcessor&) = delete;
    CHTMLBlockProcessor& operator=(const CHTMLBlockProcessor&) = delete;

    // A caller's engine (kept by the caller), or null for the library's own
    // engine in the unit and resolution given. 1, or 0 when none starts.
    int32_t BindFonts(IMPFontEngine* engine, int32_t unit, int32_t resolution);
    void SetCallback(void* userData, ContentCallback callback) {
        m_userData = userData;
        m_callback = callback;
    }
    CComplexBlockProcessor& GetComplexProcessor() { return m_complex; }

    void SetRect(const __MP_BOX& box) override { m_box = box; }
    IHTMLBlockLayoutEnumerator* GetLayoutEnumerator() override { return m_enumerator.get(); }
    void SetBlankLineMode(int32_t) override {}
    void SetHyphenation(int32_t language) override { m_complex.SetHyphenation(language); }
    void SetPunctuationStyle(int32_t style) override { m_complex.SetPunctuationStyle(style); }
    void SetWritingMode(int32_t) override {}
    void SetLayoutFlags(int32_t flags) override { m_complex.SetLayoutFlags(flags); }
    void SetHideBlanks(bool hide) override { m_complex.SetHideBlanks(hide); }

    int32_t Layout() override;
    // flags bit 0: counting only (items without positions, no lines).
    int32_t LayoutContinued(const uint8_t* startsParagraph, int32_t flags) override;
    // Lays the content out without a page limit: smallest receives the
    // smallest over the paragraphs of their widest run without a break
    // opportunity, largest the widest line; a block object counts with its
    // width and side margins for both. The box set before stays.
    int32_t MeasureExtents(const uint8_t* startsParagraph, double* smallest,
                           double* largest) override;

private:
    int32_t Start();
    int32_t CollectAndPlace(uint8_t startsParagraph);
    int32_t PlaceAcross(uint8_t startsParagraph);
    int32_t PlaceBesideFloat();
    int32_t PlaceBlock(const ContentItem& record);
    // The sides of a paragraph between left and right, moved in by the
    // first pending item's margins when they fit.
    void ParagraphSides(double left, double right, double* outLeft, double* outRight) const;
    // Lays the pending list out in an area; the result goes into the
    // enumerator and the text bottom. A top at or below the bottom gives
    // kVeskLayoutFull at once.
    int32_t LayoutInArea(double left, double top, double right, double bottom,
                         uint8_t startsParagraph, bool forceFit, bool boxEmpty, bool besideFloat);
    double Width() const { return m_box.X1 - m_box.X0; }
    double Height() const { return m_box.Y1 - m_box.Y0; }

    __MP_BOX m_box;
    void* m_userData = nullptr;
    ContentCallback m_callback = nullptr;
    ContentItem m_record;
    CBlockRunList m_pending;
    bool m_counting = false;
    bool m_measuringExtents = false;
    double m_smallest = 0;
    double m_largest = 0;

    double m_textBottom = 0;
    double m_textMargin = 0;
    double m_objectBottom = 0;
    double m_objectMargin = 0;

    bool m_floatActive = false;
    int32_t m_floatSide = 0;
    __MP_BOX m_floatBox = {0, 0, 0, 0};  // its top is the running y beside it

    CComplexBlockProcessor m_complex;
    std::unique_ptr<CHTMLBlockLayoutEnumerator> m_enumerator;
};
