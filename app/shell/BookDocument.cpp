// The process-wide book document over the SDK's document facade.
#include "shell/BookDocument.h"

#include "shell/BookType.h"
#include "ui/Draw.h"

namespace app::shell {

BookDocument& BookDocument::Instance() {
    // Never destroyed: the facade must not be torn down after the SDK has
    // gone at the process's end.
    static BookDocument* instance = new BookDocument();
    return *instance;
}

BookDocument::BookDocument() : m_doc(sdk::OrvelKitDoc::create()) {}

sdk::OrvelKitDoc& BookDocument::Doc() {
    if (!m_doc) m_doc.emplace(sdk::OrvelKitDoc::create());
    return *m_doc;
}

int32_t BookDocument::Open(const std::string& path, const plat::Secret& password) {
    const int32_t type = BookTypeFromExtension(path);
    if (password.empty()) return Doc().openWithType(path, type);
    return Doc().openWithKeyWithType(path, &password, type);
}

void BookDocument::Close() {
    if (m_doc) m_doc->close();
}

std::optional<sdk::OrvelKitDocInfo> BookDocument::GetDocInfo() {
    if (!m_doc) return std::nullopt;
    return m_doc->getDocInfo();
}

std::string BookDocument::Title() {
    auto info = GetDocInfo();
    return info ? info->title() : std::string();
}

std::string BookDocument::Author() {
    auto info = GetDocInfo();
    return info ? info->author() : std::string();
}

std::string BookDocument::Publisher() {
    auto info = GetDocInfo();
    return info ? info->publisher() : std::string();
}

uint64_t BookDocument::Number() {
    auto info = GetDocInfo();
    return info ? info->number() : 0;
}

std::shared_ptr<const plat::Image> BookDocument::GetCover(bool render, float width, float height) {
    if (!m_doc) return nullptr;
    return m_doc->getCoverWithSize(render, plat::Size{width, height});
}

void BookDocument::Release() {
    if (!m_doc) return;
    m_doc->close();
    sdk::OrvelKitDoc::destroy(&*m_doc);
    m_doc.reset();
}

}  // namespace app::shell
