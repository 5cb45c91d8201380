// Helpers of the output systems' tests: render targets over owned buffers,
// a small test picture as a device-independent bitmap, glyph coverage
// made from a formula, and path shorthands.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "support/ImageFixtures.h"
#include "render/CPKOutputSystem.h"
#include "render/DKBitmapBuffer.h"

namespace rendertest {

// A render target with its own buffer, every byte set to fill.
struct Target {
    std::vector<uint8_t> buffer;
    __DK_BITMAPBUFFER_DEV dev;

    Target(int width, int height, int kind, uint8_t fill = 0xFF, int dpi = 96) {
        int64_t stride = kind == 2 ? width : int64_t(width) * 4;
        buffer.assign(size_t(stride * height), fill);
        dev.lWidth = width;
        dev.lHeight = height;
        dev.nKind = kind;
        dev.lStride = stride;
        dev.nDPI = dpi;
        dev.pbyBuffer = buffer.data();
    }
    uint32_t Pixel(int x, int y) const {
        return reinterpret_cast<const uint32_t*>(buffer.data() + y * dev.lStride)[x];
    }
    uint8_t Grey(int x, int y) const { return buffer[size_t(y * dev.lStride + x)]; }
    void SetPixel(int x, int y, uint32_t c) { reinterpret_cast<uint32_t*>(buffer.data() + y * dev.lStride)[x] = c; }
};

// A 24-bit picture: red across, green down, blue in a checker of 4 pixels.
inline Dib TestPicture(int width, int height) {
    std::vector<Bytes> rows;
    for (int y = 0; y < height; ++y) {
        Bytes row;
        for (int x = 0; x < width; ++x) {
            row.push_back(((x / 4 + y / 4) % 2) ? 230 : 40);  // blue
            row.push_back(static_cast<uint8_t>(255 * y / std::max(1, height - 1)));
            row.push_back(static_cast<uint8_t>(255 * x / std::max(1, width - 1)));
        }
        rows.push_back(row);
    }
    return MakeDib(width, height, 24, false, rows);
}

// One colour, 24 bits a pixel.
inline Dib SolidPicture(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    Bytes row;
    for (int x = 0; x < width; ++x) {
        row.push_back(b);
        row.push_back(g);
        row.push_back(r);
    }
    const std::vector<Bytes> rows(static_cast<size_t>(height), row);
    return MakeDib(width, height, 24, false, rows);
}

// An engraving's hatching, 24 bits a pixel: one-pixel black and white
// lines running down (columns) or across.
inline Dib HatchPicture(int width, int height, bool columns) {
    std::vector<Bytes> rows;
    for (int y = 0; y < height; ++y) {
        Bytes row;
        for (int x = 0; x < width; ++x) {
            const uint8_t v = ((columns ? x : y) % 2) ? 255 : 0;
            row.insert(row.end(), {v, v, v});
        }
        rows.push_back(row);
    }
    return MakeDib(width, height, 24, false, rows);
}

// How far a reduced hatching strays from an even grey inside the box (right
// and bottom excluded): the largest distance of the red channel, averaged
// over three neighbouring pixels along rows and along columns, from the
// box's mean. Moiré bands are wider than three pixels and survive the
// average; an evenly reduced hatching keeps close to its mean.
inline int HatchBanding(const Target& t, int left, int top, int right, int bottom) {
    auto red = [&t](int x, int y) { return int((t.Pixel(x, y) >> 16) & 0xFF); };
    double sum = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) sum += red(x, y);
    const double mean = sum / (double(right - left) * (bottom - top));
    double worst = 0;
    for (int y = top + 1; y + 1 < bottom; ++y)
        for (int x = left + 1; x + 1 < right; ++x) {
            const double across = (red(x - 1, y) + red(x, y) + red(x + 1, y)) / 3.0;
            const double down = (red(x, y - 1) + red(x, y) + red(x, y + 1)) / 3.0;
            worst = std::max({worst, std::fabs(across - mean), std::fabs(down - mean)});
        }
    return int(std::lround(worst));
}

// Coverage of a ring (an "o") of the given size, one byte per sample;
// subpixel glyphs are three samples a pixel wide.
struct Coverage {
    int width;
    int height;
    std::vector<uint8_t> bytes;

    CPKGlyphBitmap Glyph(int mode) const { return {mode, width, height, width, bytes.data()}; }
};

inline Coverage RingCoverage(int width, int height, double samplesPerPixel = 1) {
    Coverage c{width, height, std::vector<uint8_t>(size_t(width * height))};
    const double cx = width / 2.0, cy = height / 2.0;
    const double r = std::min(width / samplesPerPixel, double(height)) / 2 - 0.5;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double dx = (x + 0.5 - cx) / samplesPerPixel, dy = y + 0.5 - cy;
            double d = std::abs(std::hypot(dx, dy) - r * 0.7);
            double v = std::clamp(1.5 - d / (r * 0.2), 0.0, 1.0);
            c.bytes[size_t(y * width + x)] = static_cast<uint8_t>(std::lround(v * 255));
        }
    }
    return c;
}

// Fills the rectangle with the brush in the colour.
inline void FillBox(ICPKOutputSystem& s, double x, double y, double w, double h, uint32_t color) {
    s.GetBrush()->SetColor(color);
    IDKOutputPath* p = s.CreatePath(nullptr);
    p->AddRect(x, y, w, h);
    s.FillPath(p);
    s.ReleaseObject(p);
}

// A device-independent bitmap's header, data and length as the systems
// take them.
struct DibArgs {
    const Dib& dib;
    const DKBitmapInfoHeader* Info() const { return dib.Header(); }
    const void* Data() const { return dib.data.data(); }
    uint64_t Length() const { return dib.data.size(); }
};

}  // namespace rendertest
