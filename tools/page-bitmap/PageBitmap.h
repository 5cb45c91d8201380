// A page drawn by one of the rendering commands: a white 32-bit pixel buffer
// with its PNG writer and reader and a PPM writer, shared by lectra-pdf,
// lectra-epub and lectra-render and by the tests that probe their pixels,
// and the resource folder in which lectra-pdf and lectra-render start their
// kits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lectrapage {

// Rows top to bottom, 4 bytes a pixel: blue, green, red and an unused byte.
struct PageBitmap {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;

    // Red, green and blue of the pixel at (x, y), packed as 0xRRGGBB; 0 out
    // of range.
    uint32_t RGB(int32_t x, int32_t y) const;
};

// Writes the bitmap as an 8-bit RGB PNG file; false with a message in
// `error` when the bitmap holds no pixels or the file cannot be written.
bool WritePng(const PageBitmap& bitmap, const std::string& path, std::string* error);

// Writes the bitmap as a binary PPM file (P6, maximum value 255): the
// uncompressed form that other page drawers write too, so that the drawing
// can be timed without a compressor. The same failures as WritePng.
bool WritePpm(const PageBitmap& bitmap, const std::string& path, std::string* error);

// Reads a PNG file into a bitmap (transparent pixels over white); false
// with a message when the file cannot be read or holds more than
// `maxPixels` pixels.
bool ReadPng(const std::string& path, PageBitmap* bitmap, std::string* error, int64_t maxPixels);

// The folder a kit starts in (fonts and text resources under its
// "Resource/"): LECTRA_PDF_RESOURCES when set, else the build's resource
// bundle when it exists, else empty (the working directory).
std::wstring ResourceFolder();

}  // namespace lectrapage
