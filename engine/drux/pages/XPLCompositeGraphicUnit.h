// The composite graphic unit: a reusable drawing with a content of its own
// (layers, page blocks and graphic references) that graphic references
// place like any other unit. What is held here is its size, its content,
// the resource its content's references are found in (its own resource
// part, or the one that holds the unit), its thumbnail and substitution
// files, its soft mask, its function and the walk over the content's
// references; its drawing and editor come with the composite unit's model.
#pragma once

#include "drux/core/XPLContainerFile.h"
#include "drux/pages/XPLGraphicUnit.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLContent;
class CXPLGraphicUnitEnumerator;
class CXPLImage;
class CXPLResource;
class CXPLSingleResource;

// Results of the composite unit's end check.
enum : int {
    kXPLCompositeBadSize = 1110,
    kXPLCompositeBadResource = 1111,  // its own resource part would load itself again
    kXPLCompositeBadMask = 1111,
    kXPLCompositeBadFunction = 1112,
    kXPLCompositeNoResource = 20280147,
};

// How many resource parts of their own composite units may nest, and how
// many may be loaded in all below one resource part.
constexpr int kXPLCompositeResourceDepth = 16;
constexpr uint32_t kXPLCompositeResourceLoads = 1024;

// The alpha samples of a soft mask: a package part of Width by Height
// samples of BitsPerChannel bits each.
struct __XPL_ALPHAARRAY {
    uint32_t Width = 0;   // 0: the unit's width, rounded up
    uint32_t Height = 0;  // 0: the unit's height, rounded up
    uint32_t BitsPerChannel = 0;
    CXPLContainerFile Data;
};

// The soft mask of a composite unit: an image unit named by ID, else an
// alpha array.
struct __XPL_CGUMASK {
    __XPL_CGUMASK() = default;
    __XPL_CGUMASK(const __XPL_CGUMASK&) = delete;
    __XPL_CGUMASK& operator=(const __XPL_CGUMASK&) = delete;
    ~__XPL_CGUMASK() { delete AlphaArray; }

    CXPLImage* MaskImage = nullptr;           // not owned; bound from Image
    __XPL_ALPHAARRAY* AlphaArray = nullptr;   // owned; null when absent
    int64_t Image = 0;                        // the image unit's ID; 0 for none
};

class CXPLCompositeGraphicUnit : public CXPLGraphicUnit {
public:
    CXPLCompositeGraphicUnit() = default;
    // Destroys the own resource, the content, the files and the mask.
    ~CXPLCompositeGraphicUnit() override;

    int32_t GetUnitKind() const override { return kXPLUnitCompositeGraphicUnit; }
    // 52 IXEKGraphicUnit, then the graphic unit's answers.
    void* QueryInterface(int32_t identifier) override;
    // The box of its size; none until the size is part of the model.
    bool GetBoundary(const CXPLDrawParam* drawParam, __DK_BOX* box) override { return false; }

    // A new enumerator over the content's references (the caller destroys
    // it), with the type filter (0 for every reference); null without a
    // content.
    CXPLGraphicUnitEnumerator* CreateUnitEnumerator();
    CXPLGraphicUnitEnumerator* CreateUnitEnumeratorOfKind(int32_t unitType);

    // The end of a "CompositeGraphicUnit" element, given its collection:
    // 20280147 without a collection in a resource part; a size that is not
    // positive gives warning 1110 and 1110. With "Res" the location is made
    // absolute against the resource part's base location and loaded as the
    // unit's own resource part, whose parent is the part that holds the
    // unit; a location that is already being loaded further up the chain
    // (compared ignoring case), a chain deeper than 16 parts of their own,
    // or more than 1024 such loads below one part, gives warning 1111 and
    // 1111 and loads nothing. The content's
    // references are then found in that resource (without "Res", in the
    // part that holds the unit). The thumbnail and substitution files take
    // the unit as owner and are resolved; a function ID that names no
    // function, or a function whose compiling failed, gives notice 1112
    // and none. The mask: an image ID that names an image unit binds it
    // and drops the alpha array; else an alpha array takes the unit's size,
    // rounded up, for a width or height of 0, and needs a data part and 1,
    // 2, 4, 8, 16 or 32 bits per sample (else warning 1111 and 1111); a
    // mask with neither is dropped. Then the unit is registered. On
    // failure the own resource and the content are freed.
    int CompleteLoad(CXPLBaseUnitCollection* collection);
    void TakeSaveSegmentID(int64_t segmentID) override;
    // The own resource's parts, the thumbnail, the substitution and the
    // alpha array's data.
    void CollectPartPaths(std::vector<CUnicodeString>& paths) override;

    double Width = 0;
    double Height = 0;
    CUnicodeString Res;  // as read; absolute once loaded
    CXPLContainerFile* Thumbnail = nullptr;     // owned; null when absent
    CXPLContainerFile* Substitution = nullptr;  // owned; null when absent
    int64_t FunctionID = 0;
    CXPLBaseUnit* Function = nullptr;         // not owned
    __XPL_CGUMASK* Mask = nullptr;            // owned; null when absent
    CXPLContent* Content = nullptr;           // owned; null when absent
    CXPLSingleResource* OwnResource = nullptr;  // owned; null without "Res"
    CXPLResource* ContentResource = nullptr;    // not owned: where the content's units are

private:
    // The mask's check at the end of the element: 0 or 1111 (logged by the
    // caller).
    int BindMask(CXPLSingleResource* resource);
};
