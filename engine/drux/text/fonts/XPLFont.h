// The font resource of a DRUX document: a unit (kind 10) that names a font
// its text uses, with its style, how its character codes are read, and
// where its font program lies: nowhere (the font is found by name among the
// fonts the reader knows), in a font part of the package ("FontFile"), or
// as one entry of an embedded font cluster ("FontFileEx"). It may carry a
// glyph width table and a font descriptor.
//
// A font registers with its document's font engine when its element ends
// and unregisters when it is destroyed; the engines select and measure it
// through the description FillFontDesc gives. Its editor changes it, writes
// it back, moves it into another document and marks it for embedding.
//
// Used by one thread at a time, except RenderGlyph, which holds the font
// engine's lock while it selects and renders.
#pragma once

#include "drux/core/XPLBaseUnit.h"
#include "drux/schema/Enumerations.h"
#include "drux/text/XPLEmbeddedFontInfo.h"
#include "drux/text/fonts/XEKFont.h"
#include "drux/text/fonts/XPLFontDescription.h"
#include "foundation/UnicodeString.h"

#include <cstdint>

class CXPLBaseUnitCollection;
class CXPLFontWidthTable;

// Result codes of the font's call sites.
enum : int {
    kXPLFontBadCluster = 1052,  // also logged as a warning
    kXPLFontNoName = 1054,      // also logged as a warning
    kXPLFontLoadData = 20540058,
    kXPLFontNoEngine = 20540166,
    kXPLFontRender = 20540174,
    kXPLFontEmptyGlyph = 20540176,
    kXPLFontNoCollection = 20540239,
    kXPLFontAddToCollection = 20540293,
    kXPLFontNotInCluster = 20540361,
    kXPLFontCodes = 20540366,
    kXPLFontNoEmbeddedInfo = 20540374,
    kXPLFontNoClusterEntry = 20540380,
    kXPLFontBuildFile = 20540381,
    kXPLFontGetData = 20540387,
};

class CXPLFont : public CXPLBaseUnit, public IXEKFont {
public:
    CXPLFont() = default;
    // Unregisters from the document's font engine, then frees the embedded
    // font record with its bytes, the width table and the descriptor.
    ~CXPLFont() override;

    CXPLEditorObject* GetEditor() override;
    // 132 the editor's face (null when editing is refused), 45 the font's
    // face, others as the base unit answers.
    void* QueryInterface(int32_t identifier) override;
    int32_t GetUnitKind() const override { return kXPLUnitFont; }
    // The font part, when the font has one.
    void CollectPartPaths(std::vector<CUnicodeString>& paths) override;

    // ---- IXEKFont ----------------------------------------------------------
    bool HasEmbeddedInfo() override { return EmbeddedFont != nullptr; }
    bool IsInCluster() override { return EmbeddedFont != nullptr && EmbeddedFont->Cluster != nullptr; }
    bool IsUnicodeText() override { return UnicodeText; }
    const wchar_t* GetFontName() override { return FontName.GetBuffer(); }
    const wchar_t* GetFamilyName() override { return FamilyName.GetBuffer(); }
    int32_t GetItalic() override { return Italic; }
    int32_t GetWeight() override { return Weight; }
    int32_t GetEncoding() override { return Encoding; }
    // RenderGlyph over a white background.
    int RenderGlyphOnWhite(const int32_t* textColor, uint32_t code, int32_t option,
                           XPLBitmapInfoHeader** header, uint8_t** pixels, double size) override;
    // The glyph of a code in the font at a size, blended from the background
    // to the text colour by its coverage: 0 with the header and the pixel
    // rows (bottom row first, blue, green, red, each row padded to 4 bytes),
    // which the caller gives back through FreeGlyphBitmap; 5 for a size not
    // above 0, 20540166 without a font engine, 20540174 when the engine
    // cannot render it, 20540176 for an empty glyph.
    int RenderGlyph(const int32_t* textColor, const int32_t* backgroundColor, uint32_t code,
                    int32_t option, XPLBitmapInfoHeader** header, uint8_t** pixels,
                    double size) override;
    void FreeGlyphBitmap(XPLBitmapInfoHeader* header, uint8_t* pixels) override;
    // The codes of the font's cluster entry, ascending: 20540361 when the
    // font is not in a cluster, 20540366 when the entry has none to give.
    // Without an array the count becomes the entry's code count.
    int GetEmbeddedCodes(uint32_t* codes, uint32_t* count) override;
    // The font program, a copy the caller owns: 20540374 without an
    // embedded font record; in a cluster 20540380 without its entry and
    // 20540381 when the entry cannot make a font file of it; from a font
    // part 20540387 (or the read's code) when it cannot be read.
    int GetFontData(XPL_FONTDATA* data) override;
    void FreeFontData(XPL_FONTDATA* data) override;

    // ---- Description and style -----------------------------------------------
    // Fills the description from the font; its size stays.
    void FillFontDesc(XPL_FONTSPEC* desc) const;
    // The weight part and the italic part of FillFontDesc, on any description.
    static void ApplyWeight(XPL_FONTSPEC* desc, int32_t weight);
    static void ApplyItalic(XPL_FONTSPEC* desc, int32_t italic);
    // True when the font has no embedded font record and is marked for
    // embedding.
    bool ShouldEmbed() const { return EmbeddedFont == nullptr && EmbedMark; }

    // ---- Reading -------------------------------------------------------------
    // The reader's end step: 20540239 without a collection or its resource
    // part; 1052 when the record names no embedded font cluster of the part;
    // 1054 for an empty name; 20540293 when it cannot join the collection.
    int OnElementEnd(CXPLBaseUnitCollection* collection);

    // ---- The font program ----------------------------------------------------
    // The bytes of the record: held ones as they are, else the font part
    // read whole through the context and kept. 5 without a record or
    // context, 20540058 for a generic read failure.
    int LoadFontData(CXPLDocContext* context, const uint8_t** bytes, int64_t* count);
    // The record takes a copy of the bytes; a record without a font part
    // gets one named in the font's base folder when it has one. 5 without a
    // record, a context or bytes.
    int SetFontData(CXPLDocContext* context, const XPL_FONTDATA& data);

    // The folder of the font's resource part (ending in "/"), set when the
    // font is added through the resource's editor.
    void SetBaseFolder(const CUnicodeString& folder) { BaseFolder = folder; }

    // The header and pixel rows of a coverage bitmap blended between two
    // colours; the glyph helper of RenderGlyph. 20540176 for an empty
    // bitmap, 8 when memory runs out; both outputs null then.
    static int BuildGlyphDIB(const XPL_GLYPHBITMAP& coverage, const int32_t* textColor,
                             const int32_t* backgroundColor, XPLBitmapInfoHeader** header,
                             uint8_t** pixels);

    CUnicodeString FontName;
    CUnicodeString FamilyName;
    int32_t Italic = 0;
    int32_t Weight = 0;
    bool UnicodeText = true;
    DK_FONT_ENCODING_TYPE Encoding = DK_FONT_ENCODING_TYPE(kXPLFontEncodingNotGiven);
    __XPL_EMBEDDEDFONTINFO* EmbeddedFont = nullptr;  // owned
    CXPLFontWidthTable* WidthTable = nullptr;        // owned
    XPL_FONTDESCRIPTOR* FontDescriptor = nullptr;    // owned
    CUnicodeString BaseFolder;
    bool EmbedMark = false;
};
