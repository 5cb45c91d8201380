// The DRUX engine's cover, document information and video files: what the
// document facade shows of a book before it is read, and the copy of a
// tapped video that the movie player opens.
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "engines/base/CMKDocDictKeys.h"
#include "engines/drux/CMKDRUXEngine.h"
#include "core/Files.h"
#include "core/Text.h"
#include "drux/core/XEKBaseUnit.h"
#include "drux/core/XEKDRUXFile.h"
#include "drux/core/XEKDocInfo.h"
#include "drux/core/XEKIdentifiers.h"
#include "drux/core/XEKRecords.h"
#include "drux/core/XPLFileData.h"
#include "drux/pages/XEKGraphicRef.h"
#include "drux/pages/XEKGraphicUnit.h"
#include "drux/pages/XEKMedia.h"
#include "drux/pages/XPLPage.h"
#include "ui/Draw.h"

namespace {

// The extension a video file takes when its type name is not one.
constexpr char kDRUXEngineVideoExtension[] = "mp4";
constexpr size_t kDRUXEngineMaxExtension = 8;

plat::Str DRUXEngineInfoText(const wchar_t* text) {
    return CMKDocEngineBuilder::WCharArrayToNSString(text).value_or(plat::Str());
}

// The field a custom information item of this name (already lower-cased)
// sets: 0 the title, 1 the author, 2 the publisher, -1 none.
int DRUXEngineInfoField(std::u16string_view name) {
    static constexpr std::u16string_view kNames[] = {u"书名", u"title", u"作者", u"author", u"出版社", u"publisher"};
    for (size_t i = 0; i < std::size(kNames); ++i)
        if (name == kNames[i]) return static_cast<int>(i / 2);
    return -1;
}

}  // namespace

std::shared_ptr<const plat::Image> CMKDRUXEngine::getCover() {
    IXEKDocInfo* info = file_ ? file_->GetDocInfo(0) : nullptr;
    if (!info) return nullptr;
    __XEK_DATABUFFER record{};
    std::shared_ptr<const plat::Image> image;
    // The decoding refuses bytes it cannot read and a cover whose header
    // declares more pixels than images in books are decoded to.
    if (info->GetCover(&record) == 0 && record.Data && record.Length > 0 &&
        static_cast<uint64_t>(record.Length) <= SIZE_MAX)
        image = plat::Image::fromData(
            std::string_view(reinterpret_cast<const char*>(record.Data), static_cast<size_t>(record.Length)));
    info->FreeCover(&record);
    return image;
}

void CMKDRUXEngine::getDocInfo(const std::shared_ptr<plat::Dict>& info) {
    IXEKDocInfo* docInfo = info && file_ ? file_->GetDocInfo(0) : nullptr;
    if (!docInfo) return;
    plat::Str fields[3];  // title, author, publisher
    const int32_t count = docInfo->GetCustomInfoCount();
    for (int32_t i = 0; i < count; ++i) {
        __XEK_DOCCUSTOMINFO item{};
        if (docInfo->GetCustomInfo(i, &item) != 0 || !item.ItemName) continue;
        const int field = DRUXEngineInfoField(plat::str::lower(DRUXEngineInfoText(item.ItemName)));
        // A later item of the same field replaces an earlier one; an item
        // without a value leaves the field as it was.
        if (field >= 0 && item.ItemValue) fields[field] = DRUXEngineInfoText(item.ItemValue);
    }
    // The title and the author fall back to the information's own fields;
    // the publisher has none.
    if (fields[0].empty()) fields[0] = DRUXEngineInfoText(docInfo->GetTitle());
    if (fields[1].empty()) fields[1] = DRUXEngineInfoText(docInfo->GetAuthor());
    info->set(kCMKInfoTitle, fields[0]);
    info->set(kCMKInfoAuthor, fields[1]);
    info->set(kCMKInfoPublisher, fields[2]);
    info->set(kCMKInfoNumber, static_cast<int64_t>(nTotalPageNumber()));
}

std::string CMKDRUXEngine::videoFileExtension(const wchar_t* typeName) {
    std::string extension;
    for (const wchar_t* c = typeName; c && *c; ++c) {
        const bool plain = (*c >= L'a' && *c <= L'z') || (*c >= L'A' && *c <= L'Z') || (*c >= L'0' && *c <= L'9');
        if (!plain || extension.size() == kDRUXEngineMaxExtension) return kDRUXEngineVideoExtension;
        extension += static_cast<char>(*c);
    }
    return extension.empty() ? kDRUXEngineVideoExtension : extension;
}

std::optional<std::string> CMKDRUXEngine::writeVideoFile(const std::string& caches, int64_t unitID,
                                                         const wchar_t* typeName, std::string_view bytes) {
    if (caches.empty() || !plat::fs::createDirectories(caches)) return std::nullopt;
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, unitID);
    std::string name(digits, written.ptr);
    name += '.';
    name += videoFileExtension(typeName);
    const std::string path = plat::fs::join(caches, name);
    // The name is made of checked parts only; the file must still land in
    // the caches folder itself.
    if (!plat::fs::isInside(caches, path)) return std::nullopt;
    // Written beside and renamed over: a failed write leaves no file and
    // an earlier copy of the unit whole.
    if (!plat::fs::writeAtomic(path, bytes)) return std::nullopt;
    return path;
}

std::optional<plat::Str> CMKDRUXEngine::createVideoDataFileByPos(const PageData& pageData, plat::Point point) {
    if (!pageData) return std::nullopt;
    const int64_t n = pageData->nPageNumber();
    PageHold hold(this, n);
    if (!hold.page()) return std::nullopt;
    const plat::Point q = deviceToLogicalPointWithViewRectAndPageNumber(point, pageData->rcPage(), n);
    IXEKGraphicRef* ref = hold.page()->HitTestGraphicRef(q.x, q.y, false);
    IXEKGraphicUnit* unit = ref ? ref->GetGraphicUnit() : nullptr;
    auto* video = unit ? static_cast<IXEKVideo*>(unit->QueryInterface(kXEKIIDVideo)) : nullptr;
    if (!video) return std::nullopt;
    XPLFileData data;
    std::optional<plat::Str> path;
    if (video->GetFileData(&data) == 0 && !data.IsEmpty() && static_cast<uint64_t>(data.Length) <= SIZE_MAX) {
        auto* base = static_cast<IXEKBaseUnit*>(unit->QueryInterface(kXEKIIDBaseUnit));
        if (base) {
            // The type name is the media part's extension; one that does not
            // fit the record counts as none.
            wchar_t typeName[__XEK_DATABUFFER::kTypeNameSize] = {};
            if (video->GetMediaFileExtension(typeName, __XEK_DATABUFFER::kTypeNameSize) != 0) typeName[0] = 0;
            const std::string_view bytes(reinterpret_cast<const char*>(data.Data), static_cast<size_t>(data.Length));
            if (auto file = writeVideoFile(plat::Sandbox::current().caches(), base->GetID(), typeName, bytes))
                path = plat::str::fromUtf8(*file);
        }
    }
    video->ReleaseFileData(&data);
    return path;
}
