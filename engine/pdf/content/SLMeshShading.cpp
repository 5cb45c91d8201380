#include "pdf/content/SLMeshShading.h"

#include "foundation/EosDiagnostic.h"
#include "pdf/content/SLColorSpace.h"
#include "pdf/content/SLGraphics.h"
#include "pdf/content/SLObjectValues.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "render/DKOutput.h"
#include "render/DPKOutputSystem.h"
#include "render/RenderBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

bool SLMeshBitReader::Read(int32_t n, uint32_t* value)
{
    if (uint64_t(n) > uint64_t(m_bytes.size()) * 8 - std::min<uint64_t>(m_bit, uint64_t(m_bytes.size()) * 8))
        return false;
    uint32_t v = 0;
    for (int32_t k = 0; k < n; ++k, ++m_bit)
        v = (v << 1) | ((m_bytes[size_t(m_bit >> 3)] >> (7 - (m_bit & 7))) & 1u);
    *value = v;
    return true;
}

namespace {

// An entry of bits: its integer value within 1..limit, else 8 (a real or a
// missing entry counts as absent).
int32_t SLMeshBitsEntry(const COLDict* dict, const char* key, int32_t limit)
{
    const CDPKObjectHandle value = dict->Get(key);
    if (!value.IsInteger())
        return 8;
    return std::clamp(value.GetInteger(), 1, limit);
}

}  // namespace

SLMeshFormat SLMeshFormat::Read(const COLDict* dict, int32_t colourValues, Mapping mapping)
{
    SLMeshFormat format;
    format.bitsPerCoordinate = SLMeshBitsEntry(dict, "BitsPerCoordinate", 32);
    format.bitsPerComponent = SLMeshBitsEntry(dict, "BitsPerComponent", 16);
    format.bitsPerFlag = SLMeshBitsEntry(dict, "BitsPerFlag", 8);
    format.colourValues = std::clamp(colourValues, 1, CSLShadingPattern::kMaxComps);
    format.mapping = mapping;
    // A range the array does not reach is 0..1; an element that is not a
    // number counts as 0.
    if (const COLArray* array = SLAsArray(dict->Get("Decode")); array && array->GetCount() >= 4) {
        format.decode = true;
        double numbers[2 * (2 + CSLShadingPattern::kMaxComps)] = {};
        const int32_t given = std::min(array->GetCount(), int32_t(std::size(numbers)));
        SLReadNumbers(array, given, numbers);
        for (int32_t r = 0; r < 2 + format.colourValues; ++r) {
            for (int32_t e = 0; e < 2; ++e) {
                const double finite = std::isfinite(numbers[2 * r + e]) ? numbers[2 * r + e] : 0;
                const double kept = mapping == kMappingWholeRanges ? std::trunc(finite) : finite;
                format.ranges[r][e] = 2 * r + e < given ? kept : double(e);
            }
        }
    }
    return format;
}

double SLMeshFormat::Map(int32_t range, uint32_t value, int32_t n) const
{
    if (!decode)
        return double(value);
    const double min = ranges[range][0], max = ranges[range][1];
    const double scale = mapping == kMappingWholeRanges ? std::ldexp(1.0, n) : std::ldexp(1.0, n) - 1;
    if (double(value) >= scale)
        return max;
    if (value == 0)
        return min;
    return min + double(value) * (max - min) / scale;
}

bool SLMeshFormat::ReadPoint(SLMeshBitReader& bits, double* x, double* y) const
{
    uint32_t vx = 0, vy = 0;
    if (!bits.Read(bitsPerCoordinate, &vx) || !bits.Read(bitsPerCoordinate, &vy))
        return false;
    *x = Map(0, vx, bitsPerCoordinate);
    *y = Map(1, vy, bitsPerCoordinate);
    return true;
}

bool SLMeshFormat::ReadColour(SLMeshBitReader& bits, double* values) const
{
    for (int32_t k = 0; k < colourValues; ++k) {
        uint32_t v = 0;
        if (!bits.Read(bitsPerComponent, &v))
            return false;
        values[k] = Map(2 + k, v, bitsPerComponent);
    }
    return true;
}

void SLMeshColourToRGB(const CSLShadingPattern& shading, const CSLColorSpace* space, bool withFunctions,
                       const double* values, double* rgb)
{
    double comps[CSLShadingPattern::kMaxComps] = {};
    if (withFunctions) {
        // The parameter through the functions into the colour space.
        const double in[2] = {values[0], 0};
        shading.ColorAt(in, comps);
    } else {
        std::copy(values, values + std::min(space ? space->GetNComps() : 1, CSLShadingPattern::kMaxComps), comps);
    }
    if (space)
        space->GetRGB(comps, rgb, false);
    else
        std::fill(rgb, rgb + 3, 0.0);
}

namespace {

// A device point truncated toward zero, and kept within a range whose
// cross products fit 128-bit integers.
struct SLMeshPoint {
    int64_t x;
    int64_t y;
};

constexpr double kSLMeshCoordinateLimit = double(int64_t{1} << 40);

__int128 SLMeshCross(const SLMeshPoint& a, const SLMeshPoint& b)
{
    return __int128(a.x) * b.y - __int128(a.y) * b.x;
}

// Whether the pixel point lies in the triangle of the truncated corners.
bool SLMeshPixelInside(const SLMeshPoint& A, const SLMeshPoint& B, const SLMeshPoint& C, int64_t px, int64_t py)
{
    const SLMeshPoint a{A.x - px, A.y - py}, b{B.x - px, B.y - py}, c{C.x - px, C.y - py};
    const SLMeshPoint* pairs[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
    for (const auto& pair : pairs) {
        const SLMeshPoint& first = *pair[0];
        const SLMeshPoint& second = *pair[1];
        if (SLMeshCross(first, second) == 0)
            return __int128(first.x) * second.x <= 0 && __int128(first.y) * second.y <= 0;
    }
    return ((SLMeshCross(b, a) > 0) != (SLMeshCross(c, a) > 0)) &&
           ((SLMeshCross(a, b) > 0) != (SLMeshCross(c, b) > 0));
}

}  // namespace

CSLMeshCanvas::CSLMeshCanvas(const SLDrawContext& context, const SLMeshBox& box) : m_context(context)
{
    IDPKOutputSystem* output = context.output;
    if (!output)
        return;
    // The mesh's device box cut to the clip: the image holds only what can
    // be seen.
    __DK_BOX clip{0, 0, 0, 0};
    output->GetClipBounds(context.device, &clip);
    const double left = std::max(box.minX, std::min(clip.x0, clip.x1));
    const double right = std::min(box.maxX, std::max(clip.x0, clip.x1) + 1);
    const double top = std::max(box.minY, std::min(clip.y0, clip.y1));
    const double bottom = std::min(box.maxY, std::max(clip.y0, clip.y1) + 1);
    if (!(right > left && bottom > top))
        return;
    m_originX = int64_t(std::floor(left));
    m_originY = int64_t(std::floor(top));
    const int64_t width = int64_t(std::ceil(right)) - m_originX, height = int64_t(std::ceil(bottom)) - m_originY;
    if (width < 1 || height < 1 || width * height > kMaxPixels)
        return;
    m_image = output->CreateImage(int32_t(width), int32_t(height));
    if (!m_image)
        return;
    m_bitmap = m_image->GetBitmap();
    if (!m_bitmap || !m_bitmap->HasPixels() || !m_bitmap->ExpandToARGB32()) {
        delete m_image;
        m_image = nullptr;
        return;
    }
    m_width = std::min<int64_t>(width, m_bitmap->Width());
    m_height = std::min<int64_t>(height, m_bitmap->Height());
    m_budget = std::max(kMaxPixelTests, 16 * m_width * m_height);
    // A new image's pixels are undefined: what no triangle covers stays
    // transparent.
    for (int32_t j = 0; j < int32_t(m_height); ++j)
        std::memset(m_bitmap->Row32(j), 0, size_t(m_width) * 4);
}

CSLMeshCanvas::~CSLMeshCanvas() { delete m_image; }

SLMeshBox CSLMeshCanvas::Area() const
{
    SLMeshBox area;
    if (m_image) {
        area.Add(double(m_originX), double(m_originY));
        area.Add(double(m_originX + m_width), double(m_originY + m_height));
    }
    return area;
}

void CSLMeshCanvas::Fill(const SLMeshCorner& A, const SLMeshCorner& B, const SLMeshCorner& C)
{
    if (!m_image || !Spend(0))
        return;
    const double xs[3] = {A.x, B.x, C.x}, ys[3] = {A.y, B.y, C.y};
    for (int32_t k = 0; k < 3; ++k)
        if (!(std::fabs(xs[k]) < kSLMeshCoordinateLimit && std::fabs(ys[k]) < kSLMeshCoordinateLimit))
            return;
    const int64_t minX = int64_t(std::trunc(std::min({A.x, B.x, C.x})));
    const int64_t maxX = int64_t(std::trunc(std::max({A.x, B.x, C.x})));
    const int64_t minY = int64_t(std::trunc(std::min({A.y, B.y, C.y})));
    const int64_t maxY = int64_t(std::trunc(std::max({A.y, B.y, C.y})));
    // Only the columns and rows of the image: a triangle far larger than
    // the visible part costs no more than it.
    const int64_t fromX = std::max(minX, m_originX), toX = std::min(maxX, m_originX + m_width);
    const int64_t fromY = std::max(minY, m_originY), toY = std::min(maxY, m_originY + m_height);
    if (fromX >= toX || fromY >= toY)
        return;
    Spend((toX - fromX) * (toY - fromY));
    const SLMeshPoint a{int64_t(std::trunc(A.x)), int64_t(std::trunc(A.y))};
    const SLMeshPoint b{int64_t(std::trunc(B.x)), int64_t(std::trunc(B.y))};
    const SLMeshPoint c{int64_t(std::trunc(C.x)), int64_t(std::trunc(C.y))};
    // The plane of each colour component over the exact corners.
    const double area = (B.x - A.x) * (C.y - A.y) - (C.x - A.x) * (B.y - A.y);
    for (int64_t i = fromX; i < toX; ++i) {
        for (int64_t j = fromY; j < toY; ++j) {
            if (!SLMeshPixelInside(a, b, c, i, j))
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
            Paint(i, j, rgb);
        }
    }
}

void CSLMeshCanvas::FillExact(const SLMeshCorner& A, const SLMeshCorner& B, const SLMeshCorner& C, double margin)
{
    if (!m_image || !Spend(0))
        return;
    const double area = (B.x - A.x) * (C.y - A.y) - (C.x - A.x) * (B.y - A.y);
    if (area == 0 || !std::isfinite(area))
        return;
    const double minX = std::min({A.x, B.x, C.x}) - margin, maxX = std::max({A.x, B.x, C.x}) + margin;
    const double minY = std::min({A.y, B.y, C.y}) - margin, maxY = std::max({A.y, B.y, C.y}) + margin;
    // Pixel i's centre is i + 0.5: the columns and rows whose centres can
    // lie within the box, cut to the image.
    const double fromX = std::max(std::ceil(minX - 0.5), double(m_originX));
    const double toX = std::min(std::floor(maxX - 0.5) + 1, double(m_originX + m_width));
    const double fromY = std::max(std::ceil(minY - 0.5), double(m_originY));
    const double toY = std::min(std::floor(maxY - 0.5) + 1, double(m_originY + m_height));
    if (!(fromX < toX && fromY < toY))
        return;
    Spend(int64_t(toX - fromX) * int64_t(toY - fromY));
    // Each edge's signed distance to a point, positive inside whatever the
    // corners' order.
    const double sign = area > 0 ? 1 : -1;
    const SLMeshCorner* corners[3] = {&A, &B, &C};
    double ex[3], ey[3], length[3];
    for (int32_t k = 0; k < 3; ++k) {
        const SLMeshCorner& p = *corners[k];
        const SLMeshCorner& q = *corners[(k + 1) % 3];
        ex[k] = q.x - p.x;
        ey[k] = q.y - p.y;
        length[k] = std::hypot(ex[k], ey[k]);
    }
    const auto inside = [&](double x, double y) {
        for (int32_t k = 0; k < 3; ++k) {
            const SLMeshCorner& p = *corners[k];
            if (!(sign * (ex[k] * (y - p.y) - ey[k] * (x - p.x)) >= -margin * length[k]))
                return false;
        }
        return true;
    };
    for (int64_t j = int64_t(fromY); j < int64_t(toY); ++j) {
        const double y = double(j) + 0.5;
        // The columns of the row that can be inside: each edge's test is
        // linear in x, so it holds on one side of where it changes. The
        // span is widened by a pixel on each side and every pixel of it is
        // tested: the same pixels as testing the whole row.
        // A narrow triangle's row is tested whole: finding its span costs
        // more than it saves.
        constexpr double kNarrowColumns = 8;
        double spanFrom = fromX, spanTo = toX;
        for (int32_t k = 0; k < 3 && spanFrom < spanTo && toX - fromX > kNarrowColumns; ++k) {
            const SLMeshCorner& p = *corners[k];
            const double slope = -sign * ey[k];
            const double rest = sign * ex[k] * (y - p.y) + sign * ey[k] * p.x + margin * length[k];
            if (slope == 0)
                continue;
            // rest + slope x >= 0 where x = i + 0.5.
            const double edge = -rest / slope - 0.5;
            if (!std::isfinite(edge))
                continue;
            if (slope > 0)
                spanFrom = std::max(spanFrom, std::floor(edge) - 1);
            else
                spanTo = std::min(spanTo, std::ceil(edge) + 2);
        }
        for (int64_t i = int64_t(spanFrom); i < int64_t(spanTo); ++i) {
            const double x = double(i) + 0.5;
            if (!inside(x, y))
                continue;
            const double wb = ((x - A.x) * (C.y - A.y) - (C.x - A.x) * (y - A.y)) / area;
            const double wc = ((B.x - A.x) * (y - A.y) - (x - A.x) * (B.y - A.y)) / area;
            double rgb[3];
            for (int32_t k = 0; k < 3; ++k)
                rgb[k] = A.rgb[k] + wb * (B.rgb[k] - A.rgb[k]) + wc * (C.rgb[k] - A.rgb[k]);
            Paint(i, j, rgb);
        }
    }
}

bool CSLMeshCanvas::Spend(int64_t tests)
{
    if (Exhausted()) {
        if (!m_warned)
            EosReportDiagnostic(kEosDiagWarning, "pdf", "mesh shading: too much to paint, the rest is left out");
        m_warned = true;
        return false;
    }
    m_tests += tests;
    return true;
}

void CSLMeshCanvas::Paint(int64_t i, int64_t j, const double* rgb)
{
    // Blue, green, red, as the image keeps them, as SLRGBToPixel makes
    // them.
    const uint32_t blue = uint32_t(SLClamp01(rgb[2]) * 255.0), green = uint32_t(SLClamp01(rgb[1]) * 255.0);
    const uint32_t red = uint32_t(SLClamp01(rgb[0]) * 255.0);
    m_bitmap->Row32(int32_t(j - m_originY))[i - m_originX] = 0xFF000000u | red << 16 | green << 8 | blue;
}

void CSLMeshCanvas::Finish()
{
    if (m_image)
        m_context.output->DrawImageAlpha(m_context.device, m_image, double(m_originX), double(m_originY), 1);
}
