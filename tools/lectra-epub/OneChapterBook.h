// Small EPUB books written in memory for the tests and the fuzz targets: one
// chapter whose body and style sheet the caller gives, packed as stored
// entries with their local file headers (all that the kit reads).
#pragma once

#include <string>
#include <vector>

namespace lectraepub {

// A file of the book beside its chapter, listed in the package's manifest.
struct BookFile {
    std::string name;       // under "OEBPS/", as the chapter refers to it
    std::string mediaType;  // "image/png", say
    std::string bytes;
};

// The bytes of a book whose one chapter ("OEBPS/c.xhtml") holds `body`
// inside its body element and links the style sheet "OEBPS/s.css" holding
// `css`, with the other files given. Neither is checked: hostile text goes
// in as it is.
std::string OneChapterBook(const std::string& css, const std::string& body,
                           const std::vector<BookFile>& files = {});

}  // namespace lectraepub
