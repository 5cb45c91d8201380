#include "pdf/content/SLFreeFormMeshShadingPattern.h"

#include "pdf/content/SLColorSpace.h"
#include "pdf/content/SLObjectValues.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/PDFStreamBytes.h"
#include "render/DKOutput.h"
#include "render/DPKOutputSystem.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

namespace {

// Reads fields of 1 to 32 bits, most significant first, from bytes.
class MeshBitReader {
public:
    explicit MeshBitReader(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
    // False, reading nothing, when fewer than n bits remain.
    bool Read(int32_t n, uint32_t* value)
    {
        if (uint64_t(n) > uint64_t(m_bytes.size()) * 8 - m_bit)
            return false;
        uint32_t v = 0;
        for (int32_t k = 0; k < n; ++k, ++m_bit)
            v = (v << 1) | ((m_bytes[size_t(m_bit >> 3)] >> (7 - (m_bit & 7))) & 1u);
        *value = v;
        return true;
    }

private:
    const std::vector<uint8_t>& m_bytes;
    uint64_t m_bit = 0;
};

// An entry of bits: its integer value within 1..limit, else 8 (a real or a
// missing entry counts as absent).
int32_t MeshBits(const COLDict* dict, const char* key, int32_t limit)
{
    const CDPKObjectHandle value = dict->Get(key);
    if (!value.IsInteger())
        return 8;
    return std::clamp(value.GetInteger(), 1, limit);
}

// A value of n bits mapped into min..max: dividing by 2^n as the values are
// written.
double MeshMap(uint32_t v, int32_t n, double min, double max)
{
    const double scale = std::ldexp(1.0, n);
    if (double(v) >= scale)
        return max;
    if (v == 0)
        return min;
    return min + double(v) * (max - min) / scale;
}

// A device point truncated toward zero, and kept within a range whose
// cross products fit 128-bit integers.
struct MeshPoint {
    int64_t x;
    int64_t y;
};

constexpr double kMeshCoordinateLimit = double(int64_t{1} << 40);

__int128 MeshCross(const MeshPoint& a, const MeshPoint& b) { return __int128(a.x) * b.y - __int128(a.y) * b.x; }

// Whether the pixel point lies in the triangle of the truncated corners.
bool MeshPixelInside(const MeshPoint& A, const MeshPoint& B, const MeshPoint& C, int64_t px, int64_t py)
{
    const MeshPoint a{A.x - px, A.y - py}, b{B.x - px, B.y - py}, c{C.x - px, C.y - py};
    const MeshPoint* pairs[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
    for (const auto& pair : pairs) {
        const MeshPoint& first = *pair[0];
        const MeshPoint& second = *pair[1];
        if (MeshCross(first, second) == 0)
            return __int128(first.x) * second.x <= 0 && __int128(first.y) * second.y <= 0;
    }
    return ((MeshCross(b, a) > 0) != (MeshCross(c, a) > 0)) && ((MeshCross(a, b) > 0) != (MeshCross(c, b) > 0));
}

struct MeshCorner {
    double x = 0;
    double y = 0;
    double rgb[3] = {0, 0, 0};
};

struct MeshCanvas {
    IDKOutputImage* image;
    int64_t originX;
    int64_t originY;
    int64_t width;
    int64_t height;
};

void MeshFillTriangle(const MeshCanvas& canvas, const MeshCorner& A, const MeshCorner& B, const MeshCorner& C)
{
    const double xs[3] = {A.x, B.x, C.x}, ys[3] = {A.y, B.y, C.y};
    for (int32_t k = 0; k < 3; ++k)
        if (!(std::fabs(xs[k]) < kMeshCoordinateLimit && std::fabs(ys[k]) < kMeshCoordinateLimit))
            return;
    const int64_t minX = int64_t(std::trunc(std::min({A.x, B.x, C.x})));
    const int64_t maxX = int64_t(std::trunc(std::max({A.x, B.x, C.x})));
    const int64_t minY = int64_t(std::trunc(std::min({A.y, B.y, C.y})));
    const int64_t maxY = int64_t(std::trunc(std::max({A.y, B.y, C.y})));
    // Only the columns and rows of the image: a triangle far larger than
    // the visible part costs no more than it.
    const int64_t fromX = std::max(minX, canvas.originX), toX = std::min(maxX, canvas.originX + canvas.width);
    const int64_t fromY = std::max(minY, canvas.originY), toY = std::min(maxY, canvas.originY + canvas.height);
    if (fromX >= toX || fromY >= toY)
        return;
    const MeshPoint a{int64_t(std::trunc(A.x)), int64_t(std::trunc(A.y))};
    const MeshPoint b{int64_t(std::trunc(B.x)), int64_t(std::trunc(B.y))};
    const MeshPoint c{int64_t(std::trunc(C.x)), int64_t(std::trunc(C.y))};
    // The plane of each colour component over the exact corners.
    const double area = (B.x - A.x) * (C.y - A.y) - (C.x - A.x) * (B.y - A.y);
    for (int64_t i = fromX; i < toX; ++i) {
        for (int64_t j = fromY; j < toY; ++j) {
            if (!MeshPixelInside(a, b, c, i, j))
                continue;
            double rgb[3];
            if (area == 0 || !std::isfinite(area)) {
                std::copy(A.rgb, A.rgb + 3, rgb);
            } else {
                const double wb = ((double(i) - A.x) * (C.y - A.y) - (C.x - A.x) * (double(j) - A.y)) / area;
                const double wc = ((B.x - A.x) * (double(j) - A.y) - (double(i) - A.x) * (B.y - A.y)) / area;
                for (int32_t k = 0; k < 3; ++k)
                    rgb[k] = A.rgb[k] + wb * (B.rgb[k] - A.rgb[k]) + wc * (C.rgb[k] - A.rgb[k]);
            }
            // Blue, green, red, as the image keeps them.
            uint8_t bgra[4];
            SLRGBToPixel(rgb, bgra);
            bgra[3] = 255;
            canvas.image->SetPixel(int32_t(i - canvas.originX), int32_t(j - canvas.originY), bgra);
        }
    }
}

}  // namespace

CSLFreeFormTriangleMeshesShadingPattern* CSLFreeFormTriangleMeshesShadingPattern::Create(
    const CDPKObjectHandle& shading, const CSLColorSpace* space)
{
    const COLDict* dict = SLDictOf(shading);
    if (!dict || !space)
        return nullptr;
    auto mesh = std::make_unique<CSLFreeFormTriangleMeshesShadingPattern>();
    const int32_t bitsPerCoordinate = MeshBits(dict, "BitsPerCoordinate", 32);
    const int32_t bitsPerComponent = MeshBits(dict, "BitsPerComponent", 16);
    const int32_t bitsPerFlag = MeshBits(dict, "BitsPerFlag", 8);
    const CDPKObjectHandle function = dict->Get("Function");
    const bool withFunctions = function.HasValue();
    if (withFunctions && !mesh->ReadFunctions(dict))
        return nullptr;
    const int32_t comps = std::clamp(space->GetNComps(), 1, kMaxComps);
    const int32_t colourValues = withFunctions ? 1 : comps;
    const uint64_t bitsPerVertex = uint64_t(2 * bitsPerCoordinate + bitsPerFlag + colourValues * bitsPerComponent);
    // Data for the vertices kept at most: the rest is not even decoded.
    std::vector<uint8_t> bytes;
    if (!PDFReadDecodedBytes(shading, size_t((bitsPerVertex * kMaxVertices + 7) / 8), &bytes))
        return nullptr;

    // Decode: x, y, then one range per colour value; integers truncated
    // toward zero, each value divided by 2^n.
    // A range the array does not reach is 0..1; an element that is not a
    // number counts as 0.
    double ranges[2 + kMaxComps][2] = {};
    bool decode = false;
    if (const COLArray* array = SLAsArray(dict->Get("Decode")); array && array->GetCount() >= 4) {
        decode = true;
        double numbers[2 * (2 + kMaxComps)] = {};
        const int32_t given = std::min(array->GetCount(), int32_t(std::size(numbers)));
        SLReadNumbers(array, given, numbers);
        for (int32_t r = 0; r < 2 + colourValues; ++r) {
            for (int32_t e = 0; e < 2; ++e) {
                const double finite = std::isfinite(numbers[2 * r + e]) ? numbers[2 * r + e] : 0;
                ranges[r][e] = 2 * r + e < given ? std::trunc(finite) : double(e);
            }
        }
    }

    MeshBitReader bits(bytes);
    mesh->m_vertices.reserve(std::min<size_t>(kMaxVertices, bytes.size() * 8 / std::max<uint64_t>(bitsPerVertex, 1)));
    while (mesh->m_vertices.size() < kMaxVertices) {
        uint32_t flag = 0, x = 0, y = 0;
        uint32_t colour[kMaxComps] = {};
        bool whole = bits.Read(bitsPerFlag, &flag) && bits.Read(bitsPerCoordinate, &x) &&
                     bits.Read(bitsPerCoordinate, &y);
        for (int32_t k = 0; whole && k < colourValues; ++k)
            whole = bits.Read(bitsPerComponent, &colour[k]);
        if (!whole)
            break;
        Vertex vertex;
        vertex.flag = int32_t(flag % 4);
        vertex.x = decode ? MeshMap(x, bitsPerCoordinate, ranges[0][0], ranges[0][1]) : double(x);
        vertex.y = decode ? MeshMap(y, bitsPerCoordinate, ranges[1][0], ranges[1][1]) : double(y);
        double values[kMaxComps] = {};
        for (int32_t k = 0; k < colourValues; ++k)
            values[k] = decode ? MeshMap(colour[k], bitsPerComponent, ranges[2 + k][0], ranges[2 + k][1])
                               : double(colour[k]);
        if (withFunctions) {
            // The parameter through the functions into the colour space.
            const double in[2] = {values[0], 0};
            mesh->ColorAt(in, values);
        }
        space->GetRGB(values, vertex.rgb, false);
        mesh->m_vertices.push_back(vertex);
    }
    return mesh.release();
}

void CSLFreeFormTriangleMeshesShadingPattern::DrawWith(const SLDrawContext& context, const SLMatrix& m)
{
    IDPKOutputSystem* output = context.output;
    if (!output || m_vertices.empty())
        return;
    std::vector<MeshCorner> corners(m_vertices.size());
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (size_t k = 0; k < m_vertices.size(); ++k) {
        SLMatrixTransformPoint(&corners[k].x, &corners[k].y, m, m_vertices[k].x, m_vertices[k].y);
        std::copy(m_vertices[k].rgb, m_vertices[k].rgb + 3, corners[k].rgb);
        if (!std::isfinite(corners[k].x) || !std::isfinite(corners[k].y))
            continue;
        minX = std::min(minX, corners[k].x);
        maxX = std::max(maxX, corners[k].x);
        minY = std::min(minY, corners[k].y);
        maxY = std::max(maxY, corners[k].y);
    }
    // The mesh's device box cut to the clip: the image holds only what can
    // be seen.
    __DK_BOX clip{0, 0, 0, 0};
    output->GetClipBounds(context.device, &clip);
    const double left = std::max(minX, std::min(clip.x0, clip.x1));
    const double right = std::min(maxX, std::max(clip.x0, clip.x1) + 1);
    const double top = std::max(minY, std::min(clip.y0, clip.y1));
    const double bottom = std::min(maxY, std::max(clip.y0, clip.y1) + 1);
    if (!(right > left && bottom > top))
        return;
    const int64_t originX = int64_t(std::floor(left)), originY = int64_t(std::floor(top));
    const int64_t width = int64_t(std::ceil(right)) - originX, height = int64_t(std::ceil(bottom)) - originY;
    if (width < 1 || height < 1 || width * height > kMaxPixels)
        return;
    IDKOutputImage* image = output->CreateImage(int32_t(width), int32_t(height));
    if (!image)
        return;
    // A new image's pixels are undefined: what no triangle covers stays
    // transparent.
    const uint8_t clear[4] = {0, 0, 0, 0};
    for (int32_t j = 0; j < int32_t(height); ++j)
        for (int32_t i = 0; i < int32_t(width); ++i)
            image->SetPixel(i, j, clear);
    const MeshCanvas canvas{image, originX, originY, std::min<int64_t>(width, image->GetWidth()),
                            std::min<int64_t>(height, image->GetHeight())};

    // The previous triangle's corners; mode 0 waits for a triangle's start,
    // 1 and 2 for its second and third corners.
    MeshCorner va, vb, vc;
    int32_t mode = 0;
    bool started = false;
    for (size_t k = 0; k < m_vertices.size(); ++k) {
        const MeshCorner& v = corners[k];
        const int32_t flag = m_vertices[k].flag;
        if (mode == 0) {
            if (flag == 0 || ((flag == 1 || flag == 2) && !started)) {
                va = v;
                mode = 1;
            } else if (flag == 1) {
                MeshFillTriangle(canvas, vb, vc, v);
                va = vb;
                vb = vc;
                vc = v;
            } else if (flag == 2) {
                MeshFillTriangle(canvas, va, vc, v);
                vb = vc;
                vc = v;
            }
        } else if (mode == 1) {
            vb = v;
            mode = 2;
        } else {
            vc = v;
            MeshFillTriangle(canvas, va, vb, vc);
            started = true;
            mode = 0;
        }
    }
    output->DrawImageAlpha(context.device, image, double(originX), double(originY), 1);
    delete image;
}
