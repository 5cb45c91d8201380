// The records of a text unit's runs of characters: a text code (one run,
// with its text, glyphs, end positions and kernings as the text unit lays
// them out), its mixed content as read, and the glyph clusters of a run.
#pragma once

#include "foundation/DKTypes.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLText;
struct XMLSAXValue;
struct __DK_TEXTCODEINFO;

// The glyphs of a cluster of characters.
struct __XPL_CGTRANSFORM {
    int32_t CodePosition = 0;
    int32_t CodeCount = 1;
    int32_t GlyphCount = 1;
    DK_ARRAY* Glyphs = nullptr;                            // owned
    std::vector<DK_ARRAY*>* AdvancedPositions = nullptr;  // owned, with its arrays

    __XPL_CGTRANSFORM() = default;
    __XPL_CGTRANSFORM(const __XPL_CGTRANSFORM&) = delete;
    __XPL_CGTRANSFORM& operator=(const __XPL_CGTRANSFORM&) = delete;
    ~__XPL_CGTRANSFORM();
};

struct XPL_TEXTCODE {
    // One item of the content as read: a stretch of text or a kerning value.
    struct MixedContent {
        MixedContent() = default;
        MixedContent(const MixedContent&) = delete;
        MixedContent& operator=(const MixedContent&) = delete;
        virtual ~MixedContent() = default;
        // 0 for text, 1 for kerning.
        virtual int32_t GetKind() const = 0;
    };
    struct TextContent final : MixedContent {
        int32_t GetKind() const override { return 0; }
        CUnicodeString Text;
    };
    struct KerningContent final : MixedContent {
        int32_t GetKind() const override { return 1; }
        int32_t Value = 0;
    };

    // One glyph of a character's cluster: the glyph ID (0: the glyph the
    // font maps the character to), and an extra advance and offsets in
    // thousandths of the text size.
    struct GlyphEntry {
        int64_t Glyph = 0;
        float ExtraAdvance = 0;
        float XOffset = 0;
        float YOffset = 0;
    };
    // The glyphs of one character; a count of 0 marks a character that the
    // cluster of an earlier character covers.
    struct GlyphCluster {
        std::vector<GlyphEntry> Entries = std::vector<GlyphEntry>(1);
        int32_t Count = 1;
    };

    // A kerning applied before the character at Position, in thousandths
    // of the text size; Mark tells that the gap counts as a blank (set by
    // the first layout), Distance is the value in document units.
    struct KerningEntry {
        int32_t Position = 0;
        int32_t Value = 0;
        bool Mark = false;
        double Distance = 0;
    };

    XPL_TEXTCODE() = default;
    XPL_TEXTCODE(const XPL_TEXTCODE&) = delete;
    XPL_TEXTCODE& operator=(const XPL_TEXTCODE&) = delete;
    // Frees the character distance, the glyph clusters, the positions, the
    // kernings, the glyph transforms, the content items, and last the text.
    ~XPL_TEXTCODE();

    // The start of a "TextCode" element in a text: the code starts where the
    // text's last code read so far starts (its own "x" and "y" follow). 1
    // without a text.
    int OnElementStart(CXPLText* owner);
    // The end of the element: the text runs joined (a run with a backslash
    // unescaped first), the kerning entries built, and the text's pending
    // glyph transforms taken over and made into glyph clusters (a bad record
    // is logged as warning 1031 with the text's ID). 5 without a text.
    int OnElementEnd(CXPLText* owner);
    // Sets the position, spacing, flags and text from the record and drops
    // the glyph clusters and end positions.
    void Assign(const __DK_TEXTCODEINFO& info);
    // The position and value of kerning entry `index`: 1, or 0 with
    // position -1 and value 0 past the end.
    int GetKerning(uint32_t index, int32_t* position, int32_t* value) const;
    // Kerning entry `index`, or null past the end.
    const KerningEntry* GetKerningEntry(uint32_t index) const;

    // Kerning entries from the mixed content: a Kerning after text adds an
    // entry at the running character count, Kernings in a row add up;
    // entries before the first character or at or past the end are dropped.
    void BuildKerningEntries();
    // One cluster per character from the glyph transforms: 0, or the code
    // of the first bad record (the clusters then stay as far as built).
    int BuildGlyphClusters();
    void FreeGlyphClusters();
    // The text with a blank inserted at every kerning marked as one.
    void GetExpandedText(CUnicodeString& out) const;
    uint32_t GetExpandedLength() const;

    double x = 0;
    double y = 0;
    double* CharDistance = nullptr;
    double CharSpace = 0;
    double WordSpace = 0;
    bool UnderLine = false;
    bool DeleteLine = false;
    std::vector<__XPL_CGTRANSFORM*>* CGTransforms = nullptr;
    CUnicodeString Text;
    std::vector<GlyphCluster>* GlyphClusters = nullptr;  // one per character, or none
    __DK_BOX Bounds = {};
    __DK_BOX Extent = {};
    double* Positions = nullptr;  // new[], one per character
    uint32_t PositionCount = 0;   // characters whose end Positions holds
    std::vector<KerningEntry>* Kernings = nullptr;
    XPL_TEXTCODE* Next = nullptr;  // not owned
    std::vector<MixedContent*>* Content = nullptr;
};

// A word item of a bracket list read whole as a number; false for lists,
// empty items and other text (the out value then stays).
bool XPLWordValue(const DK_ARRAY& item, int64_t* out);
bool XPLWordValue(const DK_ARRAY& item, float* out);

// A run of character data of a text code (kept whole) and the value of a
// "Kerning" element (the integer rule of the format's numbers).
int XPLConvertText(XPL_TEXTCODE::TextContent* target, const XMLSAXValue& value);
int XPLConvertText(XPL_TEXTCODE::KerningContent* target, const XMLSAXValue& value);
