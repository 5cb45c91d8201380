// Rendering one page of a PDF document into a white 32-bit pixel buffer
// through the kit's render call, and writing such a buffer as a PNG file:
// what `lectra-pdf render` does, shared with the tests, the render fuzz
// target and the benchmark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PageBitmap.h"

class IDPKDoc;

namespace lectrapdf {

// The drawing flags the reading SDK hands to every render: smoothed images
// and anti-aliased paths and glyphs (the bit of value 8, one-bit glyphs, is
// left for the drawings that ask for it).
constexpr int32_t kDefaultFlags = 6;
constexpr double kDefaultDpi = 150;
// A page larger than this many pixels at the resolution asked is refused.
constexpr int64_t kMaxPixels = int64_t{1} << 27;

using PageBitmap = lectrapage::PageBitmap;
using lectrapage::WritePng;
using lectrapage::WritePpm;

enum class RenderStatus {
    kRendered,
    kNoSuchPage,     // outside 1 to the page count, or a page that cannot be loaded
    kEmptyPage,      // a page box with no area
    kTooLarge,       // more than maxPixels at the resolution asked
    kBadResolution,  // not a number above 0 and at most 4800
};

// The size in pixels of the page at dpi dots per inch: the page box (kind 1)
// scaled by the page's user unit, each side rounded to the nearest pixel and
// at least 1.
RenderStatus PagePixelSize(IDPKDoc* document, int32_t pageNumber, double dpi, int32_t* width, int32_t* height,
                           int64_t maxPixels = kMaxPixels);
// Renders the page (counted from 1) of an opened document into a new
// bitmap prefilled white; the page is handed back to the document
// afterwards (unloaded unless the page cache keeps it).
RenderStatus RenderDocumentPage(IDPKDoc* document, int32_t pageNumber, double dpi, int32_t flags,
                                PageBitmap* out, int64_t maxPixels = kMaxPixels);

// Opens the file with the password through the kit (started and stopped
// around the call) and renders the page. A message for the user goes to
// *error on failure.
bool RenderFilePage(const std::string& path, const std::string& password, int32_t pageNumber, double dpi,
                    int32_t flags, PageBitmap* out, std::string* error);


// Reads a PNG file into a bitmap of the same layout (any PNG format,
// composed over white); false with a message on failure.
inline bool ReadPng(const std::string& path, PageBitmap* bitmap, std::string* error)
{
    return lectrapage::ReadPng(path, bitmap, error, kMaxPixels);
}

// A message for the status.
const char* StatusText(RenderStatus status);

}  // namespace lectrapdf
