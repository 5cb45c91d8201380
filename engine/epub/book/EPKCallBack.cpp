/*
 * Receives what the layout engine produces and files it with the book: items and placed drawings
 * go into the page slots of the chapter they belong to, and kept records into the chapter's or the
 * book's list. In the other direction it answers the layout's questions about image sizes and
 * fonts, from tables in the book that it fills on demand. Chapter and page numbers start at 1.
 * Adding an item first grows the chapter's slots up to that page, then appends to the slot, so the
 * append finds its page present.
 */
#include "epub/book/EPKCallBack.h"

#include <memory>
#include <string>
#include <vector>

#include "epub/book/EKKeptRecord.h"
#include "epub/book/EPKBook.h"
#include "epub/book/EPKChapter.h"
#include "epub/css/EKStyle.h"
#include "epub/layout/EKLayoutProcessor.h"
#include "epub/layout/EPKEPubHelper.h"
#include "epub/package/EKStyleRegistry.h"
#include "epub/xhtml/EKSVGGroup.h"
#include "render/DecoderStream.h"

namespace {

// A face counts as embedded when it lists at least one file; a null face or one without files is
// looked up by family name instead.
bool IsEmbedded(const EKFontFace* face)
{
    return face && !face->files.empty();
}

}  // namespace

// Gives null for a number outside 1 to the count. The count is 0 while the book is not open, so
// every number is then refused.
CEPKChapter* CEPKCallBack::ChapterAt(int32_t chapter) const
{
    if (chapter <= 0 || chapter > m_book->GetChapterCount())
        return nullptr;
    return static_cast<CEPKChapter*>(m_book->GetChapter(chapter));
}

EKDecorationStore* CEPKCallBack::GetDecorationStore(int32_t chapter)
{
    CEPKChapter* target = ChapterAt(chapter);
    return target ? target->GetDecorationStore() : nullptr;
}

// Takes ownership of the record. A chapter number without an entry in the per-chapter table, 0 for
// instance, sends the record to the book-wide list rather than dropping it.
void CEPKCallBack::KeepForChapter(const void*, EKKeptObject* record, int32_t chapter)
{
    if (!record)
        return;
    // Owned before the list grows, so that a failed allocation in push_back does not leak the
    // record.
    std::unique_ptr<EKKeptObject> owned(record);
    if (chapter >= 1 && static_cast<size_t>(chapter) <= m_book->m_chapterKept.size())
        m_book->m_chapterKept[static_cast<size_t>(chapter) - 1].objects.push_back(std::move(owned));
    else
        m_book->m_bookKept.objects.push_back(std::move(owned));
}

bool CEPKCallBack::EnsurePages(int32_t pages, int32_t chapter)
{
    CEPKChapter* target = pages > 0 ? ChapterAt(chapter) : nullptr;
    return target && target->EnsurePageSlots(pages);
}

// The item passes to the slot only when this returns true. The slots are made before the item is
// checked, so a null item still leaves the page in place.
bool CEPKCallBack::AddPageItem(int32_t page, int32_t chapter, EKPageItem* item)
{
    if (!EnsurePages(page, chapter) || !item)
        return false;
    return ChapterAt(chapter)->AppendPageItem(page, item);
}

bool CEPKCallBack::AddFittedItem(int32_t page, int32_t chapter, const void* object, const double* target)
{
    if (!EnsurePages(page, chapter) || !object || !target)
        return false;
    const auto* drawing = static_cast<const EKSVGGroup*>(object);
    // The target is given as x, y, width, height, while a box holds two corners: 10, 20, 100, 50
    // becomes 10, 20, 110, 70.
    const __DK_BOX area{target[0], target[1], target[0] + target[2], target[1] + target[3]};
    // Without a view box the drawing's user units are the target's pixels.
    const __DK_BOX view = drawing->view ? drawing->view->viewBox : __DK_BOX{0, 0, target[2], target[3]};
    if (view.x1 - view.x0 < 1 || view.y1 - view.y0 < 1 || target[2] < 1 || target[3] < 1)
        return true;
    double scale = 1;
    double tx = area.x0 - view.x0;
    double ty = area.y0 - view.y0;
    const bool hasAspect = drawing->view != nullptr;
    CEKLayoutProcessor::FitImage(view, hasAspect ? drawing->view->alignX : kEKAlignMid,
                                 hasAspect ? drawing->view->alignY : kEKAlignMid,
                                 hasAspect && drawing->view->slice, hasAspect, area, &scale, &tx, &ty);
    // Without a view, the offsets are set here so that the view's corner lands on the target's
    // corner after scaling: x becomes scale * x + tx.
    if (!hasAspect) {
        tx = area.x0 - scale * view.x0;
        ty = area.y0 - scale * view.y0;
    }
    // The placement is a 2 by 3 matrix: uniform scale on the diagonal, no rotation or skew, the
    // offsets last. The slot stores the drawing's pointer without owning it, so the drawing has to
    // outlive the slot's entries.
    const float placement[6] = {float(scale), 0, 0, float(scale), float(tx), float(ty)};
    return ChapterAt(chapter)->AppendPlacedPageItem(page, object, placement);
}

int32_t CEPKCallBack::RegisterImage(int32_t, const wchar_t* source, int64_t imageId)
{
    if (source && imageId)
        m_book->RegisterImage(source, imageId);
    return 0;
}

IHTMLBlockProcessor* CEPKCallBack::CreateBlockProcessor(void* userData, ContentCallback callback)
{
    CEPKEPubHelper* helper = m_book->GetHelper();
    return helper ? helper->CreateBlockProcessor(userData, callback) : nullptr;
}

void CEPKCallBack::DestroyBlockProcessor(IHTMLBlockProcessor* processor)
{
    if (CEPKEPubHelper* helper = m_book->GetHelper())
        helper->DestroyBlockProcessor(processor);
}

// Measures an image once: the first successful decode stores its size in the book's table and
// later calls answer from there. A failed decode stores nothing, so the next call reads the file
// again. An image without a path gives false and leaves the outputs untouched.
bool CEPKCallBack::GetImageSize(int64_t imageId, int32_t* width, int32_t* height)
{
    // Looking up an unknown id adds an empty entry, which the path test below then turns away.
    CEPKBook::ImageFile& image = m_book->m_images[imageId];
    if (image.path.IsEmpty())
        return false;
    if (image.width >= 1 && image.height >= 1) {
        if (width)
            *width = image.width;
        if (height)
            *height = image.height;
        return true;
    }
    const char* path = image.path.ToMultiByte(1);
    CEPKEPubHelper* helper = m_book->GetHelper();
    bool decoded = false;
    if (path && helper) {
        CFileDecoderStream stream(path);
        int32_t w = 0, h = 0;
        if (stream.IsValid() && helper->GetImageSize(&stream, &w, &h) == 0 && w >= 1 && h >= 1) {
            image.width = w;
            image.height = h;
            decoded = true;
        }
    }
    if (width)
        *width = image.width;
    if (height)
        *height = image.height;
    return decoded;
}

// Resolves a style and charset to a font id, in this order: the font cache, the book's default
// font for the charset, the style's families, then the chosen name alone. Returns 0 with a null
// record when nothing fits.
int64_t CEPKCallBack::GetFont(EKFontReference* reference, const EKStyle* style, int32_t charset, bool useEmbedded)
{
    EKFontReference ignored;
    EKFontReference& ref = reference ? *reference : ignored;
    ref.kind = kFontByHandle;
    ref.record = nullptr;

    EKStyleCharsetKey key;
    key.styleId = style ? style->serial : 0;
    key.charset = charset;
    key.useEmbedded = useEmbedded;
    // A miss inserts an entry with id 0, which counts as not cached. The reference stays valid
    // while other keys are added, because a map does not move its entries, so the result can be
    // written through it at the end.
    CEPKBook::CachedFont& cached = m_book->m_fontCache[key];
    if (cached.id != 0 && cached.record) {
        ref.record = cached.record;
        return cached.id;
    }

    const EKStyleFont* font = style ? style->font : nullptr;
    int64_t fontId = 0;
    EKFontRecord* record = nullptr;
    CUnicodeString chosen;
    // The first default font with this charset and a non-empty name wins and skips the style's
    // families altogether, embedded ones included.
    for (const __EKFONTFORCHARSET& entry : m_book->GetDefaultFonts()) {
        if (entry.charset == charset && entry.fontName && *entry.fontName) {
            chosen = entry.fontName;
            break;
        }
    }

    if (chosen.IsEmpty()) {
        // Candidates from the style's families: embedded ones only when
        // allowed, and registered at once.
        std::vector<CUnicodeString> names;
        if (font) {
            for (size_t i = 0; i < font->families.size(); ++i) {
                const EKFontFace* face = i < font->faces.size() ? font->faces[i] : nullptr;
                if (IsEmbedded(face)) {
                    if (!useEmbedded)
                        continue;
                    int64_t id = 0;
                    m_book->RegisterFont(&id, face, nullptr, style);
                }
                names.push_back(font->families[i]);
            }
        }
        // The pointers are taken only once the list of names is complete, since a growing vector
        // may move its strings. MapGenericFamilies may replace entries of this array, so the
        // chosen name need not be one of the style's families.
        std::vector<const wchar_t*> pointers;
        for (const CUnicodeString& name : names)
            pointers.push_back(name.GetBuffer());
        m_book->MapGenericFamilies(pointers.data(), static_cast<int32_t>(pointers.size()), charset);
        CEPKEPubHelper* helper = m_book->GetHelper();
        const wchar_t* picked =
            helper ? helper->ChooseFontName(pointers.data(), static_cast<int32_t>(pointers.size()), charset) : nullptr;
        if (!picked || !*picked)
            return 0;
        chosen = picked;
        if (font) {
            // The first family that is an allowed embedded face, or whose name equals the chosen
            // one, supplies the record. With a plain A and an embedded B, choosing A stops at A;
            // choosing some other name C passes A and takes B.
            for (size_t i = 0; i < font->families.size() && !record; ++i) {
                const EKFontFace* face = i < font->faces.size() ? font->faces[i] : nullptr;
                const bool embedded = IsEmbedded(face);
                if (embedded && !useEmbedded)
                    continue;
                if ((embedded && useEmbedded) || font->families[i] == chosen)
                    record = m_book->RegisterFont(&fontId, embedded ? face : nullptr,
                                                  embedded ? nullptr : chosen.GetBuffer(), style);
            }
        }
    }
    if (!record)
        record = m_book->RegisterFont(&fontId, nullptr, chosen.GetBuffer(), style);
    // A failure returns before the cache entry is filled, so the next request for this key goes
    // through the whole search again.
    if (!record || fontId == 0)
        return 0;
    cached.id = fontId;
    cached.record = record;
    ref.record = record;
    return fontId;
}
