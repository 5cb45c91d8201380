// The reading kit's book type of a file, by its extension alone.
#pragma once

#include <cstdint>
#include <string_view>

namespace app::shell {

// The reading kit's book type codes.
enum BookType : int32_t { kBookTypeDrux = 0, kBookTypePdf = 1, kBookTypeText = 2, kBookTypeEpub = 3 };

// The type of the book at `path` by the text after the last '.' of its file
// name, compared as it is (letter case included) with the transfer screen's
// book extensions "drux", "txt", "epub" and "pdf", in that order; any other
// extension, or none, gives the DRUX type 0.
int32_t BookTypeFromExtension(std::string_view path);

}  // namespace app::shell
