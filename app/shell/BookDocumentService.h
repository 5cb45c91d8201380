// The shared logic's document service: a book's title, author, publisher,
// number and cover, read through the process's book document. The password
// of a protected book is handed to the document for the one open and never
// kept; the cover's file is named from the book's path alone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/Secret.h"
#include "shared/PlatformServices.h"
#include "shell/CoverImages.h"

namespace app::shell {

class BookDocument;

class BookDocumentService : public DocumentService {
public:
    // Over BookDocument::Instance().
    BookDocumentService();
    explicit BookDocumentService(BookDocument& document);

    // Opens the book at `path`, with `password` when it is not empty; true
    // when it opened. The path is remembered until Close.
    bool Open(const std::string& path, const plat::Secret& password);
    // The book's title, else its file name without the extension.
    std::string Title();
    std::string Author();
    std::string Publisher();
    uint64_t Number();
    // Writes the book's cover, or page 1 drawn at the cover size when it
    // stores none, as a PNG at CoverPathFor(path); the file's path, or the
    // empty text when there is no picture or it cannot be encoded or
    // written.
    std::string SaveCover();
    // The size SaveCover asks the cover for, in points: kCoverWidth ×
    // kCoverHeight, the catalogue's, unless set.
    void SetCoverSize(float width, float height) {
        m_coverWidth = width;
        m_coverHeight = height;
    }
    void Close() override;

    // DocumentService: the second text is the password (the library passes
    // none).
    bool Open(const std::string& fullPath, const std::string& text) override;
    std::string ReadInfoText1() override { return Title(); }
    std::string ReadInfoText2() override { return Author(); }
    std::string ReadInfoText3() override { return Publisher(); }
    // The number, clamped to the interface's range.
    int32_t ReadInfoNumber() override;
    // The picture of SaveCover's file, carrying that file (so that the
    // FileService's SaveImage answers it without a second write); none when
    // it wrote none.
    std::shared_ptr<plat::Image> ReadCover() override;

private:
    BookDocument& m_document;
    std::string m_path;
    float m_coverWidth = kCoverWidth;
    float m_coverHeight = kCoverHeight;
};

}  // namespace app::shell
