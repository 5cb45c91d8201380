// OrvelKitDocInfo: what a library shows of a book before it is read, as
// OrvelKitDoc::getDocInfo hands it back: its title, author and publisher
// (empty when the book names none) and its number (pages of a DRUX or PDF
// book, chapters of an EPUB book, bytes of a plain-text book).
#pragma once

#include <cstdint>

#include "core/Runtime.h"
#include "core/Value.h"

class OrvelKitDocInfo : public plat::Object {
public:
    const plat::Str& title() const { return title_; }
    void setTitle(plat::Str title) { title_ = std::move(title); }
    const plat::Str& author() const { return author_; }
    void setAuthor(plat::Str author) { author_ = std::move(author); }
    const plat::Str& publisher() const { return publisher_; }
    void setPublisher(plat::Str publisher) { publisher_ = std::move(publisher); }
    uint64_t number() const { return number_; }
    void setNumber(uint64_t number) { number_ = number; }

private:
    plat::Str title_;
    plat::Str author_;
    plat::Str publisher_;
    uint64_t number_ = 0;
};
