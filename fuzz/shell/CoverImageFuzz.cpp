// Feeds arbitrary bytes to the shell's cover handling as a picture file: the
// file is scaled to the catalogue's thumbnail width in place, and what
// decodes is written as a cover PNG. A refused file keeps its bytes; a
// scaled one reads back 200 points wide; a written cover reads back with
// the picture's size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/Files.h"
#include "shell/CoverImages.h"
#include "ui/Draw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static plat::fs::TempFolder folder("lectra-fuzz-cover-");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string picture = folder.path() + "/picture";
    if (!plat::fs::writeAtomic(picture, bytes)) abort();
    if (app::shell::ScaleImageToWidth(picture, 200)) {
        auto scaled = plat::Image::fromFile(picture);
        if (!scaled || scaled->pixelWidth() != 200 || scaled->pixelHeight() < 1) abort();
    } else if (plat::fs::readFile(picture).value_or(std::string()) != bytes) {
        abort();
    }
    auto image = plat::Image::fromData(bytes);
    if (!image) return 0;
    const std::string cover = folder.path() + "/Covers/cover.png";
    if (app::shell::WriteCoverPng(*image, cover)) {
        auto back = plat::Image::fromFile(cover);
        if (!back || back->pixelWidth() != image->pixelWidth() || back->pixelHeight() != image->pixelHeight()) abort();
    }
    return 0;
}
