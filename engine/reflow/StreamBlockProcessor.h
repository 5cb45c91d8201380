// The block processor of reflowed DRUX pages: it pulls styled content from a
// callback, gathers consecutive paragraph items into one list for the complex
// block processor, places block objects on their own lines or as floats with
// text beside them, stacks everything with collapsing spacing into one
// rectangle (a page or a column) and records the result in its enumerator.
// In vertical writing the rectangle is laid out turned: lines run down the
// page and follow each other from the right edge.
#pragma once

#include "reflow/BlockLayout.h"
#include "reflow/BlockRunList.h"
#include "reflow/ComplexBlockProcessor.h"
#include "reflow/StreamBlockLayoutEnumerator.h"

#include <memory>
#include <string>

class CStreamBlockProcessor final : public IStreamBlockProcessor {
public:
    explicit CStreamBlockProcessor(const __MP_BOX& box);
    ~CStreamBlockProcessor() override;

    CStreamBlockProcessor(const CStreamBlockProcessor&) = delete;
    CStreamBlockProcessor& operator=(const CStreamBlockProcessor&) = delete;

    // A caller's engine (kept by the caller), or null for the library's own
    // engine in the unit and resolution given. 1, or 0 when none starts.
    int32_t BindFonts(IMPFontEngine* engine, int32_t unit, int32_t resolution);
    void SetCallback(void* userData, ContentCallback callback) {
        m_userData = userData;
        m_callback = callback;
    }
    CComplexBlockProcessor& GetComplexProcessor() { return m_complex; }

    void SetRect(const __MP_BOX& box) override;
    IStreamBlockLayoutEnumerator* GetLayoutEnumerator() override { return m_enumerator.get(); }
    void SetBlankLineMode(int32_t) override {}
    void SetHyphenation(int32_t language) override { m_complex.SetHyphenation(language); }
    void SetPunctuationStyle(int32_t style) override { m_complex.SetPunctuationStyle(style); }
    void SetWritingMode(int32_t mode) override;
    void SetLayoutFlags(int32_t flags) override { m_complex.SetLayoutFlags(flags); }
    void SetHideBlanks(bool hide) override { m_complex.SetHideBlanks(hide); }

    int32_t Layout() override;
    int32_t LayoutContinued(const uint8_t* startsParagraph, int32_t measure) override;
    void SetFirstRunLanguage(const char* code, int32_t spanEnd) override;
    bool LastRunReadToEnd() const override { return m_lastRunReadToEnd; }

private:
    static bool IsParagraphItem(const ContentItem& item);
    // Where an element with its own space before it begins.
    double SpacingTop(double ownSpace) const;
    static double SpacingTop(double base, double spacing, double ownSpace);
    int32_t PlaceFullWidth(uint8_t startsParagraph);
    int32_t PlaceBesideFloat();
    int32_t PlaceBlock(ContentItem record);
    // Lays the run list out in an area already given to the complex processor.
    int32_t LayoutInArea(double left, double top, uint8_t startsParagraph, bool besideFloat);
    // Gives the complex processor an area below the float and lays the rest out there.
    int32_t LayoutBelow(double top, uint8_t startsParagraph);

    double m_pageWidth = 0;
    double m_pageHeight = 0;
    double m_workWidth = 0;
    double m_workHeight = 0;
    int32_t m_writingMode = kWritingHorizontal;
    void* m_userData = nullptr;
    ContentCallback m_callback = nullptr;
    ContentItem m_fetchItem;
    CBlockRunList m_runList;
    bool m_measuring = false;
    // The caller's language of the first run (empty: none), handed to the
    // complex processor with that run.
    std::string m_firstRunLanguage;
    int32_t m_firstRunSpanEnd = 0;
    bool m_lastRunReadToEnd = true;

    bool m_floatPending = false;
    int32_t m_floatSide = 0;
    __MP_BOX m_floatBox = {0, 0, 0, 0};
    double m_textBottom = 0;
    double m_textSpacing = -1;
    double m_objectBottom = 0;
    double m_objectSpacing = -1;

    CComplexBlockProcessor m_complex;
    std::unique_ptr<CStreamBlockLayoutEnumerator> m_enumerator;
};
