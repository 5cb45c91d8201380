// The document: its page cache (fetching, holds, give-backs and trims,
// pages that fail to read), page queries and page areas, unit
// conversions, reading modes, page sections, extension parts, fonts and
// the page look-ups that Goto destinations use.
#include <gtest/gtest.h>

#include "DocumentTestSupport.h"
#include "drux/core/XEKBaseUnit.h"
#include "drux/core/XEKIdentifiers.h"
#include "drux/core/XEKResource.h"
#include "drux/core/XPLContainerFile.h"
#include "drux/core/XPLDocCommonData.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocInfo.h"
#include "drux/core/XPLResourceCollection.h"
#include "drux/interactive/XPLActions.h"
#include "drux/pages/XPLColorSpace.h"
#include "drux/pages/XPLPage.h"
#include "drux/text/structure/XPLStructureRoot.h"

#include <cmath>

namespace {

using namespace druxtest;

// Lists the loaded pages in ascending order with single spaces between them, so that one string
// comparison checks the whole cache: pages 3 and 4 give "3 4", an empty cache gives "". The
// separator depends on out being empty, which holds just before the first number is added.
std::string Loaded(CXPLDocument* doc)
{
    std::string out;
    for (uint32_t n = 1; n <= doc->PageCount; ++n) {
        if (doc->IsPageLoaded(n))
            out.append(out.empty() ? "" : " ").append(std::to_string(n));
    }
    return out;
}

TEST(DocumentPages, FetchesOnlyPagesOfTheDocument)
{
    OpenedBook book(PagedBook(3));
    ASSERT_EQ(0, book.OpenCode);
    IXEKDoc* doc = book.Face;
    EXPECT_EQ(3u, doc->GetPageCountValue());
    // Page numbers run from 1 to the page count, so 0 and 4 are the nearest bad numbers on either
    // side of a three-page document.
    EXPECT_EQ(nullptr, doc->LoadPage(0));
    EXPECT_EQ(nullptr, doc->LoadPage(4));
    CXPLPage* page = doc->LoadPage(2);
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(2, page->PageNumber);
    EXPECT_EQ(page, doc->LoadPage(2));  // the cached page again
    // The two refused numbers and the repeated fetch of page 2 have added nothing to the cache.
    EXPECT_EQ("2", Loaded(book.Doc));
}

TEST(DocumentPages, TrimsToThreeQuartersOfTheLimitAtEachGiveBack)
{
    OpenedBook book(PagedBook(6));
    ASSERT_EQ(0, book.OpenCode);
    IXEKDoc* doc = book.Face;
    // The limit a document has before a caller sets one.
    EXPECT_EQ(50u, book.Doc->GetPageCacheLimit());
    EXPECT_EQ(0, doc->SetPageCacheSize(3));
    // Each page is given back before the next is fetched, so no hold stands in the way of a trim.
    // The first three give-backs leave at most 3 pages listed, which is within the limit; the
    // fourth goes over it.
    for (uint32_t n = 1; n <= 4; ++n) {
        ASSERT_NE(nullptr, doc->LoadPage(n));
        doc->ReleasePageNumber(n);
    }
    // Four listed against a limit of 3: down to 2, the least recent go.
    EXPECT_EQ("3 4", Loaded(book.Doc));

    // A size of 0 is raised to 1. The smaller limit is applied within this call, with no give-back
    // needed to start the trim.
    EXPECT_EQ(0, doc->SetPageCacheSize(0));
    EXPECT_EQ(1u, book.Doc->GetPageCacheLimit());
    EXPECT_EQ("", Loaded(book.Doc));  // 1 x 3 / 4 = 0 pages are kept
}

TEST(DocumentPages, HeldPagesSurviveEveryTrim)
{
    OpenedBook book(PagedBook(6));
    ASSERT_EQ(0, book.OpenCode);
    IXEKDoc* doc = book.Face;
    EXPECT_EQ(0, doc->SetPageCacheSize(3));
    // Page 1 is fetched first and not given back, so by age alone it would be the first page to go
    // in each trim below.
    CXPLPage* held = doc->LoadPage(1);
    ASSERT_NE(nullptr, held);
    for (uint32_t n = 2; n <= 6; ++n) {
        ASSERT_NE(nullptr, doc->LoadPage(n));
        doc->ReleasePageNumber(n);
    }
    // A limit of 1 keeps 0 pages, as the test above works out, so the hold is the one thing that
    // can save page 1 here.
    EXPECT_EQ(0, doc->SetPageCacheSize(1));
    EXPECT_TRUE(book.Doc->IsPageLoaded(1));
    EXPECT_EQ(1, held->PageNumber);  // still the caller's live page
    // The page pointer is not used after this call. The check that follows asks about the hold
    // alone and says nothing of whether the page is still loaded.
    doc->ReleasePage(held);
    EXPECT_FALSE(book.Doc->IsPageHeld(1));
}

TEST(DocumentPages, InternalAndInterfaceHoldsAreSeparate)
{
    OpenedBook book(PagedBook(2));
    ASSERT_EQ(0, book.OpenCode);
    CXPLDocument* doc = book.Doc;
    doc->SetPageCacheSize(1);
    // The second argument chooses the kind of hold: false takes the internal one, true the
    // interface one. The call with a number alone, on the next line, takes an interface hold, as
    // the releases below show.
    ASSERT_NE(nullptr, doc->CXPLDocument::LoadPage(1, false));
    ASSERT_NE(nullptr, doc->LoadPage(1));
    doc->ReleasePageSlot(1, false);  // ends the internal hold only
    // IsPageHeld answers for both kinds together, so the page counts as held until the last of the
    // two is released.
    EXPECT_TRUE(doc->IsPageHeld(1));
    doc->ReleasePageSlot(1, true);
    EXPECT_FALSE(doc->IsPageHeld(1));
}

TEST(DocumentPages, APageThatFailedToReadStaysUnreadable)
{
    // Page 2 stands in the page tree but its part is not written. The document therefore opens
    // without error, and the failure appears when the page itself is read.
    OpenedBook book(PagedBook(2, {2}));
    ASSERT_EQ(0, book.OpenCode);
    CXPLDocument* doc = book.Doc;
    int code = 0;
    // The first attempt reports the reading error itself. The slot then remembers the failure, and
    // the second attempt gets kXPLDocPageFailedBefore instead, so a caller can tell a new failure
    // from a known one.
    EXPECT_EQ(nullptr, doc->CXPLDocument::LoadPage(2, true, &code));
    EXPECT_NE(0, code);
    EXPECT_NE(kXPLDocPageFailedBefore, code);
    EXPECT_EQ(nullptr, doc->CXPLDocument::LoadPage(2, true, &code));
    EXPECT_EQ(kXPLDocPageFailedBefore, code);
    EXPECT_NE(nullptr, doc->LoadPage(1));  // the others still read
}

TEST(DocumentPages, UnloadPageEmptiesItsSlot)
{
    OpenedBook book(PagedBook(2));
    ASSERT_EQ(0, book.OpenCode);
    CXPLPage* page = book.Face->LoadPage(2);
    ASSERT_NE(nullptr, page);
    // The hold taken by LoadPage has not been given back. Unlike a trim, UnloadPage empties the
    // slot all the same, so the old pointer is not used after this.
    book.Doc->UnloadPage(page);
    EXPECT_EQ("", Loaded(book.Doc));
    // An emptied slot is not marked as failed, so the same number can be read again.
    EXPECT_NE(nullptr, book.Face->LoadPage(2));  // read afresh
}

TEST(DocumentPages, ReadingIntoASlotAndReadingEveryPage)
{
    OpenedBook book(PagedBook(3, {3}));
    ASSERT_EQ(0, book.OpenCode);
    CXPLDocument* doc = book.Doc;
    // Numbers outside 1 to 3 get a code of their own, apart from the error of a page that exists
    // but cannot be read.
    EXPECT_EQ(kXPLDocSlotBadNumber, doc->LoadPageIntoSlot(0));
    EXPECT_EQ(kXPLDocSlotBadNumber, doc->LoadPageIntoSlot(4));
    // Reading into a slot loads the page without taking a hold, so there is nothing to release
    // afterwards.
    EXPECT_EQ(0, doc->LoadPageIntoSlot(2));
    EXPECT_TRUE(doc->IsPageLoaded(2));
    EXPECT_FALSE(doc->IsPageHeld(2));
    EXPECT_NE(0, doc->LoadPageIntoSlot(3));
    int code = 0;
    // A failure met by LoadPageIntoSlot is remembered in the same way as one met by LoadPage: this
    // is the first LoadPage call for page 3, and it already reports the earlier failure.
    EXPECT_EQ(nullptr, doc->CXPLDocument::LoadPage(3, true, &code));
    EXPECT_EQ(kXPLDocPageFailedBefore, code);
    // The missing part of page 3 is the first failure; nothing is kept.
    EXPECT_NE(0, doc->LoadAllPages());
    // Page 1 can be read, yet it is not left loaded once LoadAllPages has failed on page 3.
    EXPECT_FALSE(doc->IsPageLoaded(1));
}

TEST(DocumentPages, PageIDsResolveThroughTheDocument)
{
    OpenedBook book(PagedBook(3));
    ASSERT_EQ(0, book.OpenCode);
    IXEKDoc* doc = book.Face;
    // PagedBook gives page n the ID 1000 + n, so page 2 has 1002 and page 3 has 1003.
    EXPECT_EQ(1002, doc->GetPageID(2));
    // 0 means "no such page" in both directions. It cannot be mistaken for a page number, since
    // those start at 1.
    EXPECT_EQ(0, doc->GetPageID(0));
    EXPECT_EQ(0, doc->GetPageID(4));
    EXPECT_EQ(3u, doc->FindPageIndex(1003));
    EXPECT_EQ(0u, doc->FindPageIndex(77));

    // A Goto destination names its page by ID; the document gives the number.
    XPL_GOTOACTIONDEST dest;
    dest.PageID = 1003;
    // The destination sees the document through the look-up interface alone, so it needs nothing
    // else of the document class.
    const IXPLPageLookup* lookup = book.Doc;
    EXPECT_EQ(3u, dest.ResolvePageNum(lookup));
    // With no ID set the destination goes the other way, from page number 2 to ID 1002.
    dest.PageID = 0;
    dest.PageNum = 2;
    EXPECT_EQ(1002, dest.ResolvePageID(lookup));
}

TEST(DocumentArea, KindsFallBackToThePhysicalBox)
{
    // A document built by hand, with null pointers and no file opened, is enough here: the page
    // area comes from CommonData, which the test fills in itself.
    CXPLDocument doc(nullptr, CUnicodeString(L"/Doc_1/Document.xml"), 0, nullptr, nullptr);
    // The nines are a marker that shows whether a call wrote to the box.
    __DK_BOX box = {9, 9, 9, 9};
    EXPECT_EQ(kXPLDocAreaNoCommonData, doc.GetPageArea(0, &box));

    doc.CommonData = new XPL_DOCCOMMONDATA;
    struct Case {
        int32_t kind;
        int code;
    };
    // No physical box: every kind needs it; the box is zeroed.
    for (const Case& c : {Case{0, kXPLDocAreaNoPhysical0}, Case{1, kXPLDocAreaNoPhysical1},
                          Case{2, kXPLDocAreaNoPhysical2}, Case{3, kXPLDocAreaNoPhysical3}}) {
        // Set again in each round, because the previous call has zeroed the box and a leftover 0
        // would pass the check below without being written.
        box = {9, 9, 9, 9};
        EXPECT_EQ(c.code, doc.GetPageArea(c.kind, &box)) << c.kind;
        EXPECT_EQ(0, box.x1) << c.kind;
    }
    // The two boxes differ in height, 200 against 190, so y1 alone tells which of them was
    // returned.
    doc.CommonData->PageArea.PhysicalBox = new __DK_BOX{0, 0, 100, 200};
    doc.CommonData->PageArea.ContentBox = new __DK_BOX{10, 10, 90, 190};
    // These three kinds have no box of their own in this area, so each falls back to the physical
    // box. Kind 2 has the content box and returns that.
    for (int32_t kind : {0, 1, 3}) {
        EXPECT_EQ(0, doc.GetPageArea(kind, &box)) << kind;
        EXPECT_EQ(200, box.y1) << kind;
    }
    EXPECT_EQ(0, doc.GetPageArea(2, &box));
    EXPECT_EQ(190, box.y1);
    // A bad kind is refused before the box is written, whereas a missing physical box zeroes it. A
    // caller cannot rely on the box being cleared after every error.
    box = {9, 9, 9, 9};
    EXPECT_EQ(kXPLDocAreaBadKind, doc.GetPageArea(4, &box));
    EXPECT_EQ(9, box.x0);  // untouched
    // Negative kinds end in the same code as kinds that are too large.
    EXPECT_EQ(kXPLDocAreaBadKind, doc.GetPageArea(-1, &box));
}

TEST(DocumentUnits, ConvertThroughTheDocumentUnit)
{
    OpenedBook book(PagedBook(1));
    ASSERT_EQ(0, book.OpenCode);
    IXEKDoc* doc = book.Face;
    EXPECT_FLOAT_EQ(0.1f, doc->GetUnit());
    // One unit is 0.1 mm, so 254 units are 25.4 mm, which is one inch.
    EXPECT_NEAR(1.0, doc->UnitToInch(254), 1e-6);
    EXPECT_NEAR(254.0, doc->InchToUnit(1), 1e-6);
    EXPECT_NEAR(5.0, doc->UnitToMM(50), 1e-9);
    EXPECT_NEAR(50.0, doc->MMToUnit(5), 1e-9);
    // 508 units are 50.8 mm or 2 inches. The box is converted in place, so converting it back must
    // restore 508.
    __DK_BOX box = {0, 10, 254, 508};
    doc->BoxToInch(&box);
    EXPECT_NEAR(2.0, box.y1, 1e-9);
    doc->BoxFromInch(&box);
    EXPECT_NEAR(508.0, box.y1, 1e-9);
    // Positions are converted in place too: 20 units of 0.1 mm are 2 mm.
    __DK_POS pos = {10, 20};
    doc->PosToMM(&pos);
    EXPECT_NEAR(2.0, pos.y, 1e-9);
}

TEST(DocumentUnits, ATinyDefaultUnitBecomesATenthOfAMillimetre)
{
    // One value is very small but positive, the other is zero. With a unit of 0 no length in
    // millimetres could be turned back into units.
    for (const wchar_t* unit : {L"0.00001", L"0"}) {
        druxgen::Book b = PagedBook(1);
        // PagedBook already writes "0.1", the value expected below, so without this line the test
        // would pass and prove nothing.
        b.Documents[0].DefaultUnit = unit;
        OpenedBook book(b);
        ASSERT_EQ(0, book.OpenCode);
        EXPECT_FLOAT_EQ(0.1f, book.Face->GetUnit()) << Narrow(unit);
    }
}

TEST(DocumentReadingModes, IndexesAreCheckedAsUnsigned)
{
    CXPLDocument doc(nullptr, CUnicodeString(L"/Doc_1/Document.xml"), 0, nullptr, nullptr);
    const XEK_READINGMODE* mode = nullptr;
    // Without common data the document reports no modes and type 0 instead of failing.
    EXPECT_EQ(0u, doc.GetReadingModeCount());
    EXPECT_EQ(0, doc.GetDefaultReadingType());
    doc.CommonData = new XPL_DOCCOMMONDATA;
    doc.CommonData->PreferredReadingMode = new XPL_PREFERREDREADINGMODE;
    doc.CommonData->PreferredReadingMode->DefaultType = XEK_READINGMODE_TYPE(1);
    doc.CommonData->PreferredReadingMode->ReadingModes =
        new std::vector<XEK_READINGMODE>{{XEK_SCREENSIZE(0), XEK_READINGMODE_TYPE(1)},
                                         {XEK_SCREENSIZE(1), XEK_READINGMODE_TYPE(0)}};
    EXPECT_EQ(1, doc.GetDefaultReadingType());
    EXPECT_EQ(2u, doc.GetReadingModeCount());
    // As an unsigned number -1 becomes 4294967295, so the one test against the count of 2 refuses
    // it together with index 2.
    EXPECT_EQ(5, doc.GetReadingMode(-1, &mode));
    EXPECT_EQ(5, doc.GetReadingMode(2, &mode));
    ASSERT_EQ(0, doc.GetReadingMode(1, &mode));
    // Index 1 is the second entry, whose screen size differs from the first, so a look-up that is
    // off by one would show.
    EXPECT_EQ(1, static_cast<int>(mode->ScreenSize));
}

TEST(DocumentSections, AreReadFromThePageTree)
{
    druxgen::Book b = PagedBook(4);
    b.Documents[0].HasSections = true;
    b.Documents[0].Sections = {{L"Front", L"1", L"2", L"1", L"", L"p", L""},
                               {L"Body", L"3", L"4", L"1", L"", L"", L""}};
    OpenedBook book(b);
    ASSERT_EQ(0, book.OpenCode);
    IXEKDoc* doc = book.Face;
    EXPECT_EQ(2u, doc->GetPageSectionCount());
    __XEK_PAGESECTIONINFO info = {};
    // The later section is read first and the same info is used again for the earlier one, so the
    // prefix "p" checked below must come from the second call.
    ASSERT_EQ(0, doc->GetPageSection(1, &info));
    EXPECT_EQ("Body", Narrow(info.Title));
    EXPECT_EQ(3, info.PageSeqBegin);
    // An empty prefix in the file comes back as a null pointer, not as an empty string, so callers
    // must test for null before they read it.
    EXPECT_EQ(nullptr, info.Prefix);
    ASSERT_EQ(0, doc->GetPageSection(0, &info));
    EXPECT_EQ("p", Narrow(info.Prefix));
    // Two sections have the indexes 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(kXPLDocSectionNone, doc->GetPageSection(2, &info));

    CXPLDocument bare(nullptr, CUnicodeString(L"/D.xml"), 0, nullptr, nullptr);
    // A document without a page tree has its own code, different from that of an index out of
    // range, although its section count is plainly 0.
    EXPECT_EQ(kXPLDocSectionNoTree, bare.GetPageSection(0, &info));
    EXPECT_EQ(0u, bare.GetPageSectionCount());
}

TEST(DocumentExtensions, AreFoundByIndexAndByIDWithoutRegardToCase)
{
    druxgen::Book b = PagedBook(1);
    // The first part has three bytes of data. The second is listed without any, so it can be found
    // but not read.
    b.Documents[0].Extensions = {
        {L"ReadingData", L"Reading", L"1.0", L"Lectra", L"", L"Extension/ReadingData.dat", {'a', 'b', 'c'}},
        {L"Other", L"", L"", L"", L"", L"Extension/Gone.bin", {}}};
    OpenedBook book(b);
    ASSERT_EQ(0, book.OpenCode);
    IXEKDoc* doc = book.Face;
    EXPECT_EQ(2u, doc->GetExtensionCount());

    __XEK_EXTPARTINFO info = {};
    // PartID is both input and output: it names the part to look for, and the call replaces it
    // with the spelling stored in the document.
    info.PartID = L"readingdata";
    ASSERT_EQ(0, doc->GetExtensionByID(&info));
    EXPECT_EQ("ReadingData", Narrow(info.PartID));
    // Empty attributes are returned as null, as with the prefix of a section.
    EXPECT_EQ(nullptr, info.Company);
    EXPECT_EQ(3, info.Data.Length);
    // The type name is the ending of the data file's name, here ReadingData.dat.
    EXPECT_EQ("dat", Narrow(info.Data.TypeName));
    // The data handed out is given back through the document, which also clears the pointer and
    // the length.
    doc->FreeExtensionData(&info);
    EXPECT_EQ(nullptr, info.Data.Data);
    EXPECT_EQ(0, info.Data.Length);

    __XEK_EXTPARTINFO missing = {};
    missing.PartID = L"nothing";
    EXPECT_EQ(kXPLDocExtensionIDNone, doc->GetExtensionByID(&missing));
    __XEK_EXTPARTINFO none = {};
    EXPECT_EQ(kXPLDocExtensionNone, doc->GetExtension(2, &none));
    // The second part's data was never written.
    EXPECT_NE(0, doc->GetExtension(1, &none));
    // An info whose read failed may be given back as well.
    doc->FreeExtensionData(&none);

    // The parts the toolkit and editor look up, by ID and by position.
    CXPLExtensionPart* other = book.Doc->FindExtensionPart(L"OTHER");
    ASSERT_NE(nullptr, other);
    EXPECT_EQ(1, book.Doc->GetExtensionIndex(other));
    EXPECT_EQ(0, book.Doc->GetExtensionIndex(book.Doc->FindExtensionPart(L"readingDATA")));
    // "Read" is the beginning of "ReadingData". The whole ID has to match, in any mix of upper and
    // lower case.
    EXPECT_EQ(nullptr, book.Doc->FindExtensionPart(L"Read"));
    EXPECT_EQ(nullptr, book.Doc->FindExtensionPart(nullptr));
    CXPLExtensionPart stranger;
    // The index is that of a part in the document's own list, so a part from elsewhere gives -1,
    // as null does.
    EXPECT_EQ(-1, book.Doc->GetExtensionIndex(&stranger));
    EXPECT_EQ(-1, book.Doc->GetExtensionIndex(nullptr));
}

TEST(DocumentFonts, FontDataCodes)
{
    CXPLDocument bare(nullptr, CUnicodeString(L"/D.xml"), 0, nullptr, nullptr);
    __XEK_DATABUFFER buffer = {};
    // Without a context there is no font engine to ask, which has a code of its own, different
    // from that of a font that is not found.
    EXPECT_EQ(kXPLDocFontNoEngine, bare.GetFontData(L"Any", &buffer));
    EXPECT_EQ(nullptr, bare.GetDefaultFontName(0));

    OpenedBook book(PagedBook(1));
    ASSERT_EQ(0, book.OpenCode);
    EXPECT_EQ(kXPLDocFontNotFound, book.Face->GetFontData(L"No Such Font", &buffer));
    EXPECT_EQ("SimSun", Narrow(book.Face->GetDefaultFontName(134)));
    // An unknown font name changes no default.
    EXPECT_EQ(0, book.Face->SetDefaultFont(L"No Such Font", 134));
    // SetDefaultFont returned 0 for the unknown name as well, so its result does not tell whether
    // the default changed; the name has to be read again.
    EXPECT_EQ("SimSun", Narrow(book.Face->GetDefaultFontName(134)));
    __XEK_FONTINFO* list = nullptr;
    // Starting at -1 shows that the call really writes the count of 0.
    int32_t count = -1;
    EXPECT_EQ(0, book.Face->GetFontInfos(&list, &count));
    EXPECT_EQ(0, count);
    book.Face->FreeFontInfos(list, count);
}

TEST(DocumentMembers, StructureAndFormsAnswerNullUntilTheirModelsRead)
{
    OpenedBook book(PagedBook(1));
    ASSERT_EQ(0, book.OpenCode);
    EXPECT_EQ(nullptr, book.Face->GetStructureDoc());
    // The structure built from the pages is made on request, kept, and
    // never the context's.
    CXPLStructureRoot* built = book.Face->GetAutoStructureDoc();
    ASSERT_NE(nullptr, built);
    // Asking twice must give the same object, so a caller may compare or keep the pointer while
    // the document is open.
    EXPECT_EQ(built, book.Face->GetAutoStructureDoc());
    EXPECT_EQ(nullptr, book.Doc->Context->StructureRoot);
    EXPECT_EQ(nullptr, book.Face->GetForms());
    EXPECT_NE(nullptr, book.Face->GetDocInfo());
    // Both sides are compared as the interface type, because the address of an interface within an
    // object can differ from that of the object.
    EXPECT_EQ(static_cast<IXEKDocInfo*>(book.Doc->GetDocInfoObject()), book.Face->GetDocInfo());
    EXPECT_NE(nullptr, book.Face->GetResourceCollection());
    EXPECT_EQ(0u, book.Face->GetTemplatePageCount());
    EXPECT_EQ(nullptr, book.Face->FindTemplatePage(0));
    // The editor's and the toolkit's faces, made once editing is granted.
    EXPECT_NE(nullptr, book.Face->QueryInterface(kXEKIIDDocEditor));
    EXPECT_NE(nullptr, book.Face->QueryInterface(kXEKIIDDocToolkit));
    EXPECT_EQ(book.Face, book.Face->QueryInterface(kXEKIIDDoc));
    EXPECT_EQ(book.File->QueryInterface(kXEKSelf), static_cast<void*>(book.Doc->GetFile()));

    // A document without a context answers null to these questions instead of failing.
    CXPLDocument bare(nullptr, CUnicodeString(L"/D.xml"), 0, nullptr, nullptr);
    EXPECT_EQ(nullptr, bare.GetResource());
    EXPECT_EQ(nullptr, bare.GetFile());
    EXPECT_EQ(nullptr, bare.GetDocInfoObject());
}

// A resource part holding one RGB colour space of that ID.
druxgen::ResourcePart ColorSpacePart(const std::wstring& path, const std::wstring& id)
{
    druxgen::ResourcePart part;
    part.Path = path;
    part.Collections = {
        {L"ColorSpaces", {}, L"", {{L"ColorSpace", {{L"ID", id}, {L"Type", L"RGB"}, {L"BitsPerComponent", L"8"}}, L"", {}}}}};
    return part;
}

TEST(DocumentMembers, TheResourceSpansEveryPublicResourcePart)
{
    druxgen::Book b = PagedBook(1);
    b.Resources = {ColorSpacePart(L"Doc_1/Res/A.xml", L"5"), ColorSpacePart(L"Doc_1/Res/B.xml", L"6")};
    // These paths are relative to the document's folder: Res/A.xml is the part written as
    // Doc_1/Res/A.xml.
    b.Documents[0].PublicRes = {L"Res/A.xml", L"Res/B.xml"};
    // The default colour space lies in the second part, so a look-up that stopped after the first
    // part would not find it.
    b.Documents[0].DefaultCS = L"6";
    OpenedBook book(b);
    ASSERT_EQ(0, book.OpenCode);
    IXEKResource* resource = book.Face->GetResource();
    ASSERT_NE(nullptr, resource);
    EXPECT_EQ(static_cast<IXEKResource*>(book.Face->GetResourceCollection()), resource);
    // The units of both parts, counted through the parts in order.
    EXPECT_EQ(2u, resource->GetUnitCount());
    // Index 1 passes the single unit of the first part and reaches the first unit of the second,
    // which has ID 6.
    ASSERT_NE(nullptr, resource->GetUnitAt(1));
    EXPECT_EQ(6, resource->GetUnitAt(1)->GetID());
    EXPECT_EQ(nullptr, resource->GetUnitAt(2));
    EXPECT_TRUE(resource->ContainsUnitID(5));
    EXPECT_FALSE(resource->ContainsUnitID(7));
    // The default colour space is the unit the resource finds for its ID.
    CXPLBaseUnit* defaultSpace = book.Face->GetDefaultColorSpace();
    ASSERT_NE(nullptr, defaultSpace);
    EXPECT_EQ(static_cast<IXEKBaseUnit*>(defaultSpace), resource->LookupUnit(6, kXPLUnitColorSpace));
}

TEST(DocumentMembers, UnitIDsChangedComparesWithTheContext)
{
    druxgen::Book b = PagedBook(1);
    b.Documents[0].MaxUnitID = L"40";
    OpenedBook book(b);
    ASSERT_EQ(0, book.OpenCode);
    CXPLDocument* doc = book.Doc;
    // No ID has been handed out since the document was opened, so even a high version reports no
    // change.
    EXPECT_EQ(0, doc->UnitIDsChanged(259));
    // Temporary IDs count only for a save at a version above 256.
    doc->Context->TemporaryIDs = -2;
    EXPECT_EQ(0, doc->UnitIDsChanged(256));
    EXPECT_EQ(1, doc->UnitIDsChanged(257));
    // Cleared so that the next result depends on the newly handed out ID alone.
    doc->Context->TemporaryIDs = 0;
    // The stored maximum is 40, so the next ID is 41. Handing it out moves the context past the
    // stored maximum, and that counts at version 256 too, unlike temporary IDs.
    EXPECT_EQ(41, doc->Context->NextUnitID());
    EXPECT_EQ(1, doc->UnitIDsChanged(256));

    CXPLDocument bare(nullptr, CUnicodeString(L"/D.xml"), 0, nullptr, nullptr);
    // With no context there is nothing to compare, which counts as unchanged.
    EXPECT_EQ(0, bare.UnitIDsChanged(259));
}

}  // namespace
