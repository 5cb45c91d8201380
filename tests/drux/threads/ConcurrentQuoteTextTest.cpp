// The quoted text of a quote annotation asked for by several readers at
// once, as the structure's link queries do under its read lock: the text is
// made once under the annotation's own mutex, and every reader gets it.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "../text/StructuredBookSupport.h"
#include "drux/text/flow/XPLQuoteAnnot.h"

namespace {

TEST(ConcurrentQuoteText, ReadersAtOnceGetOneText)
{
    const std::string quote = "<QuoteAnnot><Annot><ReferenceObj RefIDList=\"[4]\"/></Annot>"
                              "<Quote PageID=\"1002\" RefIDList=\"[21]\"/><Quote PageID=\"1001\" RefIDList=\"[2 3]\"/>"
                              "</QuoteAnnot>";
    structuredbook::StructuredBook book(structuredbook::Book(structuredbook::Structure(
        "<Paragraph><Fragment PageID=\"1001\">" + quote + "</Fragment></Paragraph>")));
    ASSERT_EQ(0, book.ReadCode);
    CXPLParagraph* paragraph = book.Paragraph(0);
    ASSERT_NE(nullptr, paragraph);
    auto* annotation = static_cast<CXPLQuoteAnnot*>(paragraph->GetFragment(0)->Components[0]);
    // The pages are loaded and held before the readers start, as the
    // structure holds them while it lays a page out.
    CXPLPageHolder keep(book.Opened.Doc);
    for (int64_t page : {1001, 1002}) {
        CXPLPage* loaded = keep.GetPageByID(page);
        ASSERT_NE(nullptr, loaded);
        loaded->GetContent();
    }
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        book.Root.SetBuildFlag(round % 2 == 0);
        ASSERT_NE(nullptr, book.Build(0, keep));
        std::atomic<int> ready{0};
        std::vector<std::wstring> texts(4);
        std::vector<const wchar_t*> pointers(4, nullptr);
        std::vector<std::thread> readers;
        for (size_t i = 0; i < texts.size(); ++i) {
            readers.emplace_back([&, i] {
                ++ready;
                while (ready.load() < static_cast<int>(texts.size())) {
                }
                pointers[i] = annotation->GetQuoteText(book.Opened.Doc);
                texts[i] = pointers[i] != nullptr ? pointers[i] : L"(none)";
            });
        }
        for (std::thread& reader : readers)
            reader.join();
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(pointers[0], pointers[i]);
            EXPECT_EQ(texts[0], texts[i]);
        }
        EXPECT_NE(std::wstring::npos, texts[0].find(L"Epsilon"));
        paragraph->FreeDispPieces();
    }
}

}  // namespace
