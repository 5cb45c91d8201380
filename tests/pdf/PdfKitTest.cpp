// The PDF kit's entry points: balanced starts and stops, the folders the
// first start keeps, documents created only inside a started kit, and
// release of a null document.
#include "pdf/document/DPKDoc.h"
#include "pdf/document/PdfKit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The start count is shared by the whole process, so each test has to leave it at 0 for the next.
TEST(PdfKit, DocumentsOnlyInsideAStartedKit)
{
    ASSERT_EQ(PdfKitGetStartCount(), 0);
    // A marker that is not null and is never dereferenced: it shows that a refused creation leaves
    // the caller's pointer as it was.
    IDPKDoc* document = reinterpret_cast<IDPKDoc*>(0x1);
    EXPECT_EQ(PdfKitCreateDocument(&document), kPdfKitNotInitialized);
    EXPECT_EQ(document, reinterpret_cast<IDPKDoc*>(0x1));
    // Releasing takes the pointer's address; a null pointer and a null address are both accepted,
    // even before the first start.
    IDPKDoc* none = nullptr;
    EXPECT_EQ(PdfKitReleaseDocument(&none), kPdfKitOK);
    EXPECT_EQ(PdfKitReleaseDocument(nullptr), kPdfKitOK);

    ASSERT_EQ(PdfKitInitialize(L"/tmp/lectra-kit", nullptr, nullptr), kPdfKitOK);
    EXPECT_EQ(PdfKitCreateDocument(nullptr), kPdfKitBadArgument);
    IDPKDoc* made = nullptr;
    ASSERT_EQ(PdfKitCreateDocument(&made), kPdfKitOK);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->QueryInterface(kDPKInterfaceDoc), made);
    EXPECT_EQ(made->GetPageCount(), 0);
    EXPECT_EQ(PdfKitReleaseDocument(&made), kPdfKitOK);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(PdfKitTerminate(), kPdfKitOK);
    EXPECT_EQ(PdfKitCreateDocument(&made), kPdfKitNotInitialized);
    // Stops beyond the starts change nothing.
    EXPECT_EQ(PdfKitTerminate(), kPdfKitOK);
    // The count stops at 0 instead of turning negative, so a later start counts from 0 again.
    EXPECT_EQ(PdfKitGetStartCount(), 0);
}

TEST(PdfKit, OnlyTheFirstStartReadsItsFoldersAndOnlyTheLastStopFrees)
{
    ASSERT_EQ(PdfKitInitialize(L"/tmp/lectra-kit", L"/tmp/fonts", nullptr), kPdfKitOK);
    // The folder comes back with a slash added at its end.
    EXPECT_EQ(PdfKitGetWorkingFolder(), L"/tmp/lectra-kit/");
    EXPECT_EQ(PdfKitGetFontFolder(), L"/tmp/fonts/");
    // No resource folder was given, so the font folder stands in for it.
    EXPECT_EQ(PdfKitGetResourceFolder(), L"/tmp/fonts/");
    ASSERT_NE(PdfKitGetFontManager(), nullptr);
    // A nested start succeeds and is counted, but its three folders are ignored.
    ASSERT_EQ(PdfKitInitialize(L"/elsewhere", L"/other/", L"/res"), kPdfKitOK);
    EXPECT_EQ(PdfKitGetWorkingFolder(), L"/tmp/lectra-kit/");
    EXPECT_EQ(PdfKitGetFontFolder(), L"/tmp/fonts/");
    EXPECT_EQ(PdfKitGetStartCount(), 2);

    // This takes the count from 2 to 1, so the font manager must survive; the next stop reaches 0,
    // frees it and empties the working folder.
    EXPECT_EQ(PdfKitTerminate(), kPdfKitOK);
    EXPECT_NE(PdfKitGetFontManager(), nullptr);
    EXPECT_EQ(PdfKitTerminate(), kPdfKitOK);
    EXPECT_EQ(PdfKitGetFontManager(), nullptr);
    EXPECT_EQ(PdfKitGetWorkingFolder(), L"");

    // The font folder gains a closing slash, while a resource folder given by the caller is kept
    // as written: "/f" becomes "/f/" but "/r" stays "/r". An empty font folder stays empty and
    // does not become "/".
    const struct {
        const wchar_t* fonts;
        const wchar_t* resources;
        std::wstring fontFolder;
        std::wstring resourceFolder;
    } cases[] = {
        {L"/f/", nullptr, L"/f/", L"/f/"},
        {L"", nullptr, L"", L""},
        {nullptr, L"/r", L"", L"/r"},
        {L"/f", L"/r", L"/f/", L"/r"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(PdfKitInitialize(L"/w/", c.fonts, c.resources), kPdfKitOK);
        EXPECT_EQ(PdfKitGetWorkingFolder(), L"/w/");
        EXPECT_EQ(PdfKitGetFontFolder(), c.fontFolder);
        EXPECT_EQ(PdfKitGetResourceFolder(), c.resourceFolder);
        EXPECT_EQ(PdfKitRegisterFont(L"Body", L"/w/body.ttf"), kPdfKitOK);
        // Needed in each round: only a start from count 0 reads its folders, so without this stop
        // the next case would still see the previous ones.
        EXPECT_EQ(PdfKitTerminate(), kPdfKitOK);
    }
    // Without a working folder the process's current one is taken.
    ASSERT_EQ(PdfKitInitialize(nullptr, nullptr, nullptr), kPdfKitOK);
    const std::wstring working = PdfKitGetWorkingFolder();
    EXPECT_FALSE(working.empty());
    EXPECT_EQ(working.back(), L'/');
    EXPECT_EQ(PdfKitTerminate(), kPdfKitOK);
}

}  // namespace
