// Reads a font's name table as the SDK's start-up does when it registers
// the system's fonts under their display names: the input is the table's
// bytes. Every name found must be answered again, and the display name must
// be one of the names read or the UI font's name.
#include "shared/ZFont.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const plat::Font uiFont{"Fuzz Face", 12};
    auto font = ZFont::fontWithNameTable(uiFont, std::string_view(reinterpret_cast<const char*>(data), size));
    const plat::Str& display = font->displayName();
    const bool known = (font->chnFontName() && display == *font->chnFontName()) ||
                       (font->engFontName() && display == *font->engFontName()) ||
                       (font->familyName() && display == *font->familyName()) || display == font->uiFontName();
    if (!known) std::abort();
    // A font with a Chinese or English full name has it.
    if (font->hasChnFontInfo() != font->chnFontName().has_value()) std::abort();
    if (font->hasEngFontInfo() && !font->engFontName()) std::abort();
    return 0;
}
