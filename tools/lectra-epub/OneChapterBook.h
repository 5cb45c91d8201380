// Small EPUB books written in memory for the tests and the fuzz targets: one
// chapter whose body and style sheet the caller gives, packed as stored
// entries with their local file headers (all that the kit reads).
#pragma once

#include <string>

namespace lectraepub {

// The bytes of a book whose one chapter ("OEBPS/c.xhtml") holds `body`
// inside its body element and links the style sheet "OEBPS/s.css" holding
// `css`. Neither is checked: hostile text goes in as it is.
std::string OneChapterBook(const std::string& css, const std::string& body);

}  // namespace lectraepub
