/*
 * Places a bitmap at device size by mirroring, flipping, shearing, rotating and scaling it, or by
 * mapping each target pixel back through the inverse matrix where those steps do not suit.
 * SLTransformImage splits the matrix into scales, skew and angle, picks one of the two ways and
 * feeds each step's result to the next. SLMakeBitmap fills new pixels with 255, which stays
 * wherever a step writes nothing. Rows are numbered in stored order, and the sign of the header's
 * height, carried from source to result, tells whether the first one is the bottom (positive) or
 * the top (negative).
 */
#include "pdf/content/SLTransformImage.h"

#include "foundation/Geometry2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// The value of pi the steps use.

int64_t Nearest(double v)
{
    if (!std::isfinite(v))
        return 0;
    // 4.0e18 lies inside the int64_t range of about 9.2e18, so the conversion below stays defined
    // once the half is added.
    v = std::clamp(v, -4.0e18, 4.0e18);
    // The conversion cuts towards zero, so the half is added away from zero: 2.5 gives 3 and -2.5
    // gives -3.
    return int64_t(v < 0 ? v - 0.5 : v + 0.5);
}

bool ValidDepth(int32_t bits)
{
    // Depths such as 16 are refused because PixelReader takes everything above 8 bits as separate
    // colour bytes.
    return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
}

// A bitmap like in (depth, palette, row order) of another size.
bool Like(const SLBitmap& in, int64_t width, int64_t height, SLBitmap* out)
{
    // The sizes are checked before they are narrowed, since a large one could otherwise wrap to a
    // small size that looks valid.
    if (width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX)
        return false;
    if (!SLMakeBitmap(int32_t(width), int32_t(height), in.Bits(), in.palette, out))
        return false;
    // SLMakeBitmap gives a positive height, so a top-down source needs its sign put back or the
    // result would appear upside down.
    if (in.header.height < 0)
        out->header.height = -out->header.height;
    return true;
}

// Copies pixel (sx, sr) of in to (dx, dr) of out, both of in's depth.
void CopyPixel(const SLBitmap& in, int32_t sx, int32_t sr, SLBitmap& out, int32_t dx, int32_t dr)
{
    const int32_t bits = in.Bits();
    if (bits >= 8) {
        const size_t bytes = size_t(bits / 8);
        std::memcpy(out.Row(dr) + size_t(dx) * bytes, in.Row(sr) + size_t(sx) * bytes, bytes);
        return;
    }
    // The leftmost pixel sits in the highest bits of a byte, and only the target's own bits
    // change, so neighbours already written survive. At 4 bits, dx = 3 gives bit 12, which is byte
    // 1 with shift 0, the low half; dx = 2 gives shift 4, the high half.
    const int32_t value = SLReadPaletteIndex(in, sx, sr);
    uint8_t* row = out.Row(dr);
    const int32_t bit = dx * bits;
    const int32_t shift = 8 - bits - bit % 8;
    const int32_t mask = ((1 << bits) - 1) << shift;
    row[bit / 8] = uint8_t((row[bit / 8] & ~mask) | ((value << shift) & mask));
}

// The source range each target pixel takes along one axis: boxes when the
// target is smaller, repetition otherwise. Only the `count` target pixels
// from `first` on are mapped (entry 0 is pixel `first`): the target of a
// placement may span billions of pixels of which the window shows a few.
// Pixel k's box starts at ceil(k * source / target) and ends where the next
// one starts; the products stay below 2^64 for a target of up to 2^32 pixels
// and a source of up to 2^31.
void AxisMap(int64_t source, int64_t target, int64_t first, int32_t count, std::vector<int32_t>* lo,
             std::vector<int32_t>* hi)
{
    // first must be 0 or more and first + count within target, as CutWindow arranges; beyond that
    // the ranges would leave the source.
    lo->resize(size_t(count));
    hi->resize(size_t(count));
    const uint64_t s = uint64_t(source), t = uint64_t(target);
    for (int32_t i = 0; i < count; ++i) {
        const uint64_t k = uint64_t(first + i);
        // Source 10 and target 4 give the boxes 0-2, 3-4, 5-7 and 8-9, so each source pixel falls
        // in exactly one box.
        if (target < source) {
            const uint64_t start = (k * s + t - 1) / t;
            const uint64_t end = ((k + 1) * s + t - 1) / t;
            (*lo)[size_t(i)] = int32_t(start);
            (*hi)[size_t(i)] = int32_t(std::max(end, start + 1));
        } else {
            // Source 3 and target 7 give 0, 0, 0, 1, 1, 2, 2.
            const uint64_t from = k * s / t;
            (*lo)[size_t(i)] = int32_t(from);
            (*hi)[size_t(i)] = int32_t(from + 1);
        }
    }
}

// column and row are offsets into the whole scaled image of targetWidth by targetHeight; width and
// height are the part that is made, and so the size of the result. The scale follows from the
// whole target, so adjoining windows of one placement fit together.
struct Window {
    int32_t column = 0;
    int32_t row = 0;  // in stored row order of the target
    int32_t width = 0;
    int32_t height = 0;
    // Needs 64 bits: two int32_t corners can span up to 2^32 pixels.
    int64_t targetWidth = 0;
    int64_t targetHeight = 0;
};

// The window of the destination the caller asked for, cut to the target;
// false when nothing is left.
bool CutWindow(const SLBitmap& in, const int32_t destination[4], int32_t firstColumn, int32_t firstRow, int32_t width,
               int32_t height, Window* w)
{
    // Both corners are inclusive and may come in either order: 10 and 19, or 19 and 10, span 10
    // pixels.
    w->targetWidth = std::llabs(int64_t(destination[2]) - destination[0]) + 1;
    w->targetHeight = std::llabs(int64_t(destination[3]) - destination[1]) + 1;
    int64_t row = firstRow;
    // Rows stored bottom-up: the window's rows count from the bottom.
    if (in.header.height > 0)
        row = w->targetHeight - int64_t(firstRow) - height;
    // In a bottom-up target of 100 rows, 20 rows from row 10 on start at stored row 100 - 10 - 20
    // = 70. Whatever reaches past the target is cut off, so the result can be smaller than the
    // size asked for.
    const int64_t left = std::max<int64_t>(firstColumn, 0), top = std::max<int64_t>(row, 0);
    const int64_t right = std::min<int64_t>(int64_t(firstColumn) + width, w->targetWidth);
    const int64_t bottom = std::min<int64_t>(row + height, w->targetHeight);
    // The limit is on the window and not on the target, so an image placed at a huge size can
    // still be drawn in small parts.
    if (right <= left || bottom <= top || (right - left) * (bottom - top) > kSLTransformMaxPixels)
        return false;
    w->column = int32_t(left);
    w->row = int32_t(top);
    w->width = int32_t(right - left);
    w->height = int32_t(bottom - top);
    return true;
}

// Reads a pixel's blue, green and red bytes (and the fourth of a 32-bit
// pixel): the bitmap's own at 24 and 32 bits, its palette entry's below, so
// that a palette image is scaled without a 24-bit copy of all of it first.
class PixelReader {
public:
    explicit PixelReader(const SLBitmap& in) : m_in(in), m_bytes(in.Bits() <= 8 ? 3 : in.Bits() / 8) {}

    int32_t Bytes() const { return m_bytes; }
    // The bytes of pixel x of row r; a palette pixel's go to scratch (room
    // for 3).
    const uint8_t* At(int32_t x, int32_t r, uint8_t* scratch) const
    {
        // Above 8 bits the pointer leads into the bitmap and scratch is untouched. For a palette
        // pixel it is scratch itself, good until the next call with the same scratch.
        if (m_in.Bits() > 8)
            return m_in.Row(r) + size_t(x) * size_t(m_bytes);
        const size_t index = size_t(SLReadPaletteIndex(m_in, x, r));
        // An index past the end of the palette reads as black.
        const uint32_t entry = index < m_in.palette.size() ? m_in.palette[index] : 0;
        scratch[0] = uint8_t(entry);
        scratch[1] = uint8_t(entry >> 8);
        scratch[2] = uint8_t(entry >> 16);
        return scratch;
    }

private:
    // Held by reference, so the bitmap must outlive the reader.
    const SLBitmap& m_in;
    int32_t m_bytes;
};

// Scales to 24 bits a pixel from a palette image, or to the depth of a 24
// or 32-bit one.
bool ScaleImage24(const SLBitmap& in, const Window& w, bool smooth, SLBitmap* out)
{
    const PixelReader reader(in);
    const int32_t bytes = reader.Bytes();
    const int64_t sw = in.Width(), sh = in.Height();
    if (in.Bits() <= 8) {
        // A palette image of more pixels than a transform may make is
        // refused, like any other result too large, and left to the output
        // system.
        if (int64_t(in.Width()) * in.Height() > kSLTransformMaxPixels ||
            !SLMakeBitmap(w.width, w.height, 24, {}, out))
            return false;
        // The palette case bypasses Like because its depth changes to 24, so the row order has to
        // be carried over here.
        if (in.header.height < 0)
            out->header.height = -out->header.height;
    } else if (!Like(in, w.width, w.height, out)) {
        return false;
    }
    // One scratch for each of the four neighbours: with a shared one, all four pointers would show
    // the palette pixel read last.
    uint8_t scratch[4][3];
    // Mixing needs a target larger than the source on both axes; otherwise smooth has no effect
    // and the ranges below apply.
    if (smooth && w.targetWidth > sw && w.targetHeight > sh) {
        // Bilinear mixing of the four nearest pixels.
        const double sx = double(w.targetWidth) / double(sw), sy = double(w.targetHeight) / double(sh);
        for (int32_t r = 0; r < w.height; ++r) {
            // The source position is counted from the start of the whole target. With 2 source
            // rows and 4 target rows sy is 2, and the target rows lie at 0, 0.5, 1 and 1.5.
            const double fy = (w.row + r) / sy;
            const int32_t y0 = int32_t(std::min<int64_t>(int64_t(fy), sh - 1));
            // At the last source row y1 equals y0, so that row is repeated rather than read past.
            const int32_t y1 = int32_t(std::min<int64_t>(y0 + 1, sh - 1));
            const double wy = fy - std::floor(fy);
            uint8_t* target = out->Row(r);
            for (int32_t x = 0; x < w.width; ++x) {
                const double fx = (w.column + x) / sx;
                const int32_t x0 = int32_t(std::min<int64_t>(int64_t(fx), sw - 1));
                const int32_t x1 = int32_t(std::min<int64_t>(x0 + 1, sw - 1));
                const double wx = fx - std::floor(fx);
                const uint8_t* p00 = reader.At(x0, y0, scratch[0]);
                const uint8_t* p01 = reader.At(x1, y0, scratch[1]);
                const uint8_t* p10 = reader.At(x0, y1, scratch[2]);
                const uint8_t* p11 = reader.At(x1, y1, scratch[3]);
                for (int32_t c = 0; c < bytes; ++c) {
                    const double top = p00[c] * (1 - wx) + p01[c] * wx;
                    const double bottom = p10[c] * (1 - wx) + p11[c] * wx;
                    // The weights add up to 1, so the mix stays within a byte; its fraction is cut
                    // off, not rounded.
                    target[x * bytes + c] = uint8_t(top * (1 - wy) + bottom * wy);
                }
            }
        }
        return true;
    }
    std::vector<int32_t> xlo, xhi, ylo, yhi;
    AxisMap(sw, w.targetWidth, w.column, w.width, &xlo, &xhi);
    AxisMap(sh, w.targetHeight, w.row, w.height, &ylo, &yhi);
    // Where each target column takes one source column (an image drawn
    // larger than it is, or as large), a row of one source row is a gather
    // of whole pixels: a palette row is expanded once to its bytes, and the
    // pixels are copied from it or from the image's own row, as the box
    // averages below would give them.
    bool singleColumns = true;
    for (int32_t x = 0; x < w.width && singleColumns; ++x)
        singleColumns = xhi[size_t(x)] == xlo[size_t(x)] + 1;
    std::vector<uint8_t> expanded;
    // The row now held in expanded, -1 for none. The pointer sourceRow returns for a palette image
    // is good until another row is asked for.
    int32_t expandedRow = -1;
    const auto sourceRow = [&](int32_t y) -> const uint8_t* {
        if (in.Bits() > 8)
            return in.Row(y);
        if (expandedRow != y) {
            expanded.resize(size_t(sw) * 3);
            if (in.Bits() == 8) {
                // At 8 bits the row's bytes are the indices themselves, which saves a call to
                // SLReadPaletteIndex for each pixel.
                const uint8_t* indices = in.Row(y);
                for (int32_t x = 0; x < sw; ++x) {
                    const uint32_t entry = indices[x] < in.palette.size() ? in.palette[indices[x]] : 0;
                    uint8_t* p = &expanded[size_t(x) * 3];
                    p[0] = uint8_t(entry);
                    p[1] = uint8_t(entry >> 8);
                    p[2] = uint8_t(entry >> 16);
                }
            } else {
                for (int32_t x = 0; x < sw; ++x)
                    std::memcpy(&expanded[size_t(x) * 3], reader.At(x, y, scratch[0]), 3);
            }
            expandedRow = y;
        }
        return expanded.data();
    };
    uint32_t sums[4];
    for (int32_t r = 0; r < w.height; ++r) {
        const size_t ty = size_t(r);
        uint8_t* target = out->Row(r);
        // A row whose source rows equal the previous row's is a copy.
        if (r > 0 && ylo[ty] == ylo[ty - 1] && yhi[ty] == yhi[ty - 1]) {
            // The column ranges are the same for all rows, so equal row ranges give equal bytes.
            // An image drawn ten times as tall works out about one row in ten.
            std::memcpy(target, out->Row(r - 1), out->RowBytes());
            continue;
        }
        // Both ranges hold one pixel, so its average is the pixel itself and no sums are needed.
        if (singleColumns && yhi[ty] == ylo[ty] + 1) {
            const uint8_t* source = sourceRow(ylo[ty]);
            if (bytes == 3) {
                for (int32_t x = 0; x < w.width; ++x)
                    std::memcpy(target + size_t(x) * 3, source + size_t(xlo[size_t(x)]) * 3, 3);
            } else {
                for (int32_t x = 0; x < w.width; ++x)
                    std::memcpy(target + size_t(x) * size_t(bytes), source + size_t(xlo[size_t(x)]) * size_t(bytes),
                                size_t(bytes));
            }
            continue;
        }
        for (int32_t x = 0; x < w.width; ++x) {
            const size_t tx = size_t(x);
            std::fill(sums, sums + bytes, 0u);
            uint32_t count = 0;
            for (int32_t y = ylo[ty]; y < yhi[ty]; ++y)
                for (int32_t s = xlo[tx]; s < xhi[tx]; ++s, ++count) {
                    const uint8_t* p = reader.At(s, y, scratch[0]);
                    for (int32_t c = 0; c < bytes; ++c)
                        sums[c] += p[c];
                }
            // The division cuts off: 10, 20, 30 and 41 add up to 101 and give 25. The fourth byte
            // of a 32-bit pixel is averaged like the colours.
            for (int32_t c = 0; c < bytes; ++c)
                target[x * bytes + c] = uint8_t(sums[c] / std::max(count, 1u));
        }
    }
    return true;
}

}  // namespace

bool SLMakeBitmap(int32_t width, int32_t height, int32_t bits, const std::vector<uint32_t>& palette, SLBitmap* out)
{
    // Refused arguments leave out unchanged. On success the height is positive, and a caller with
    // a top-down source negates it afterwards.
    if (width < 1 || height < 1 || !ValidDepth(bits) || int64_t(width) * height > kSLTransformMaxPixels)
        return false;
    out->header = {};
    out->header.size = 40;
    out->header.width = width;
    out->header.height = height;
    out->header.planes = 1;
    out->header.bitCount = uint16_t(bits);
    out->palette = bits <= 8 ? palette : std::vector<uint32_t>{};
    // A palette holds at most 256 entries.
    if (out->palette.size() > 256)
        out->palette.resize(256);
    out->header.colorsUsed = uint32_t(out->palette.size());
    // The header is filled before this, since RowBytes() depends on it. 255 makes a 24-bit pixel
    // white, but a palette pixel gets the highest index of its depth, 15 at 4 bits, whatever
    // colour that is.
    out->pixels.assign(out->RowBytes() * size_t(height), 255);
    return true;
}

int32_t SLReadPaletteIndex(const SLBitmap& bitmap, int32_t x, int32_t r)
{
    const int32_t bits = bitmap.Bits();
    const uint8_t* row = bitmap.Row(r);
    switch (bits) {
    case 1:
        // Pixel 10 is in byte 1, shifted right by 7 - 2 = 5.
        return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4:
        // An even pixel is the high half of its byte: pixel 2 is the high half of byte 1, pixel 3
        // the low half.
        return (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
    case 8:
        return row[x];
    default:
        return 0;
    }
}

bool SLMirrorImage(const SLBitmap& in, SLBitmap* out)
{
    // out must not be the same bitmap as in, because Like resets it before the first pixel is
    // read. The flip, shear and rotation share this rule.
    if (!Like(in, in.Width(), in.Height(), out))
        return false;
    for (int32_t r = 0; r < in.Height(); ++r)
        for (int32_t x = 0; x < in.Width(); ++x)
            CopyPixel(in, in.Width() - 1 - x, r, *out, x, r);
    return true;
}

bool SLFlipImageRows(const SLBitmap& in, SLBitmap* out)
{
    if (!Like(in, in.Width(), in.Height(), out))
        return false;
    // Both bitmaps have the same width and depth, so whole rows match in length. The header's sign
    // stays as it is; negating it too would cancel the flip.
    for (int32_t r = 0; r < in.Height(); ++r)
        std::memcpy(out->Row(r), in.Row(in.Height() - 1 - r), in.RowBytes());
    return true;
}

bool SLShearImage(const SLBitmap& in, double skew, SLBitmap* out)
{
    const double t = std::tan(skew * std::numbers::pi / 180);
    const int32_t h = in.Height(), w = in.Width();
    // The widening over the full height: 4 rows at 45 degrees give about 4, so the result is 4
    // pixels wider than the source.
    const double offset = h * t;
    // The tangent grows without bound near 90 degrees, so the offset is limited before it enters
    // the width.
    if (!std::isfinite(offset) || std::fabs(offset) > double(kSLTransformMaxPixels))
        return false;
    const int64_t width = w + Nearest(std::fabs(offset));
    if (!Like(in, width, h, out))
        return false;
    for (int32_t i = 0; i < h; ++i) {
        // With a positive skew the first stored row moves furthest: 4 rows at 45 degrees move by
        // 4, 3, 2 and 1.
        const int64_t move = offset >= 0 ? Nearest(offset - t * i) : Nearest(0.5 - t * i);
        if (in.Bits() == 1) {
            // One-bit pixels are pushed forward one by one, and the strips beside a row keep their
            // initial 1 bits. base - t * i is never negative here, so adding 0.5 and cutting
            // rounds to the nearest column.
            const double base = offset < 0 ? 0 : offset;
            for (int32_t j = 0; j < w; ++j) {
                const int64_t to = int64_t(j + base - t * i + 0.5);
                if (to >= 0 && to < width)
                    CopyPixel(in, j, i, *out, int32_t(to), i);
            }
            continue;
        }
        // Whole rows, the first pixel repeated before and the last after.
        for (int64_t x = 0; x < width; ++x) {
            // Reads back from the target: with a move of 4, columns 0 to 4 all take pixel 0. The
            // clamp gives each target column a source, so no initial 255 is left over.
            const int64_t from = std::clamp<int64_t>(x - move, 0, w - 1);
            CopyPixel(in, int32_t(from), i, *out, int32_t(x), i);
        }
    }
    return true;
}

bool SLRotateImage(const SLBitmap& in, double angle, SLBitmap* out)
{
    const double radians = angle * std::numbers::pi / 180;
    const double c = std::cos(radians), s = std::sin(radians);
    const int32_t w = in.Width(), h = in.Height();
    // The upright box around the turned image: 100 by 50 at 90 degrees becomes 50 by 100.
    const int64_t width = Nearest(w * std::fabs(c) + h * std::fabs(s));
    const int64_t height = Nearest(h * std::fabs(c) + w * std::fabs(s));
    if (!Like(in, width, height, out))
        return false;
    // A quarter turn is copied by index, each pixel exactly once. The size test is needed because
    // the loops use h and w as the target's bounds.
    if (std::fabs(angle - 90) < 0.0001 && width == h && height == w) {
        for (int32_t i = 0; i < w; ++i)
            for (int32_t j = 0; j < h; ++j)
                CopyPixel(in, i, h - 1 - j, *out, j, i);
        return true;
    }
    // Here the source's last column becomes the first stored row, where the turn above starts from
    // column 0.
    if (std::fabs(angle - 270) < 0.0001 && width == h && height == w) {
        for (int32_t i = 0; i < w; ++i)
            for (int32_t j = 0; j < h; ++j)
                CopyPixel(in, w - 1 - i, j, *out, j, i);
        return true;
    }
    for (int64_t j = 0; j < height; ++j)
        for (int64_t i = 0; i < width; ++i) {
            // Each target pixel is turned back about the centres of the two images, which leaves
            // no holes as pushing source pixels forward could. The centre of 3 pixels is 1, that
            // of 4 is 1.5.
            const double dy = j - (height - 1) / 2.0, dx = i - (width - 1) / 2.0;
            int64_t sx = Nearest((w - 1) / 2.0 + s * dy + c * dx);
            int64_t sy = Nearest((h - 1) / 2.0 + c * dy - s * dx);
            // A position one pixel outside, as rounding at the border can give, takes the edge
            // pixel; anything further out stays at 255.
            if (sx == -1)
                sx = 0;
            if (sx == w)
                sx = w - 1;
            if (sy == -1)
                sy = 0;
            if (sy == h)
                sy = h - 1;
            if (sx >= 0 && sx < w && sy >= 0 && sy < h)
                CopyPixel(in, int32_t(sx), int32_t(sy), *out, int32_t(i), int32_t(j));
        }
    return true;
}

bool SLExpandPalette(const SLBitmap& in, SLBitmap* out)
{
    // Expects a palette depth: at 24 or 32 bits SLReadPaletteIndex returns 0 for each pixel and
    // the image's own colours would be lost.
    if (!SLMakeBitmap(in.Width(), in.Height(), 24, {}, out))
        return false;
    out->header.height = in.header.height;
    for (int32_t r = 0; r < in.Height(); ++r)
        for (int32_t x = 0; x < in.Width(); ++x) {
            const size_t index = size_t(SLReadPaletteIndex(in, x, r));
            const uint32_t entry = index < in.palette.size() ? in.palette[index] : 0;
            uint8_t* p = out->Row(r) + size_t(x) * 3;
            p[0] = uint8_t(entry);
            p[1] = uint8_t(entry >> 8);
            p[2] = uint8_t(entry >> 16);
        }
    return true;
}

bool SLScaleImage(const SLBitmap& in, const int32_t destination[4], int32_t firstColumn, int32_t firstRow,
                  int32_t width, int32_t height, SLBitmap* out, bool smooth)
{
    // Only size and depth are tested, so the caller must see to it that the pixel buffer holds all
    // the rows, as SLTransformImage does.
    if (in.Width() < 1 || in.Height() < 1 || !ValidDepth(in.Bits()))
        return false;
    Window w;
    if (!CutWindow(in, destination, firstColumn, firstRow, width, height, &w))
        return false;
    return ScaleImage24(in, w, smooth, out);
}

bool SLScaleImage1Bit(const SLBitmap& in, const int32_t destination[4], int32_t firstColumn, int32_t firstRow,
                      int32_t width, int32_t height, bool gray, SLBitmap* out)
{
    if (in.Bits() != 1 || in.Width() < 1 || in.Height() < 1)
        return false;
    Window w;
    if (!CutWindow(in, destination, firstColumn, firstRow, width, height, &w))
        return false;
    std::vector<uint32_t> palette = in.palette;
    // Both entries are read for the ramp, so missing ones are added as black.
    palette.resize(2, 0);
    if (gray) {
        // 256 entries from the first colour to the second, per channel.
        std::vector<uint32_t> ramp(256);
        for (int32_t k = 0; k < 256; ++k) {
            uint32_t entry = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const int32_t c0 = int32_t((palette[0] >> shift) & 0xFF), c1 = int32_t((palette[1] >> shift) & 0xFF);
                // The signed difference lets a channel fall as well as rise: from 255 to 0, entry
                // 100 is 255 + 100 * -255 / 255 = 155.
                entry |= uint32_t(c0 + k * (c1 - c0) / 255) << shift;
            }
            ramp[size_t(k)] = entry;
        }
        palette = ramp;
    }
    if (!SLMakeBitmap(w.width, w.height, gray ? 8 : 1, palette, out))
        return false;
    if (in.header.height < 0)
        out->header.height = -out->header.height;
    std::vector<int32_t> xlo, xhi, ylo, yhi;
    AxisMap(in.Width(), w.targetWidth, w.column, w.width, &xlo, &xhi);
    AxisMap(in.Height(), w.targetHeight, w.row, w.height, &ylo, &yhi);
    for (int32_t r = 0; r < w.height; ++r) {
        const size_t ty = size_t(r);
        uint8_t* target = out->Row(r);
        // New pixels have all bits set and the 1-bit loop only ever sets bits, so each row is
        // cleared first. A gray row needs no clearing, as each of its pixels is written.
        if (!gray)
            std::memset(target, 0, out->RowBytes());
        for (int32_t x = 0; x < w.width; ++x) {
            const size_t tx = size_t(x);
            uint32_t set = 0, total = 0;
            for (int32_t y = ylo[ty]; y < yhi[ty]; ++y)
                for (int32_t s = xlo[tx]; s < xhi[tx]; ++s, ++total)
                    set += uint32_t(SLReadPaletteIndex(in, s, y));
            total = std::max(total, 1u);
            // The share of 1 bits in the box is the index into the ramp: 1 of 4 gives 255 / 4 =
            // 63. Without gray the majority decides and a tie counts as set, so 2 of 4 give 1.
            if (gray)
                target[x] = uint8_t(255 * set / total);
            else if (2 * set >= total)
                target[x / 8] = uint8_t(target[x / 8] | (0x80 >> (x % 8)));
        }
    }
    return true;
}

bool SLTransformImageGeneral(const SLBitmap& in, const SLMatrix& m, SLBitmap* out, const int32_t* window)
{
    int64_t corners[8];
    int32_t box[4];
    SLMatrixImageCorners(m, corners, box);
    // The third and fourth values of both rectangles are exclusive ends. Cutting before Like
    // allocates means a huge placement costs only the part inside the window.
    if (window) {
        box[0] = std::max(box[0], window[0]);
        box[1] = std::max(box[1], window[1]);
        box[2] = std::min(box[2], window[2]);
        box[3] = std::min(box[3], window[3]);
    }
    const int64_t width = int64_t(box[2]) - box[0], height = int64_t(box[3]) - box[1];
    SLMatrix inverse;
    if (width <= 0 || height <= 0 || !SLMatrixInvert(m, inverse))
        return false;
    if (!Like(in, width, height, out))
        return false;
    // At 4 bits the initial 255 stands for index 15, which need not be white in this palette, so
    // the fill is looked up.
    if (in.Bits() == 4) {
        // Uncovered pixels take the first white entry, else the last that is
        // not black.
        int32_t fill = -1, lastColoured = 0;
        for (size_t i = 0; i < std::min<size_t>(16, in.palette.size()); ++i) {
            const uint32_t e = in.palette[i];
            const uint32_t sum = (e & 0xFF) + ((e >> 8) & 0xFF) + ((e >> 16) & 0xFF);
            if (sum == 765 && fill < 0)
                fill = int32_t(i);
            if (sum != 0)
                lastColoured = int32_t(i);
        }
        // Multiplying by 0x11 puts the index into both halves of a byte: 3 becomes 0x33.
        std::fill(out->pixels.begin(), out->pixels.end(), uint8_t((fill < 0 ? lastColoured : fill) * 0x11));
    }
    const int32_t sw = in.Width(), sh = in.Height();
    for (int64_t row = 0; row < height; ++row)
        for (int64_t x = 0; x < width; ++x) {
            double u, v;
            // The inverse takes a device point to the unit square that the image fills. Stored row
            // 0 of the result lies at y = box[3] and later rows at smaller y, while v = 1 is the
            // first stored row of the source.
            SLMatrixTransformPoint(&u, &v, inverse, double(box[0] + x), double(box[3] - row));
            const double fc = sw * u, fr = sh * (1 - v);
            // Positions just above -1 pass because the cast cuts towards zero: -0.6 becomes column
            // 0. Written as a negation, the test also skips NaN, which fails each comparison.
            if (!(fc > -1 && fc < sw && fr > -1 && fr < sh))
                continue;
            CopyPixel(in, int32_t(fc), int32_t(fr), *out, int32_t(x), int32_t(row));
        }
    return true;
}

int32_t SLTransformImage(const SLBitmap& in, SLBitmap* out, const SLMatrix& m, int32_t firstColumn, int32_t firstRow,
                         int32_t width, int32_t height, const int32_t destination[4], int32_t* generalPath, bool gray,
                         int32_t resolution, bool smooth)
{
    // The steps find rows from the header alone, so the buffer must be known to hold them all
    // before any step runs.
    if (!out || in.Width() < 1 || in.Height() < 1 || !ValidDepth(in.Bits()) ||
        in.pixels.size() < in.RowBytes() * size_t(in.Height()))
        return 0;
    double ux, uy, vx, vy;
    // Transforming vectors leaves out the translation, which the steps do not need: they make
    // pixels of the destination's size. The general path uses m whole.
    SLMatrixTransformVector(m, &ux, &uy, 1, 0);
    SLMatrixTransformVector(m, &vx, &vy, 0, 1);
    const double values[4] = {ux, uy, vx, vy};
    for (double v : values)
        if (!std::isfinite(v))
            return 0;
    // A placement of no area shows nothing.
    if (std::fabs(ux * vy - uy * vx) < 1e-12)
        return 0;
    const CAffineMatrix2D transform(CVector2D(ux, uy), CVector2D(vx, vy), CVector2D(0, 0));
    const __DK_BOX box{0, 0, double(in.Width()), double(in.Height())};
    double parts[6];
    DecomposeAffineMatrix(box, transform, parts);
    // The scales decide the path, the mirroring and the flipping; the size of the result comes
    // from destination.
    double sx = parts[2], sy = parts[3];
    const double skew = parts[4], angle = parts[5];

    const bool mirror = sx < 0, flip = sy < 0;
    // Small skews count as none: at a resolution of 600, 0.001 gives 0.6 and is cut to 0, while
    // 0.002 gives 1.2 and counts.
    const bool sheared = int64_t(resolution * skew) != 0;
    // Full turns leave a remainder of 0 and count as no rotation. resolution must not be 0, as it
    // is part of the divisor.
    const bool rotated = int64_t(resolution * angle) % (int64_t(resolution) * 360) != 0;
    // The distance to the nearest quarter turn in sixtieths of a degree, 5400 to the quarter. 91.5
    // degrees gives 5490, remainder 90 and distance 90; 88 degrees gives 5280 and distance 120,
    // just over the limit below.
    const int64_t k = std::llabs(int64_t(angle * 60)) % 5400;
    const int64_t distance = std::min(k, 5400 - k);
    if ((sheared && rotated) || distance > 119 || (std::fabs(sx) > 1 && std::fabs(sy) > 1 && rotated)) {
        // Only the window of the destination is mapped.
        const int64_t left = int64_t(destination[0]) + firstColumn, top = int64_t(destination[1]) + firstRow;
        // The sums are made in 64 bits and clamped, so a window beyond the int32_t range is cut
        // short and does not wrap round.
        const int32_t window[4] = {int32_t(std::clamp<int64_t>(left, INT32_MIN, INT32_MAX)),
                                   int32_t(std::clamp<int64_t>(top, INT32_MIN, INT32_MAX)),
                                   int32_t(std::clamp<int64_t>(left + width, INT32_MIN, INT32_MAX)),
                                   int32_t(std::clamp<int64_t>(top + height, INT32_MIN, INT32_MAX))};
        if (!SLTransformImageGeneral(in, m, out, window))
            return 0;
        // Written on this path alone and only after success, so the caller must set it beforehand
        // to tell the two paths apart.
        if (generalPath)
            *generalPath = 1;
        return 1;
    }
    // The steps read the caller's bitmap until one of them makes a new one:
    // a plain scaling copies nothing but its result.
    const SLBitmap* current = &in;
    // made holds the latest result and next receives the one in progress, so no step reads the
    // bitmap it is writing.
    SLBitmap made, next;
    const auto take = [&current, &made, &next](bool done) {
        if (done) {
            made = std::move(next);
            current = &made;
        }
        return done;
    };
    // The order matters: negative scales are taken out first, since mirroring after the shear
    // would turn the slant the other way.
    if (mirror && !take(SLMirrorImage(*current, &next)))
        return 0;
    if (flip && !take(SLFlipImageRows(*current, &next)))
        return 0;
    if (sheared && !take(SLShearImage(*current, skew, &next)))
        return 0;
    if (rotated) {
        if (!take(SLRotateImage(*current, angle, &next)))
            return 0;
        const double radians = angle * std::numbers::pi / 180;
        const double rx = sx * std::cos(radians) + sy * std::sin(radians);
        const double ry = sy * std::cos(radians) - sx * std::sin(radians);
        sx = rx;
        sy = ry;
    }
    // No step changes the depth, so a 1-bit source still arrives here as 1 bit. gray affects such
    // images only, smooth only the others.
    const bool ok = current->Bits() == 1
                        ? SLScaleImage1Bit(*current, destination, firstColumn, firstRow, width, height, gray, out)
                        : SLScaleImage(*current, destination, firstColumn, firstRow, width, height, out, smooth);
    return ok ? 1 : 0;
}
