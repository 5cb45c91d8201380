// Page data: the class per book type, the defaults, the copy rules and
// offsets beyond 32 bits.
#include <gtest/gtest.h>

#include "engines/base/CMKDocPageData.h"

namespace {

// Checks page data made in three ways: by the factory from a format number and a page size, by
// copying into an existing object, and by building a new object from a source. The factory and the
// building call both hand back a base pointer, so the tests cast down to see which class they
// chose. FillPageData prepares the sources of the copy tests with values unlike the defaults, so a
// field that was not copied shows up.
TEST(PageData, OneClassPerBookType) {
    auto drux = CMKDocPageData::sharedWithDocFormatWithPageSize(0, plat::Size{320, 480});
    auto pdf = CMKDocPageData::sharedWithDocFormatWithPageSize(1, plat::Size{320, 480});
    auto text = CMKDocPageData::sharedWithDocFormatWithPageSize(2, plat::Size{320, 480});
    auto epub = CMKDocPageData::sharedWithDocFormatWithPageSize(3, plat::Size{320, 480});
    ASSERT_TRUE(std::dynamic_pointer_cast<CMKDRUXDocPageData>(drux));
    ASSERT_TRUE(pdf);
    // typeid on a reference to a polymorphic object gives its dynamic class. A subclass would
    // therefore fail the comparison, while a cast to the base would let it pass.
    const CMKDocPageData& pdfData = *pdf;
    EXPECT_EQ(typeid(pdfData), typeid(CMKDocPageData));
    ASSERT_TRUE(std::dynamic_pointer_cast<CMKTXTDocPageData>(text));
    ASSERT_TRUE(std::dynamic_pointer_cast<CMKEPubDocPageData>(epub));
    // Formats 0 to 3 have a class. 4 is the first number past them and -1 the last before them,
    // and both must give null rather than a default class.
    for (int format : {4, -1, 100}) EXPECT_EQ(CMKDocPageData::sharedWithDocFormatWithPageSize(format, {}), nullptr);

    // The one size passed in fills both the page and the minimum view rectangle, at origin 0,0.
    // The part stays empty until it is set.
    for (const auto& data : {drux, pdf, text, epub}) {
        EXPECT_EQ(data->nPageNumber(), 1);
        EXPECT_EQ(data->rcPage(), plat::Rect(0, 0, 320, 480));
        EXPECT_EQ(data->rcViewMinimumPage(), plat::Rect(0, 0, 320, 480));
        EXPECT_EQ(data->rcPart(), plat::Rect());
        EXPECT_EQ(data->dDocZoomScale(), 1.0);
        EXPECT_EQ(data->szClip(), (plat::Size{256, 256}));
        EXPECT_EQ(data->nFitType(), 0);
        EXPECT_EQ(data->nClipType(), 0);
        EXPECT_FALSE(data->bDrawPart());
        EXPECT_FALSE(data->pathOfImage());
    }
    // Static casts suffice here because the ASSERTs above end the test if an object has another
    // class.
    auto d = std::static_pointer_cast<CMKDRUXDocPageData>(drux);
    EXPECT_EQ(d->posStart(), __DK_FLOWPOSITION());
    EXPECT_EQ(d->posEnd(), __DK_FLOWPOSITION());
    EXPECT_EQ(d->renderResult(), __DK_FLOWRENDERRESULT());
    auto t = std::static_pointer_cast<CMKTXTDocPageData>(text);
    EXPECT_EQ(t->startOffset(), 0);
    EXPECT_EQ(t->currentOffset(), 0);
    // A new EPUB page data is page 1 of chapter 1.
    CMKEPubDocPageData fresh;
    EXPECT_EQ(fresh.nPageNumber(), 1);
    EXPECT_EQ(fresh.nPageNumberOfChapter(), 1);
    // Page numbers count from 1, but both indexes of the flow position start at 0.
    EXPECT_EQ(fresh.flowPos().lMainIndex, 0);
    EXPECT_EQ(fresh.flowPos().lSubIndex, 0);
}

// Fills every base field with values a copy can be told apart by.
void FillPageData(CMKDocPageData& data, bool withTileNames) {
    data.setNPageNumber(42);
    data.setRcPage(plat::Rect(0, 0, 300, 400));
    data.setRcPart(plat::Rect(10, 20, 30, 40));
    data.setRcViewMinimumPage(plat::Rect(0, 0, 150, 200));
    data.setDDocZoomScale(2.5);
    data.setNFitType(1);
    data.setNClipType(3);
    data.setSzClip(plat::Size{128, 64});
    data.setBDrawPart(true);
    // When skipped, the path and prefix stay unset, which a copy treats differently from names
    // that are present.
    if (withTileNames) {
        data.setPathOfImage(u"/tiles");
        data.setPrefixOfImage(u"p7-");
    }
}

TEST(PageData, CopyRules) {
    struct Row {
        const char* name;
        bool sourceHasTileNames;
        const char16_t* expectedPath;  // null: none
    } rows[] = {
        {"source with tile names", true, u"/tiles"},
        {"source without them keeps the receiver's", false, u"/mine"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CMKDocPageData source;
        FillPageData(source, row.sourceHasTileNames);
        CMKDocPageData receiver;
        // The receiver gets a part and names of its own, so that keeping them can be told apart
        // from never having had any.
        receiver.setRcPart(plat::Rect(1, 2, 3, 4));
        receiver.setPathOfImage(u"/mine");
        receiver.setPrefixOfImage(u"mine-");
        receiver.copyDatafrom(source);
        EXPECT_EQ(receiver.nPageNumber(), 42);
        EXPECT_EQ(receiver.rcPage(), plat::Rect(0, 0, 300, 400));
        EXPECT_EQ(receiver.rcViewMinimumPage(), plat::Rect(0, 0, 150, 200));
        EXPECT_EQ(receiver.dDocZoomScale(), 2.5);
        EXPECT_EQ(receiver.nFitType(), 1);
        EXPECT_EQ(receiver.nClipType(), 3);
        EXPECT_EQ(receiver.szClip(), (plat::Size{128, 64}));
        // The source's flag is true, so this shows that it does not carry over.
        EXPECT_FALSE(receiver.bDrawPart());
        EXPECT_EQ(receiver.rcPart(), plat::Rect(1, 2, 3, 4));  // its own
        EXPECT_EQ(receiver.pathOfImage(), std::u16string(row.expectedPath));
        // Prefix and path travel as a pair: "/tiles" comes with "p7-", and "/mine" stays with
        // "mine-". Mixing them would name tiles that belong to neither object.
        EXPECT_EQ(receiver.prefixOfImage(), std::u16string(row.sourceHasTileNames ? u"p7-" : u"mine-"));

        // A new object made from the source starts without part and names.
        auto copy = CMKDocPageData::initWithPageData(source);
        EXPECT_EQ(copy->nPageNumber(), 42);
        EXPECT_EQ(copy->rcPart(), plat::Rect());
        EXPECT_FALSE(copy->bDrawPart());
        // With no earlier names to fall back on, the new object has a path only if the source has
        // one.
        EXPECT_EQ(copy->pathOfImage().has_value(), row.sourceHasTileNames);
    }
}

TEST(PageData, FormatFieldsCopyWithTheirClass) {
    CMKDRUXDocPageData drux;
    FillPageData(drux, false);
    drux.setPosStart(__DK_FLOWPOSITION(3, 4));
    drux.setPosEnd(__DK_FLOWPOSITION(5, 6));
    __DK_FLOWRENDERRESULT result;
    result.nRowCount = 28;
    result.posStart = __DK_FLOWPOSITION(3, 4);
    result.posEnd = __DK_FLOWPOSITION(5, 6);
    result.bDocEnd = true;
    drux.setRenderResult(result);
    drux.searchPos = __DK_FLOWPOSITION(9, 9);
    // The argument's dynamic class decides what is built, so the subclass fields survive although
    // the result is a base pointer.
    auto druxCopy = std::dynamic_pointer_cast<CMKDRUXDocPageData>(CMKDocPageData::initWithPageData(drux));
    ASSERT_TRUE(druxCopy);
    EXPECT_EQ(druxCopy->nPageNumber(), 42);
    EXPECT_EQ(druxCopy->posStart(), __DK_FLOWPOSITION(3, 4));
    EXPECT_EQ(druxCopy->posEnd(), __DK_FLOWPOSITION(5, 6));
    EXPECT_EQ(druxCopy->renderResult(), result);
    EXPECT_EQ(druxCopy->searchPos, __DK_FLOWPOSITION());  // never copied

    // Offsets past 4 GiB: files this large are read with 64-bit offsets.
    CMKTXTDocPageData text;
    // Widening before the shift matters: 3 << 30 is 3,221,225,472, above the 32-bit signed limit
    // of 2,147,483,647.
    const int64_t threeGiB = int64_t(3) << 30;
    text.setStartOffset(threeGiB);
    text.setCurrentOffset(threeGiB + 4096);
    auto block = std::make_shared<plat::Object>();
    text.setPageTextData(block);
    CMKTXTDocPageData textCopy;
    textCopy.copyDatafrom(text);
    EXPECT_EQ(textCopy.startOffset(), threeGiB);
    EXPECT_EQ(textCopy.currentOffset(), threeGiB + 4096);
    // Comparing shared pointers compares addresses, so a duplicate of the block would fail.
    EXPECT_EQ(textCopy.pageTextData(), block);  // shared, not copied

    CMKEPubDocPageData epub;
    epub.setNPageNumber(4);
    // Differs from the page number 4 above, so swapping the two numbers would be noticed.
    epub.setNPageNumberOfChapter(17);
    epub.setFlowPos(__EKFLOWPOSITION{12, 340});
    auto epubCopy = std::dynamic_pointer_cast<CMKEPubDocPageData>(CMKDocPageData::initWithPageData(epub));
    ASSERT_TRUE(epubCopy);
    EXPECT_EQ(epubCopy->nPageNumber(), 4);
    EXPECT_EQ(epubCopy->nPageNumberOfChapter(), 17);
    EXPECT_EQ(epubCopy->flowPos().lMainIndex, 12);
    EXPECT_EQ(epubCopy->flowPos().lSubIndex, 340);

    // The source is never changed by being copied.
    EXPECT_TRUE(drux.bDrawPart());
    // The copy leaves out this field and the part flag, so clearing them in the source by mistake
    // would show only here.
    EXPECT_EQ(drux.searchPos, __DK_FLOWPOSITION(9, 9));
}

}  // namespace
