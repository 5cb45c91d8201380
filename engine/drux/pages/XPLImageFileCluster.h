// An image file cluster: one package file that holds many small images,
// which image units name by the cluster's ID and an index. Reading the
// images out of it comes with the image model.
#pragma once

#include "drux/core/XPLBaseUnit.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLBaseUnitCollection;

// Results of the cluster's end check.
enum : int {
    kXPLImageClusterBadFile = 1120,
    kXPLImageClusterNoResource = 20750062,
    kXPLImageClusterRead = 20750074,
};

class CXPLImageFileCluster : public CXPLBaseUnit {
public:
    int32_t GetUnitKind() const override { return kXPLUnitImageFileCluster; }
    // The cluster file, when the location is not empty.
    void CollectPartPaths(std::vector<CUnicodeString>& paths) override;

    // The end of an "ImageFileCluster" element: 5 without a collection,
    // 20750062 without its resource part; an empty location is logged as
    // warning 1120 and kept; the location becomes absolute against the
    // part's base location. While the document is validated the file is
    // read at once: one that cannot be read gives warning 1120 and 1120, an
    // empty one 8. Then the unit is registered.
    int CompleteLoad(CXPLBaseUnitCollection* collection);

    CUnicodeString BaseLoc;
};
