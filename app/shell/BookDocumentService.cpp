// Book facts for the library.
#include "shell/BookDocumentService.h"

#include <algorithm>
#include <limits>

#include "shared/FileKinds.h"
#include "shell/BookDocument.h"
#include "shell/CoverImages.h"
#include "ui/Draw.h"

namespace app::shell {

BookDocumentService::BookDocumentService() : m_document(BookDocument::Instance()) {}

BookDocumentService::BookDocumentService(BookDocument& document) : m_document(document) {}

bool BookDocumentService::Open(const std::string& path, const plat::Secret& password) {
    m_path = path;
    return m_document.Open(path, password) == 0;
}

bool BookDocumentService::Open(const std::string& fullPath, const std::string& text) {
    return Open(fullPath, plat::Secret(text));
}

std::string BookDocumentService::Title() {
    std::string title = m_document.Title();
    if (!title.empty()) return title;
    return FileKinds::NameWithoutExtension(m_path);
}

std::string BookDocumentService::Author() { return m_document.Author(); }

std::string BookDocumentService::Publisher() { return m_document.Publisher(); }

uint64_t BookDocumentService::Number() { return m_document.Number(); }

int32_t BookDocumentService::ReadInfoNumber() {
    return static_cast<int32_t>(
        std::min<uint64_t>(Number(), static_cast<uint64_t>(std::numeric_limits<int32_t>::max())));
}

std::string BookDocumentService::SaveCover() {
    if (m_path.empty()) return std::string();
    auto cover = m_document.GetCover(false, m_coverWidth, m_coverHeight);
    if (!cover) cover = m_document.GetCover(true, m_coverWidth, m_coverHeight);
    if (!cover) return std::string();
    const std::string path = CoverPathFor(m_path);
    // A failed write is reported: the catalogue must not name a cover that
    // is not there.
    if (!WriteCoverPng(*cover, path)) return std::string();
    return path;
}

std::shared_ptr<plat::Image> BookDocumentService::ReadCover() {
    const std::string path = SaveCover();
    if (path.empty()) return nullptr;
    // The picture knows its file: the library stores it by that file's
    // location, without writing it again.
    return StoredCoverImage(plat::Image::fromFile(path), path);
}

void BookDocumentService::Close() {
    m_path.clear();
    m_document.Close();
}

}  // namespace app::shell
