// What lectra-structure shows of a DRUX book's stored structure, as the
// document makes it on request: its stories, outline entries and
// character counts, and the first paragraphs laid out by the structure's
// flow layout and drawn on a white page.
#pragma once

#include "PageBitmap.h"

#include <cstdint>
#include <string>

class CXPLDocument;

namespace lectrastructure {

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

}  // namespace lectrastructure
