// Where an image unit's data lies: in a package file of its own
// (CXPLImageFileData) or as an entry of an image file cluster
// (CXPLTinyImageData), bound once the image's element is read.
#pragma once

#include "drux/core/XPLContainerFile.h"

#include <cstdint>

class CXPLBaseUnit;
class CXPLColorSpace;
class CXPLImage;
class CXPLSingleResource;

// Results of binding image data.
enum : int {
    kXPLTinyImageNoCluster = 20730115,
    kXPLTinyImageNoColorSpace = 20730116,
};

class CXPLImageData {
public:
    CXPLImageData() = default;
    CXPLImageData(const CXPLImageData&) = delete;
    CXPLImageData& operator=(const CXPLImageData&) = delete;
    virtual ~CXPLImageData() = default;
    // Completes the data once the image is read: 0 or a code.
    virtual int Bind(CXPLSingleResource* resource, CXPLImage* image) = 0;
};

class CXPLImageFileData final : public CXPLImageData {
public:
    // The file's path becomes absolute against the part's base location
    // (when there is a part) and the image becomes its owner: 0.
    int Bind(CXPLSingleResource* resource, CXPLImage* image) override;

    CXPLContainerFile File;
};

class CXPLTinyImageData final : public CXPLImageData {
public:
    // 5 without a part; the cluster (BaseRef) and the colour space are
    // looked up up the chain: 20730115 without the cluster, 20730116
    // without the colour space, else 0.
    int Bind(CXPLSingleResource* resource, CXPLImage* image) override;

    int64_t BaseRef = 0;
    int32_t Index = 0;
    int64_t ColorSpace = 0;
    CXPLBaseUnit* Cluster = nullptr;          // not owned
    CXPLColorSpace* ColorSpaceUnit = nullptr;  // not owned
};

// The image data a unit holds; the value that either data element fills.
struct __CPX_IMAGEDATA {
    __CPX_IMAGEDATA() = default;
    __CPX_IMAGEDATA(const __CPX_IMAGEDATA&) = delete;
    __CPX_IMAGEDATA& operator=(const __CPX_IMAGEDATA&) = delete;
    ~__CPX_IMAGEDATA() { delete Data; }

    CXPLImageData* Data = nullptr;  // owned
};
