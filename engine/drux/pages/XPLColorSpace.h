// The colour space: a resource unit (type 7) that says how the colour
// values of the units that name it are read: its kind (gray, RGB, alpha and
// RGB, scRGB, CMYK, alpha and CMYK, and three kinds known by name only), the
// bits per component of integer colours, an optional ICC profile stored as
// a part of the package, and an optional palette that colour values may
// index. Owners resolve the colours they read against it (ResolveColor) and
// turn their colours into text against it when they write (ConvertColor).
#pragma once

#include "drux/core/XPLBaseUnit.h"
#include "drux/schema/Enumerations.h"
#include "foundation/ColorValue.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLBaseUnitCollection;
class CXPLContainerFile;
struct XPLFileData;
struct __DK_COLORDATA;

// Result codes and parse-log entries of the colour spaces.
enum : int {
    kXPLColorSpaceEmptyPalette = 1040,
    kXPLColorSpacePaletteCount = 1041,
    kXPLColorSpaceBadBPC = 1210,
    kXPLColorSpaceDefaultBPC = 1211,
    kXPLColorSpaceNoCollection = 20260141,
    kXPLColorSpaceRegister = 20260180,
    kXPLColorSpaceNoProfile = 20260231,
    kXPLColorSpaceProfileRead = 20260232,
    kXPLColorSpaceWriteID = 20270050,
    kXPLColorSpaceWriteGray = 20270056,
    kXPLColorSpaceWriteGrayBPC = 20270059,
    kXPLColorSpaceWriteRGB = 20270062,
    kXPLColorSpaceWriteRGBBPC = 20270065,
    kXPLColorSpaceWriteARGB = 20270068,
    kXPLColorSpaceWriteARGBBPC = 20270071,
    kXPLColorSpaceWriteScRGB = 20270074,
    kXPLColorSpaceWriteCMYK = 20270077,
    kXPLColorSpaceWriteACMYK = 20270080,
    kXPLColorSpaceWriteType = 20270084,
    kXPLColorSpaceWriteProfile = 20270093,
    kXPLColorSpaceWritePaletteStart = 20270097,
    kXPLColorSpaceWritePaletteCount = 20270098,
    kXPLColorSpaceWritePaletteColor = 20270099,
    kXPLColorSpaceWritePaletteEnd = 20270100,
};

// Colour-space kinds.
enum : int32_t {
    kXPLSpaceNone = 0,
    kXPLSpaceGray = 1,
    kXPLSpaceRGB = 2,
    kXPLSpaceARGB = 3,
    kXPLSpaceScRGB = 4,
    kXPLSpaceCMYK = 5,
    kXPLSpaceACMYK = 6,
    kXPLSpaceIndex = 7,
    kXPLSpaceYCrCb = 8,
    kXPLSpaceAGray = 9,
};

// The palette of a colour space: the declared number of colours and the
// colours ("CV" elements) in order.
struct __XPL_PALETTE {
    __XPL_PALETTE() = default;
    __XPL_PALETTE(const __XPL_PALETTE&) = delete;
    __XPL_PALETTE& operator=(const __XPL_PALETTE&) = delete;
    ~__XPL_PALETTE() { Clear(); }
    // Frees the colours and the list.
    void Clear();

    uint32_t Count = 0;
    std::vector<__DK_COLOR*>* Colors = nullptr;  // owned, with the colours
};

class IXEKColorSpace : public IXEKUnknown {
public:
    virtual int32_t GetType() = 0;
    virtual uint32_t GetBitsPerComponent() = 0;
    virtual int GetProfileData(XPLFileData* data) = 0;
    virtual void ReleaseProfileData(XPLFileData* data) = 0;
    virtual uint32_t GetPaletteCount() = 0;
    virtual int GetPaletteColor(DKColorValue* value, uint32_t index) = 0;
};

class IXEKColorSpaceEditor : public IXEKUnknown {};

// The components of a kind's colours (1 to 6), 0 for the others.
int32_t XPLColorSpaceComponentCount(int32_t type);

class CXPLColorSpace : public CXPLBaseUnit, public IXEKColorSpace {
public:
    CXPLColorSpace() = default;
    // Frees the palette, then the profile part.
    ~CXPLColorSpace() override;

    int32_t GetUnitKind() const override { return kXPLUnitColorSpace; }
    CXPLEditorObject* GetEditor() override;
    // 24 IXEKBaseUnit, then the base unit's answers; IXEKColorSpace (29) is
    // handed out by the editor.
    void* QueryInterface(int32_t identifier) override;
    void CollectPartPaths(std::vector<CUnicodeString>& paths) override;

    // ---- IXEKColorSpace ---------------------------------------------------
    int32_t GetType() override { return Type; }
    // The bits per component in use: 0 until resolved, and for kinds other
    // than gray, RGB and ARGB.
    uint32_t GetBitsPerComponent() override { return BitsInUse; }
    // The profile part's bytes: 20260231 without a profile, 20260232 when
    // it cannot be read.
    int GetProfileData(XPLFileData* data) override;
    void ReleaseProfileData(XPLFileData* data) override;
    uint32_t GetPaletteCount() override { return Palette.Count; }
    // Palette colour `index` at its own depth: 0; 1 (output untouched) for
    // an index at or above the count.
    int GetPaletteColor(DKColorValue* value, uint32_t index) override;

    // The bits of one colour value: b, 3b, 4b for gray, RGB and ARGB (b the
    // bits in use), 192, 256 and 320 for scRGB, CMYK and ACMYK, else 320.
    uint32_t GetBitsPerPixel() const;
    // As GetPaletteColor, the cached alpha, red, green and blue.
    int GetPaletteARGB(int32_t* alpha, int32_t* red, int32_t* green, int32_t* blue, uint32_t index) const;

    // The end of the "Palette" element: a palette without colours gets Count
    // 0 (notice 1040); one whose number of colours differs from Count logs
    // notice 1041, lowers Count to the number of colours when there are
    // fewer, and recomputes the colours at the BitsPerComponent as read
    // when it is not 8. 0.
    int CompletePalette();
    // The end of the "ColorSpace" element: checks BitsPerComponent for gray,
    // RGB and ARGB (1, 2, 4, 8, 16 kept; 0, 24, 32 become 8 with notice
    // 1211; others warning 1210, answered, and the space is not
    // registered), attaches the profile part and registers the space:
    // 20260141 without a collection in a resource part, 20260180 for a
    // generic failure of the registration.
    int ResolveResources(CXPLBaseUnitCollection* collection);

    // Resolves a colour as read into the target: a palette index takes the
    // palette colour (an index at or above Count leaves the target as it
    // is; no space: nothing); a colour is copied, first recomputed at the
    // space's bits per component when the space's kind is the target's and
    // its bits are not 8. 1 when a colour was taken (also for an index
    // beyond the palette), 0 when there was nothing to take.
    static int ResolveColor(const __DK_COLORDATA* reference, __DK_COLOR& target, const CXPLColorSpace* space);
    // The colour's text form, in the space's kind and depth when a space of
    // kinds 1 to 6 is given, else at the colour's own.
    static void ConvertColor(const __DK_COLOR& color, CUnicodeString& out, const CXPLColorSpace* space);

    DK_COLORSPACE_TYPE Type = DK_COLORSPACE_TYPE(0);
    uint32_t BitsInUse = 0;
    CXPLContainerFile* Profile = nullptr;  // owned; null when absent
    __XPL_PALETTE Palette;
    uint32_t BitsPerComponent = 0;  // as read
};

class CXPLColorSpaceEditor : public CXPLBaseUnitEditor, public IXEKColorSpaceEditor {
public:
    explicit CXPLColorSpaceEditor(CXPLColorSpace* space) : CXPLBaseUnitEditor(space) {}

    CXPLColorSpace* GetColorSpace() const { return static_cast<CXPLColorSpace*>(Object); }

    // 29 the space's IXEKColorSpace, 117 this face, 112 IXEKBaseUnitEditor;
    // others go to the base unit editor.
    void* QueryInterface(int32_t identifier) override;
    // The profile part moves along, then the space.
    void AttachContext(CXPLDocContext& context) override;
    // "ID", "Type", "BitsPerComponent" (gray, RGB, ARGB), "Profile" and the
    // palette ("Palette" with "Count" and one "CV" per colour), so that
    // indexed colours survive a save. 5 for a null writer; 1210 for bits
    // that cannot be written; 20270084 for a kind without a written form.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;
};
