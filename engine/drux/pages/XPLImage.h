// The image unit: a picture of Width by Height pixels, each UnitWidth by
// UnitHeight document units, whose data lies in a package file or in an
// image file cluster, with an optional substitute file. Decoding and
// drawing come with the image model.
#pragma once

#include "drux/pages/XPLGraphicUnit.h"
#include "drux/pages/XPLImageData.h"

#include <cstdint>

class CXPLContainerFile;
class CXPLSingleResource;

// Results of the image's end check.
enum : int {
    kXPLImageBadData = 1122,
    kXPLImageBadSize = 1123,
    kXPLImageBadUnitSize = 1124,
};

class CXPLImage : public CXPLGraphicUnit {
public:
    CXPLImage() = default;
    // Frees the data and the substitute file.
    ~CXPLImage() override;

    int32_t GetUnitKind() const override { return kXPLUnitImage; }
    // The box of its size in document units.
    bool GetBoundary(const CXPLDrawParam* drawParam, __DK_BOX* box) override;
    // The data file (when the data lies in one) and the substitute file.
    void CollectPartPaths(std::vector<CUnicodeString>& paths) override;

    // The end of an "Image" element: 5 without a collection in a resource
    // part; a negative size gives warning 1123 and 1123; a unit size that
    // is not positive becomes 1 with notice 1124 (one per side); missing
    // data, or data that does not bind, gives warning 1122 and 1122. The
    // substitute file takes the image as owner and is resolved; then the
    // unit is registered.
    int CompleteLoad(CXPLBaseUnitCollection* collection);

    int32_t Width = 0;
    int32_t Height = 0;
    double UnitWidth = 1.0;
    double UnitHeight = 1.0;
    CXPLSingleResource* Resource = nullptr;     // not owned
    CXPLContainerFile* Substitution = nullptr;  // owned; null when absent
    __CPX_IMAGEDATA Data;
};
