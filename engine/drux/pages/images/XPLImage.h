// The image unit: a raster picture drawn stretched over the rectangle (0, 0,
// UnitWidth, UnitHeight) of its own space. Its bytes lie in a package part
// (file data) or in an entry of an image file cluster (tiny data), whose
// file is rebuilt before it is drawn. A part read through a decoding stream
// is copied into memory and kept between drawings while it is 1 to 1024
// bytes long; an uncompressed tiny picture is rebuilt once and then drawn
// from its header and rows.
#pragma once

#include "drux/pages/XPLGraphicUnit.h"
#include "drux/pages/images/XEKImage.h"
#include "drux/pages/images/XPLImageData.h"

#include <cstdint>

class CXPLContainerFile;
class CXPLSingleResource;
class IEosStream;

// Results of the image's call sites, and its parse-log entries.
enum : int {
    kXPLImageBadData = 1122,
    kXPLImageBadSize = 1123,
    kXPLImageBadUnitSize = 1124,
    kXPLImageNoData = 20730560,
    kXPLImageFileRead = 20730574,
    kXPLImageNoPartPath = 20730580,
    kXPLImagePartRead = 20730581,
    kXPLImageNoBitmap = 20730588,
    kXPLImageBadKind = 20730592,
    kXPLImageNoSubstitution = 20730605,
    kXPLImageSubstitutionRead = 20730606,
};

// The most bytes of a part read through a decoding stream that stay in
// memory between drawings.
constexpr int64_t kXPLImageMaxCachedStream = 1024;

class CXPLImage : public CXPLGraphicUnit, public IXEKImage {
public:
    CXPLImage() = default;
    // Frees the substitute part, the cached stream and the data.
    ~CXPLImage() override;

    int32_t GetUnitKind() const override { return kXPLUnitImage; }
    CXPLEditorObject* GetEditor() override;
    // 139 the editor's IXEKImageEditor (made on demand), 53 IXEKImage, 52
    // IXEKGraphicUnit, then the graphic unit's answers.
    void* QueryInterface(int32_t identifier) override;
    // The rectangle (0, 0, UnitWidth, UnitHeight).
    bool GetBoundary(const CXPLDrawParam* drawParam, __DK_BOX* box) override;
    // The substitute part and the picture's part (file data).
    void CollectPartPaths(std::vector<CUnicodeString>& paths) override;
    // Draws the picture; every failure leaves it undrawn.
    void Draw(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const CXPLDrawParam* drawParam) override;

    // The end of an "Image" element: 5 without a collection in a resource
    // part; a negative size gives warning 1123 and 1123; a unit size that
    // is not positive becomes 1 with notice 1124 (one per side); missing
    // data, or data that does not bind, gives warning 1122 and 1122. The
    // substitute file takes the image as owner and is resolved; then the
    // unit is registered.
    int CompleteLoad(CXPLBaseUnitCollection* collection);

    // ---- IXEKImage -----------------------------------------------------------
    int32_t GetWidth() override { return Width; }
    int32_t GetHeight() override { return Height; }
    double GetUnitWidth() override { return UnitWidth; }
    double GetUnitHeight() override { return UnitHeight; }
    // The attribute setters of animations and Set operations.
    void SetUnitWidth(double width) { UnitWidth = width; }
    void SetUnitHeight(double height) { UnitHeight = height; }
    // File data: the replacing local file, else the part (20730580 without
    // a path, 20730574 or 20730581 for generic read failures), named after
    // it. Tiny data: a BMP file with the extension "bmp" (20730588 when it
    // cannot be had). 20730560 without data.
    int GetImageData(XPLFileData* data) override;
    void ReleaseImageData(XPLFileData* data) override;
    // 20730605 without a substitute part; its data as the part reads it
    // (20730606 for a generic failure).
    int GetSubstitutionData(XPLFileData* data) override;
    void ReleaseSubstitutionData(XPLFileData* data) override;

    // The local file that replaced the picture's part through the part's
    // editor; empty when none.
    CUnicodeString GetReplacingFile() const;
    IEosStream* GetCachedStream() const { return m_cachedStream; }
    const XPLBitmapHeader* GetBitmapHeader() const { return m_bitmapHeader; }

    int32_t Width = 0;
    int32_t Height = 0;
    double UnitWidth = 1.0;
    double UnitHeight = 1.0;
    CXPLSingleResource* Resource = nullptr;     // not owned
    CXPLContainerFile* Substitution = nullptr;  // owned; null when absent
    __CPX_IMAGEDATA Data;
    CUnicodeString LocalFile;

private:
    // Makes the output image from the local file, the cached stream or the
    // bitmap, and draws it over the unit's rectangle.
    void DrawPicture(ICPKOutputSystem* output, const __DK_MATRIX& ctm);
    void ReleaseCachedStream();

    IEosStream* m_cachedStream = nullptr;             // owned
    const XPLBitmapHeader* m_bitmapHeader = nullptr;  // the tiny data's
    const uint8_t* m_bitmapPixels = nullptr;          // the cluster's
    uint64_t m_bitmapLength = 0;
};
