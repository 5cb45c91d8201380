// OrvelKitDoc: a book opened only for what a library shows of it, its cover
// and its information, without a reading scene. The facade asks the engine
// factory for the engine of the book's type and opens the book pre-opened
// (no annotations loaded, no document fonts set, no table of contents), so
// that opening many books for a catalogue stays cheap and never touches
// the reader's marks.
//
// Opening answers kOpened, kOpenFailed (the book cannot be opened, or the
// password is wrong), kOpenNeedsPassword or kOpenError (no engine reads the
// type, or the engine gave another answer). The engine stays with the
// facade whatever the answer, until close, the next open or the facade's
// end; a second open closes the first book.
//
// A rendered cover is page 1 drawn into fresh page data of the asked size,
// never into page data a reading scene shows, so asking for a cover while a
// book is open on the screen does not move that book.
//
// Main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "core/Geometry.h"
#include "core/Runtime.h"
#include "core/Secret.h"
#include "core/Value.h"

class CMKDocEngine;
class OrvelKitDocInfo;
namespace plat {
class Image;
}

class OrvelKitDoc : public plat::Object {
public:
    // Answers of openWithType and openWithKeyWithType.
    enum : int32_t { kOpened = 0, kOpenFailed = 1, kOpenNeedsPassword = 2, kOpenError = 4 };

    // A new, empty facade owned by the caller.
    static std::shared_ptr<OrvelKitDoc> create();
    // Closes the facade's book; null is ignored.
    static void destroy(const std::shared_ptr<OrvelKitDoc>& doc);
    ~OrvelKitDoc() override;

    // Opens the book at the path as a book of the type (0 DRUX, 1 PDF, 2
    // plain text, 3 EPUB), closing any book that is open first.
    int32_t openWithType(const plat::Str& path, int32_t type);
    // The same with the reader's password.
    int32_t openWithKeyWithType(const plat::Str& path, const plat::Secret& key, int32_t type);
    // Closes the book and lets the engine go; nothing without one.
    void close();

    // The cover: with render, page 1 drawn into a page of the size (in
    // points, drawn at the screen's scale; a fixed page fitted whole into
    // it); without it, the cover the book stores. None without an engine,
    // for a size without area, or when the engine has no picture.
    std::shared_ptr<const plat::Image> getCoverWithSize(bool render, plat::Size size);
    // A new record of the book's title, author, publisher and number; none
    // without an engine.
    std::shared_ptr<OrvelKitDocInfo> getDocInfo();

    // The type of the last open.
    int32_t docType() const { return docType_; }
    // The engine of the open book, or null.
    const std::shared_ptr<CMKDocEngine>& docEngine() const { return docEngine_; }

protected:
    OrvelKitDoc();
    // The engine of the type, as the engine factory makes it; null for a
    // type no engine reads. Tests put a fake engine here.
    virtual std::shared_ptr<CMKDocEngine> createEngineWithType(int32_t type);

private:
    int32_t openBook(const plat::Str& path, const plat::Secret* key, int32_t type);

    std::shared_ptr<CMKDocEngine> docEngine_;
    int32_t docType_ = 0;
};
