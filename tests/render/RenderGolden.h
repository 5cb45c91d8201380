// Reviewed PNG goldens of the output systems' tests: a render target's
// pixels become a Cairo surface, which is compared channel by channel with
// the PNG under tests/data/render. With LECTRA_UPDATE_GOLDENS set the PNG
// is written instead (to be looked at before it is committed).
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace rendertest {

// An ARGB32 copy of a render target's pixels: kind 1 counts as opaque,
// kind 2 grey becomes grey colour, kind 3 is taken as it is.
inline cairo_surface_t* SurfaceOfTarget(const uint8_t* buffer, int kind, int width, int height, int64_t stride) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int out = cairo_image_surface_get_stride(s);
    for (int y = 0; y < height; ++y) {
        uint32_t* dst = reinterpret_cast<uint32_t*>(data + y * out);
        const uint8_t* row = buffer + y * stride;
        for (int x = 0; x < width; ++x) {
            if (kind == 2) {
                dst[x] = 0xFF000000u | uint32_t(row[x]) * 0x010101u;
            } else {
                uint32_t c = reinterpret_cast<const uint32_t*>(row)[x];
                dst[x] = kind == 1 ? (c | 0xFF000000u) : c;
            }
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

// folder: the goldens' folder below tests/data.
inline std::string GoldenPath(const std::string& name, const std::string& folder = "render") {
    const char* data = std::getenv("LECTRA_TEST_DATA");
    return std::string(data ? data : "tests/data") + "/" + folder + "/" + name + ".png";
}

// Empty when every channel of every pixel is within tolerance of the
// golden; otherwise what differs.
inline std::string CompareWithGolden(cairo_surface_t* actual, const std::string& name, int tolerance,
                                     const std::string& folder = "render") {
    const std::string path = GoldenPath(name, folder);
    if (std::getenv("LECTRA_UPDATE_GOLDENS")) {
        return cairo_surface_write_to_png(actual, path.c_str()) == CAIRO_STATUS_SUCCESS ? "" : "cannot write " + path;
    }
    cairo_surface_t* golden = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(golden) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(golden);
        return "cannot read " + path;
    }
    // The golden as ARGB32, whatever format the PNG came in.
    const int w = cairo_image_surface_get_width(actual), h = cairo_image_surface_get_height(actual);
    cairo_surface_t* g = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(g);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, golden, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(g);
    std::string why;
    if (cairo_image_surface_get_width(golden) != w || cairo_image_surface_get_height(golden) != h) {
        why = "size differs from " + path;
    } else {
        cairo_surface_flush(actual);
        int bad = 0, worst = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < h; ++y) {
            const uint32_t* a =
                reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(actual) + y * cairo_image_surface_get_stride(actual));
            const uint32_t* b =
                reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(g) + y * cairo_image_surface_get_stride(g));
            for (int x = 0; x < w; ++x) {
                int diff = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    int d = std::abs(int((a[x] >> shift) & 0xFF) - int((b[x] >> shift) & 0xFF));
                    diff = std::max(diff, d);
                }
                if (diff > tolerance) {
                    if (!bad) firstX = x, firstY = y;
                    ++bad;
                }
                worst = std::max(worst, diff);
            }
        }
        if (bad) {
            why = std::to_string(bad) + " pixels differ from " + path + " by up to " + std::to_string(worst) +
                  ", first at (" + std::to_string(firstX) + ", " + std::to_string(firstY) + ")";
        }
    }
    cairo_surface_destroy(g);
    cairo_surface_destroy(golden);
    return why;
}

}  // namespace rendertest
