// A save on one thread while another thread renders the same document: the
// save holds the render lock throughout, so the two take turns.
#include "DocumentTestSupport.h"
#include "PdfPageRender.h"
#include "TestTempDirectory.h"

#include "pdf/annotations/DLAnnotList.h"
#include "pdf/content/SLKitServices.h"
#include "pdf/document/PdfKit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

// The worker renders page 1 in a loop while this thread changes the annotation and saves, eight
// times over. The book is then opened afresh to see that the last change reached the disk.
TEST(DocumentSaveThreads, AWorkerRendersWhileTheMainThreadSaves)
{
    ASSERT_EQ(PdfKitInitialize(nullptr, nullptr, nullptr), kPdfKitOK);
    const fs::path folder = fs::path(testsupport::MakePrivateTestFolder(L"savethreads"));
    ASSERT_FALSE(folder.empty());
    const fs::path book = folder / "book.pdf";
    {
        pdfgen::Builder file;
        file.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        file.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        file.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << >> /Contents 4 0 R "
                       "/Annots [5 0 R] >>");
        file.Stream(4, "<< >>", "0 0 1 rg 10 10 50 50 re f\n");
        file.Object(5, "<< /Type /Annot /Subtype /Square /Rect [10 10 60 60] >>");
        file.Trailer("/Root 1 0 R");
        file.XRefTable();
        file.StartXRef();
        std::ofstream(book, std::ios::binary) << file.Bytes();
    }
    {
        CDLDoc doc;
        ASSERT_EQ(doc.Open(book.wstring().c_str(), nullptr, 0), 1);
        // This pointer is taken once and used for all eight rounds, so it relies on a save leaving
        // the document's annotation objects in place.
        CDLAnnotation* square = doc.GetCatalog()->GetPage(0)->GetAnnotListObject()->GetAnnotation(0);
        std::atomic<bool> stop{false};
        std::atomic<int32_t> rendered{0};
        std::thread worker([&] {
            while (!stop.load()) {
                lectrapdf::PageBitmap page;
                if (lectrapdf::RenderDocumentPage(&doc, 1, 36, lectrapdf::kDefaultFlags, &page) ==
                    lectrapdf::RenderStatus::kRendered)
                    rendered.fetch_add(1);
            }
        });
        int32_t saved = 0;
        for (int32_t i = 0; i < 8; ++i) {
            {
                // The edit is made under the render lock, so the worker cannot draw the annotation
                // half changed. The block ends before Save, which takes the lock for itself.
                CSLRenderLock render;
                square->SetFlags(i + 1);
                square->MarkModified();
            }
            // Save answers 1 on success, so a sum of 8 means that no round failed.
            saved += doc.Save(1);
        }
        // The saves can finish before the worker has drawn much, so this waits until three renders
        // have succeeded, whether during the saves or after them.
        while (rendered.load() < 3)
            std::this_thread::yield();
        // The flag has to be set before join, or the worker would not leave its loop. The join has
        // to come before the block ends, because the worker uses doc and the locals captured by
        // reference.
        stop.store(true);
        worker.join();
        EXPECT_EQ(saved, 8);
    }
    CDLDoc again;
    ASSERT_EQ(again.Open(book.wstring().c_str(), nullptr, 0), 1);
    // The last round has i at 7 and so sets the flags to 8; a smaller value would mean that a
    // later save was lost.
    EXPECT_EQ(again.GetCatalog()->GetPage(0)->GetAnnotListObject()->GetAt(0)->GetFlags(), 8);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    PdfKitTerminate();
}
