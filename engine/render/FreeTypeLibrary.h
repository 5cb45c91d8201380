// The FreeType libraries of the font engines: made with an allocator whose
// blocks start zeroed. FreeType 2.12 leaves fields of some blocks it
// allocates unset; when the block of a charmap cache held other bytes
// before (as it soon does in a reader that has run for a while), the cache
// manager drops its glyphs at every lookup, and each glyph is loaded and
// rendered anew.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

// A library with FreeType's default modules and properties (what
// FT_Init_FreeType gives), in *library; FreeType's error code.
FT_Error NewFreeTypeLibrary(FT_Library* library);
// Releases a library made by NewFreeTypeLibrary (not FT_Done_FreeType,
// which would free the allocator too).
void DoneFreeTypeLibrary(FT_Library library);
