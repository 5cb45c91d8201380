// What lectra-structure shows of a DRUX book's stored structure, as the
// document makes it on request: its stories, outline entries and
// character counts, the first paragraphs laid out by the structure's flow
// layout and drawn on a white page, the reflowed pages, text, search and
// HTML, and the view's background pagination.
#pragma once

#include "PageBitmap.h"
#include "drux/core/kit/XEKFlowTypes.h"
#include "render/DKBitmapBuffer.h"

#include <cstdint>
#include <string>

class CXPLDocument;

namespace lectrastructure {

// A device over the bitmap's pixels (32-bit, rows top down).
__DK_BITMAPBUFFER_DEV BitmapDevice(lectrapage::PageBitmap& bitmap);

// The stories with their paragraph and character counts, then the outline
// entries (kind, depth, title), as text. 0, or 8 for a document without a
// stored structure (the whole part is read).
int ListOutline(CXPLDocument& document, std::string& out);

// The paragraphs from the first on, as many as fill the page, laid out at
// the width, height (pixels) and scale and drawn into a white bitmap of
// that size; the lines that end below the page are left out. 0, 8 without
// a structure or paragraphs, 5 for a size not above 0 or too large, else
// the layout's code.
int DrawFlow(CXPLDocument& document, int32_t width, int32_t height, double scale, lectrapage::PageBitmap& bitmap);

// The reflowed pages of W by H pixels from the beginning to the end, each
// drawn on white into FOLDER/page-NNN.png, with a line per page of its
// start and end positions ("page 1: 0,0 - 3,12") in `out`; with
// `vertical` the style table's writing mode becomes vertical first (5
// without a style table); with `built` the pages are those of the
// structure the document builds from its fixed pages. 0, 8 without a
// stored structure (or one to build), 5 for a bad size, 1 when a file
// cannot be written (the message in `error`), else the layout's code.
int RenderPages(CXPLDocument& document, int32_t width, int32_t height, bool vertical, const std::string& folder,
                std::string& out, std::string* error, bool built = false);
// The text between two positions, as UTF-8 and a line end.
int ExtractText(CXPLDocument& document, const __DK_FLOWPOSITION& start, const __DK_FLOWPOSITION& end,
                std::string& out);
// Every hit of the word in the structure (case ignored), a line each: its
// range and its context of 16 characters a side.
int SearchWord(CXPLDocument& document, const std::wstring& word, std::string& out);
// The HTML of the paragraphs that start on the fixed page, as UTF-8.
int PageHTML(CXPLDocument& document, int32_t page, std::string& out);

// The structure view's background pagination of the stored structure for
// pages of W by H pixels at the scale and resolution: every listener call
// as a line ("OnChunkProgress 0 2"), then "chunks N", "pages N" and a line
// per page of its chunk, number and positions ("chunk 0 page 1: 0,0 -
// 3,12"); with `find` the page of that position ("find 2,5: chunk 0 page
// 1", or "find 2,5: no page" and 1). 0, 8 without a stored structure, 5
// for a bad size, 1 when the pagination cannot start.
int PaginateView(CXPLDocument& document, int32_t width, int32_t height, double scale, int32_t dpi,
                 const __DK_FLOWPOSITION* find, std::string& out);

}  // namespace lectrastructure
