// The reading kit's book type of a file, by its extension alone.
#pragma once

#include <cstdint>
#include <string_view>

namespace app::shell {

// The reading kit's book type codes.
enum BookType : int32_t { kBookTypeDrux = 0, kBookTypePdf = 1, kBookTypeText = 2, kBookTypeEpub = 3 };

// The type of the book at `path` by the text after the last '.' of its file
// name, compared without regard to letter case with the transfer screen's
// book extensions "drux", "txt", "epub" and "pdf", in that order (so
// "a.PDF" is a PDF book); any other extension, or none, gives the DRUX
// type 0.
int32_t BookTypeFromExtension(std::string_view path);
// Whether the file name's extension, in any letter case, is one of those
// four: the files the application takes for books.
bool IsBookFileName(std::string_view name);

}  // namespace app::shell
