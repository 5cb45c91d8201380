// The logical structure of an opened DRUX document, read from its
// structure root part (with its story parts) and its style table part, and
// listed for a developer: stories, sections, paragraphs with their
// fragments' components and character counts, and each paragraph's HTML.
#pragma once

#include <string>

class CXPLDocument;

namespace druxstructure {

// Reads the document's structure and appends the listing (UTF-8 text) to
// out; with html each paragraph's HTML follows its line. 0, or the code of
// the part that could not be read (1 when the document names no
// structure).
int ListStructure(CXPLDocument& document, bool html, std::string& out);
// Appends the CSS of the style table the structure names (UTF-8 text). 0,
// or the code of the part that could not be read (1 when the document names
// no structure).
int ListStyleCSS(CXPLDocument& document, std::string& out);

}  // namespace druxstructure
