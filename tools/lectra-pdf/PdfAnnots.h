// Listing the annotations of a PDF file's pages through the kit, and saving
// them back: what `lectra-pdf annots` does.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

class CDLDoc;

namespace lectrapdf {

// The PDF kit started for a command and stopped after it.
struct AnnotsKit {
    AnnotsKit();
    ~AnnotsKit();
    AnnotsKit(const AnnotsKit&) = delete;
    AnnotsKit& operator=(const AnnotsKit&) = delete;
    bool started;
};

// The document of the file opened by path (the password for an encrypted
// one), or null with a message for the user in *error.
std::unique_ptr<CDLDoc> OpenAnnotatedBook(const AnnotsKit& kit, const std::string& path, const std::string& password,
                                          std::string* error);

// Writes one line per annotation of the page (0: every page): the page, the
// annotation's index, its subtype name and common fields, and whether it
// has an appearance. With resave, every annotation listed is marked changed
// and the book is saved through the kit's writer. False with a message for
// the user in *error when the file does not open, the page does not exist
// or the save fails.
bool ListAnnotations(const std::string& path, const std::string& password, int32_t page, bool resave,
                     std::ostream& out, std::string* error);

}  // namespace lectrapdf
