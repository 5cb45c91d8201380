// Reading the vertical glyph forms of a font from its GSUB table: the
// single substitutions of the "vert" feature, with every offset and count
// checked against the table's length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

// Adds (glyph, vertical form) pairs to `out` (the first pair for a glyph
// stands). Only version 1.0 tables, lookups of type 1 and subtables of
// format 2 contribute. True when at least one single-substitution subtable
// was read; false for a damaged or unsupported table or one without any.
bool ReadGsubVerticalForms(const uint8_t* table, size_t size, std::map<uint32_t, uint32_t>& out);
