// The fixed tables of the one-byte PDF fonts: the 14 standard fonts with
// their built-in encodings and metrics, the font-name aliases that lead to
// them or to system fonts, and the substitute metrics of fonts without
// widths.
#pragma once

#include <cstdint>
#include <string_view>

#include "pdf/text/PDFFontTables.h"

struct PDFStandardFont {
    const char* name;
    PDFEncoding builtinEncoding;
    int32_t ascent;   // glyph units
    int32_t descent;
    int32_t bbox[4];
};

// The row of a standard font by its exact name; null for other names.
const PDFStandardFont* FindPDFStandardFont(std::string_view name);
// The replacement of an alias name; empty when the name is no alias.
std::string_view FindPDFFontAlias(std::string_view name);
// The standard font whose metrics stand in for a simple font without
// widths, chosen by the descriptor flags (fixed pitch, serif, italic,
// force bold).
const char* PDFSubstituteFontName(int32_t flags);
