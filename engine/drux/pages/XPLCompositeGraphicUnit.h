// The composite graphic unit: a reusable drawing with a content of its own
// (layers, page blocks and graphic references) that graphic references
// place like any other unit. It holds its size, its content, the resource
// its content's references are found in (its own resource part, or the one
// that holds the unit), its thumbnail and substitution files, its soft mask
// (an image unit or an alpha array) and a function applied per pixel.
//
// It draws its content clipped to its box, through a layer when it is
// translucent; with a mask or a function it renders its content into an
// offscreen image of its size in unit pixels (at most kXPLCompositeMaxSide
// a side: larger units are stretched), applies the mask and the function to
// that image and draws it under the placing matrix. A small rendering (at
// most 1024 pixels) is kept and reused until the unit changes. A composite
// that contains itself, directly or through others, is drawn once: the
// inner occurrence is passed over.
#pragma once

#include "drux/core/XPLContainerFile.h"
#include "drux/pages/XEKCompositeGraphicUnit.h"
#include "drux/pages/XPLGraphicUnit.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLContent;
class CXPLFunction;
class CXPLGraphicUnitEnumerator;
class CXPLImage;
class IDKOutputImage;
class CXPLResource;
class CXPLSingleResource;

// Results of the composite unit's end check.
enum : int {
    kXPLCompositeBadSize = 1110,
    kXPLCompositeBadResource = 1111,  // its own resource part would load itself again
    kXPLCompositeBadMask = 1111,
    kXPLCompositeBadFunction = 1112,
    kXPLCompositeNoResource = 20280147,
    kXPLCompositeNoThumbnail = 20280109,
    kXPLCompositeReadThumbnail = 20280110,
    kXPLCompositeNoSubstitution = 20280122,
    kXPLCompositeReadSubstitution = 20280123,
    kXPLCompositePixelArguments = 20280533,
    kXPLCompositePixelEvaluate = 20280545,
};

// The largest side of a composite unit's offscreen rendering, in pixels.
constexpr int32_t kXPLCompositeMaxSide = 4096;
// Renderings of at most this many pixels are kept between drawings.
constexpr int64_t kXPLCompositeCachedPixels = 1024;
// How many composite units one drawing of a composite may draw inside it,
// all levels together: units that each place the next several times would
// otherwise multiply the work with every level.
constexpr uint32_t kXPLCompositeMaxNestedDraws = 65536;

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

class CXPLCompositeGraphicUnit : public CXPLGraphicUnit, public IXEKCompositeGraphicUnit {
public:
    CXPLCompositeGraphicUnit() = default;
    // Destroys the own resource, the content, the files, the mask and the
    // kept rendering.
    ~CXPLCompositeGraphicUnit() override;

    int32_t GetUnitKind() const override { return kXPLUnitCompositeGraphicUnit; }
    // The unit's editor (CXPLCompositeGraphicUnitEditor), made on first
    // request when editing is granted.
    CXPLEditorObject* GetEditor() override;
    // 30 IXEKCompositeGraphicUnit, 118 the editor's face (made on demand;
    // null when editing is refused), 52 IXEKGraphicUnit, then the graphic
    // unit's answers.
    void* QueryInterface(int32_t identifier) override;
    // (0, 0, width, height), whatever the drawing parameter.
    bool GetBoundary(const CXPLDrawParam* drawParam, __DK_BOX* box) override;
    // Nothing without a content or without a positive size; without an
    // output, or when invisible, only the references' bounds are prepared.
    // Otherwise drawn directly (no mask, no function) or through the
    // offscreen rendering (see the file's head). Never reports failure.
    void Draw(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const CXPLDrawParam* drawParam) override;

    // ---- IXEKCompositeGraphicUnit ----------------------------------------------
    double GetWidth() override { return Width; }
    double GetHeight() override { return Height; }
    IXEKResource* GetResourceFace() override;
    // 20280109 (20280122) without the part; a generic failure of the read
    // gives 20280110 (20280123).
    int ReadThumbnail(XPLFileData* data) override;
    void FreeThumbnailData(XPLFileData* data) override;
    int ReadSubstitution(XPLFileData* data) override;
    void FreeSubstitutionData(XPLFileData* data) override;
    IXEKContent* GetContentFace() override;

    CXPLSingleResource* GetResource() const { return OwnResource; }
    CXPLContent* GetContent() const { return Content; }

    // The bound function when it is applied per pixel under the colour kind
    // (the drawing parameter's colour space type, 3 without one): its
    // argument count must be c·2 without a mask image and c·3 with one,
    // where c is 2 for kind 1, 4 for kinds 2 to 4, 5 for kinds 5 and 6 and 4
    // for any other; with an alpha array it must take 3. Null otherwise.
    CXPLFunction* GetPixelFunction(int32_t colorKind) const;
    // Runs the function over `count` columns of n pixels, each lent as a
    // real argument: 8 when no argument list can be made, 20280533 when the
    // function takes another number of arguments, its evaluation's code
    // (20280545 for a generic failure), else 0.
    static int EvaluatePixelFunction(CXPLFunction* function, double** columns, int32_t count, int32_t n);
    // Forgets the kept rendering; the next drawing renders anew.
    void DropCachedImage();
    IDKOutputImage* GetCachedImage() const { return m_cachedImage; }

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
    void TakeReadSegmentIDs(int64_t readSegmentID, int64_t segmentID) override;
    // Once the part that holds the unit has been read: the content's
    // references find their units in the unit's own resource part, else in
    // the part that holds it (so they may name units defined later there).
    // A reference that finds none draws nothing. 0.
    int BindReferences(CXPLSingleResource* resource) override;
    // The own resource's parts, the thumbnail, the substitution and the
    // alpha array's data.
    void CollectPartPaths(std::vector<CUnicodeString>& paths) override;
    // The part whose collection holds the unit; the unit's own resource
    // part, when it has one, looks up what it lacks there from now on.
    void SetParentResource(CXPLSingleResource* resource);
    // The attribute setters of animations and Set operations.
    void SetWidth(double width) { Width = width; }
    void SetHeight(double height) { Height = height; }

    double Width = 0;
    double Height = 0;
    CUnicodeString Res;  // as read; absolute once loaded
    CXPLContainerFile* Thumbnail = nullptr;     // owned; null when absent
    CXPLContainerFile* Substitution = nullptr;  // owned; null when absent
    int64_t FunctionID = 0;
    CXPLFunction* Function = nullptr;         // not owned
    __XPL_CGUMASK* Mask = nullptr;            // owned; null when absent
    CXPLContent* Content = nullptr;           // owned; null when absent
    CXPLSingleResource* OwnResource = nullptr;  // owned; null without "Res"
    CXPLResource* ContentResource = nullptr;    // not owned: where the content's units are
    CXPLSingleResource* ParentResource = nullptr;  // not owned: the part whose collection holds the unit

private:
    // The mask's check at the end of the element: 0 or 1111 (logged by the
    // caller).
    int BindMask(CXPLSingleResource* resource);
    void DrawDirect(ICPKOutputSystem* output, const __DK_MATRIX& ctm);
    void DrawOffscreen(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const CXPLDrawParam* drawParam);
    // Renders the content, then applies the mask and the function: the new
    // rendering (owned by the caller), or null when no offscreen is had.
    IDKOutputImage* Render(ICPKOutputSystem* output, int32_t width, int32_t height, int32_t colorKind,
                           const CXPLDrawParam* drawParam);

    IDKOutputImage* m_cachedImage = nullptr;  // owned
    int32_t m_cachedColorKind = 0;
    bool m_drawing = false;  // set while the unit draws, to pass over itself
};
