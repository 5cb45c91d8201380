// The process's one document for reading a book's facts without showing it:
// the reading kit's view-less document facade, reached through the SDK
// proxies. Each Open replaces the book open before, so callers use it one
// open-close sequence at a time, on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/Secret.h"
#include "shell/sdk/OrvelKitProxies.h"

namespace plat {
class Image;
}

namespace app::shell {

class BookDocument {
public:
    // The instance, made on first request and kept for the process.
    static BookDocument& Instance();

    BookDocument();
    BookDocument(const BookDocument&) = delete;
    BookDocument& operator=(const BookDocument&) = delete;

    // Opens the book at `path` as the type its extension gives, with the
    // password when it is not empty; the facade's result code (0 opened).
    int32_t Open(const std::string& path, const plat::Secret& password);
    void Close();
    // The open book's information; empty texts and 0 without any.
    std::string Title();
    std::string Author();
    std::string Publisher();
    uint64_t Number();
    // The book's stored cover, or with `render` page 1 drawn at the size
    // (points); none when there is no such picture.
    std::shared_ptr<const plat::Image> GetCover(bool render, float width, float height);
    std::optional<sdk::OrvelKitDocInfo> GetDocInfo();
    // Closes the book and destroys the facade; the next Open makes a new one.
    void Release();

private:
    sdk::OrvelKitDoc& Doc();
    std::optional<sdk::OrvelKitDoc> m_doc;
};

}  // namespace app::shell
