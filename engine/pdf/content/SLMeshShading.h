// What the mesh shadings (ShadingTypes 4 to 7) share: the packed fields of
// their streams read most significant bit first, the Decode mapping of
// coordinates and colour values, and a canvas that paints triangles with
// colours interpolated between their corners, without anti-aliasing, into
// one image that covers only the visible part of the mesh.
//
// The canvas bounds its work: every pixel it tests counts against a budget
// of kMaxPixelTests (at least the image's pixels sixteen times over); once
// that is spent the remaining triangles are skipped and one warning goes
// through the diagnostic hook, so a hostile mesh of many huge triangles
// costs no more than a few passes over the image.
#pragma once

#include "pdf/content/SLGeometry.h"
#include "pdf/content/SLShadingPattern.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

class COLDict;
class CSLColorSpace;
class CRenderBitmap;
class IDKOutputImage;
struct SLDrawContext;

// Reads fields of 1 to 32 bits, most significant first, from bytes.
class SLMeshBitReader {
public:
    explicit SLMeshBitReader(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
    // False, reading nothing, when fewer than n bits remain.
    bool Read(int32_t n, uint32_t* value);

private:
    const std::vector<uint8_t>& m_bytes;
    uint64_t m_bit = 0;
};

// The layout of a mesh stream's fields and their Decode ranges.
struct SLMeshFormat {
    // How the kinds map their fields.
    enum Mapping : int32_t {
        // Decode ranges truncated to integers and a value of n bits divided
        // by 2^n (the free-form triangle mesh).
        kMappingWholeRanges,
        // The ranges as written, a value of n bits divided by 2^n - 1, so
        // the largest code gives the range's end.
        kMappingExact,
    };

    int32_t bitsPerCoordinate = 8;
    int32_t bitsPerComponent = 8;
    int32_t bitsPerFlag = 8;
    // Values per colour: 1 with functions, else the space's components.
    int32_t colourValues = 1;
    Mapping mapping = kMappingExact;
    // Without a Decode array of at least four numbers the fields are taken
    // as they stand.
    bool decode = false;
    // x, y, then one range per colour value.
    double ranges[2 + CSLShadingPattern::kMaxComps][2] = {};

    // The format of the dictionary; a bit entry that is not an integer
    // counts as 8, others are kept within their limits (32 bits for
    // coordinates, 16 for components, 8 for flags).
    static SLMeshFormat Read(const COLDict* dict, int32_t colourValues, Mapping mapping);

    // Bits of a vertex's coordinates and colour, without a flag.
    uint64_t PointBits() const { return uint64_t(2 * bitsPerCoordinate); }
    uint64_t ColourBits() const { return uint64_t(colourValues) * uint64_t(bitsPerComponent); }

    // Reads two coordinates, or the colour values; false, at the end of the
    // data, when the fields are not whole.
    bool ReadPoint(SLMeshBitReader& bits, double* x, double* y) const;
    bool ReadColour(SLMeshBitReader& bits, double* values) const;

private:
    double Map(int32_t range, uint32_t value, int32_t n) const;
};

// A triangle's corner in device space with its colour.
struct SLMeshCorner {
    double x = 0;
    double y = 0;
    double rgb[3] = {0, 0, 0};
};

// The colour values of a mesh (components, or a parameter through the
// shading's functions) in RGB.
void SLMeshColourToRGB(const CSLShadingPattern& shading, const CSLColorSpace* space, bool withFunctions,
                       const double* values, double* rgb);

// The device box of a mesh's points; points that are not finite are left
// out.
struct SLMeshBox {
    double minX = INFINITY;
    double minY = INFINITY;
    double maxX = -INFINITY;
    double maxY = -INFINITY;

    void Add(double x, double y)
    {
        if (!std::isfinite(x) || !std::isfinite(y))
            return;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
};

class CSLMeshCanvas {
public:
    // Pixels of the largest image one drawing makes.
    static constexpr int64_t kMaxPixels = int64_t{1} << 24;
    // Pixel tests one drawing may make at least (and sixteen per pixel of
    // its image when that is more).
    static constexpr int64_t kMaxPixelTests = int64_t{1} << 24;

    // An image over the device box cut to the clip; none (Ready false)
    // when nothing of the box can be seen or the image would be too large.
    CSLMeshCanvas(const SLDrawContext& context, const SLMeshBox& box);
    ~CSLMeshCanvas();
    CSLMeshCanvas(const CSLMeshCanvas&) = delete;
    CSLMeshCanvas& operator=(const CSLMeshCanvas&) = delete;

    bool Ready() const { return m_image != nullptr; }
    // The device box the image covers.
    SLMeshBox Area() const;
    // Paints the triangle over what is already painted; nothing once the
    // budget is spent. The pixel (i, j) is painted when the point (i, j)
    // lies in the triangle of the corners truncated toward zero, on its
    // edges included.
    void Fill(const SLMeshCorner& a, const SLMeshCorner& b, const SLMeshCorner& c);
    // The same with the exact corners: a pixel is painted when its centre
    // lies in the triangle or within margin device pixels of its edges, so
    // that neighbouring surfaces cut into triangles along slightly
    // different chords of a shared curve leave no gap between them. A
    // triangle without area paints nothing.
    void FillExact(const SLMeshCorner& a, const SLMeshCorner& b, const SLMeshCorner& c, double margin);
    bool Exhausted() const { return m_tests > m_budget; }
    // Pixels tested so far.
    int64_t GetPixelTests() const { return m_tests; }
    // Draws the image on the output system.
    void Finish();

private:
    // Counts the pixel tests of a span against the budget; false, warning
    // once, when the budget is spent.
    bool Spend(int64_t tests);
    void Paint(int64_t i, int64_t j, const double* rgb);

    const SLDrawContext& m_context;
    IDKOutputImage* m_image = nullptr;
    CRenderBitmap* m_bitmap = nullptr;
    int64_t m_originX = 0;
    int64_t m_originY = 0;
    int64_t m_width = 0;
    int64_t m_height = 0;
    int64_t m_tests = 0;
    int64_t m_budget = kMaxPixelTests;
    bool m_warned = false;
};
