// The records of a page's text extraction: one per text code drawn on the
// page, made into a line of text (XEK_TEXTLINE) in page space.
//
// A text unit is a resource that references place with their own matrices,
// so two units' runs only compare once both stand where the page shows
// them: the record keeps a copy of its run moved into page space (its box,
// its end positions on the reading axis, its spacing and marked gaps), and
// the line's rotation is the text's reading direction turned by the
// placement. A placement that is neither axis-aligned nor a quarter turn
// keeps the run's box on the page (and the nearest quarter turn) without
// its positions: its ranges are then the whole run.
#pragma once

#include "drux/core/kit/XEKTextLine.h"
#include "drux/text/XPLTextCode.h"
#include "foundation/DKTypes.h"

#include <cstdint>
#include <optional>

struct XPL_PAGETEXTLINE {
    // A record of the run placed by the matrix, its text unit reading in
    // `readDirection` (0, 90, 180, 270).
    XPL_PAGETEXTLINE(const XPL_TEXTCODE& run, const __DK_MATRIX& matrix, int32_t readDirection);
    XPL_PAGETEXTLINE(const XPL_PAGETEXTLINE&) = delete;
    XPL_PAGETEXTLINE& operator=(const XPL_PAGETEXTLINE&) = delete;

    XEK_TEXTLINE& Get() { return *Line; }
    const XEK_TEXTLINE& Get() const { return *Line; }
    // The record's text length, joins included.
    uint32_t Length() const { return Line->Text.GetLength(); }

    const XPL_TEXTCODE* Source;  // the run as the unit holds it; not owned
    XPL_TEXTCODE PageRun;        // the run in page space
    std::optional<XEK_TEXTLINE> Line;
};

// The rotation a placement gives text that reads in `readDirection`: the
// direction turned by the matrix (y grows downwards), to the nearest
// quarter turn. True when the placement keeps the text on a page axis
// (axis-aligned or a quarter turn, without collapsing it).
bool XPLPlacedRotation(const __DK_MATRIX& matrix, int32_t readDirection, int32_t* rotation);
