// Opens arbitrary bytes as an EPUB book through the kit, as the reader
// does, asks the first chapters whether their parsed text may hold a few
// queries (before and after a layout), lays out the first page of chapter 1
// and draws it into a small bitmap, then selects its text between two
// points both ways and around the page, and searches it with and without
// the query's options. The kit is started once; the bytes go into a file
// of a private folder, which is removed at exit.
#include <cstdint>
#include <string>

#include "EpubKitFuzzState.h"
#include "epub/book/EPKBook.h"
#include "epub/book/EPKChapter.h"
#include "epub/render/EPKPage.h"

namespace {

const wchar_t* const kEpubPageFuzzQueries[] = {L"e", L"the", L"a b", L"\u4e2d", L"1.", L" -\u00ad"};

// The search's check of the first chapters' text.
void EpubPageFuzzCheck(CEPKBook* book)
{
    for (int32_t number = 1; book && number <= 3; ++number) {
        IEPKChapter* chapter = book->GetChapter(number);
        for (const wchar_t* text : kEpubPageFuzzQueries) {
            bool may = false;
            if (chapter)
                chapter->MayFindText(text, &may);
        }
    }
}

void EpubPageFuzzText(CEPKBook* book)
{
    IEPKChapter* chapter = book ? book->GetChapter(1) : nullptr;
    IEPKPage* page = chapter ? chapter->GetPageByNumber(1, nullptr) : nullptr;
    if (!page)
        return;
    const double points[][4] = {{5, 5, 120, 60}, {120, 60, 5, 5}, {-10, -10, 500, 500}, {30, 20, 30, 20}};
    for (const auto& p : points) {
        const __DK_BOX* rects = nullptr;
        const wchar_t* text = nullptr;
        uint32_t rectCount = 0, length = 0;
        page->GetTextBetweenPoints(&rects, &rectCount, &text, &length, 0, 1, p[0], p[1], p[2], p[3]);
        page->GetTextBetweenPoints(&rects, &rectCount, &text, &length, 1, 0, p[0], p[1], p[2], p[3]);
    }
    for (const wchar_t* text : kEpubPageFuzzQueries) {
        for (int options = 0; options < 4; ++options) {
            EKSearchQuery query;
            query.text = text;
            query.wholeWords = options & 1;
            query.splitWords = options & 2 ? 1 : 0;
            query.contextLength = options == 3 ? -1 : 20;
            const EKSearchResult* results = nullptr;
            int32_t count = 0;
            page->FindText(&query, &results, &count);
        }
    }
    chapter->ReleasePage(page);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EpubKitFuzzState& state = EpubKitFuzzState::Get();
    if (!state.Ready())
        return 0;
    lectraepub::EpubDocument document;
    if (!state.Open(std::string(reinterpret_cast<const char*>(data), size), document))
        return 0;
    EpubPageFuzzCheck(document.Book());
    lectraepub::PageBitmap bitmap;
    document.RenderPage(1, 1, &bitmap);
    EpubPageFuzzCheck(document.Book());
    EpubPageFuzzText(document.Book());
    return 0;
}
