// The records of a text unit's runs of characters: a text code (one run,
// with its text, glyphs, positions and kernings as the text unit lays them
// out), its mixed content as read, and the glyph clusters of a run.
#pragma once

#include "foundation/DKTypes.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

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

    // The glyphs of one character: one glyph is held in the entry itself,
    // two or more in a separate array that the entry owns.
    struct GlyphEntry {
        int32_t Count = 0;
        uint32_t Glyph = 0;
        uint32_t* Glyphs = nullptr;  // new[]; only when Count >= 2

        const uint32_t* GetGlyphs() const { return Count >= 2 ? Glyphs : &Glyph; }
        // Stores the glyphs, making the separate array only for two or more.
        void Set(const uint32_t* glyphs, int32_t count);
    };

    // A kerning applied before the character at Position.
    struct KerningEntry {
        int32_t Position = 0;
        int32_t Value = 0;
        bool Mark = false;  // used by the expanded text
    };

    XPL_TEXTCODE() = default;
    XPL_TEXTCODE(const XPL_TEXTCODE&) = delete;
    XPL_TEXTCODE& operator=(const XPL_TEXTCODE&) = delete;
    // Frees the character distance, the glyph map (the separate arrays of
    // its entries first), the positions, the kernings, the glyph clusters,
    // the content items, and last the text.
    ~XPL_TEXTCODE();

    // Makes a glyph map of `count` empty entries (one per character),
    // replacing the previous one.
    void MakeGlyphMap(uint32_t count);
    void FreeGlyphMap();

    double x = 0;
    double y = 0;
    double* CharDistance = nullptr;
    double CharSpace = 0;
    double WordSpace = 0;
    bool UnderLine = false;
    bool DeleteLine = false;
    std::vector<__XPL_CGTRANSFORM*>* CGTransforms = nullptr;
    CUnicodeString Text;
    GlyphEntry* GlyphMap = nullptr;  // new[] of GlyphMapCount entries
    uint32_t GlyphMapCount = 0;
    __DK_BOX Bounds = {};
    __DK_BOX Extent = {};
    double* Positions = nullptr;  // new[], one per character
    std::vector<KerningEntry>* Kernings = nullptr;
    XPL_TEXTCODE* Next = nullptr;  // not owned
    std::vector<MixedContent*>* Content = nullptr;
};
