// The catalogue, the page tree and the page: counts the kids do not fill,
// inherited attributes, rotations, boxes and units, page lookups by object
// number, named destinations, hostile trees, linearized files and the
// annotation-list states of a page.
#include "DocumentTestSupport.h"

#include "pdf/annotations/DLAnnotList.h"
#include "pdf/document/DLNames.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/PDFParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pdfdoc::MemoryDoc;
using pdfdoc::PageBody;
using pdfdoc::TreeFile;

// Writes references to consecutive objects: Kids(3, 2) gives "[3 0 R 4 0 R ]".
std::string Kids(int32_t first, int32_t count)
{
    std::string kids = "[";
    for (int32_t i = 0; i < count; ++i)
        kids += std::to_string(first + i) + " 0 R ";
    return kids + "]";
}

// The order is left, top, right, bottom with top above bottom, whereas a PDF box array is written
// left, bottom, right, top. [0 0 595 842] is therefore expected as 0, 842, 595, 0.
void ExpectBox(const DPKBox& box, double left, double top, double right, double bottom)
{
    EXPECT_DOUBLE_EQ(box.left, left);
    EXPECT_DOUBLE_EQ(box.top, top);
    EXPECT_DOUBLE_EQ(box.right, right);
    EXPECT_DOUBLE_EQ(box.bottom, bottom);
}

TEST(PdfPageTree, CountAboveTheKidsLeavesTheMissingPagesEmpty)
{
    // The bodies passed to TreeFile become objects 3, 4 and so on, below the page tree root in
    // object 2, so Kids(3, 9) names exactly these nine pages.
    std::vector<std::string> pages(9, PageBody());
    MemoryDoc document(TreeFile("<< /Type /Pages /Kids " + Kids(3, 9) + " /Count 10 >>", pages));
    ASSERT_EQ(document.Opened(), 1);
    // The declared count stands, so index 9 is within the page count and still gives no page.
    // Callers that loop up to GetPageCount must expect a null page.
    EXPECT_EQ(document.Doc().GetPageCount(), 10);
    for (int32_t index = 0; index < 9; ++index)
        EXPECT_NE(document.Page(index), nullptr) << index;
    EXPECT_EQ(document.Page(9), nullptr);
    EXPECT_EQ(document.Page(-1), nullptr);
}

TEST(PdfPageTree, NestedTreesFindTheirPagesInOrder)
{
    // Root: page, subtree of two pages, page; asked for in reverse order.
    MemoryDoc document(TreeFile("<< /Type /Pages /Kids [3 0 R 4 0 R 7 0 R] /Count 4 >>",
                                {PageBody("/UserUnit 1"), "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R] /Count 2 >>",
                                 PageBody("/UserUnit 2", 4), PageBody("/UserUnit 3", 4), PageBody("/UserUnit 4")}));
    ASSERT_EQ(document.Opened(), 1);
    // Starting with the last page makes the first lookup pass over the whole subtree before any
    // earlier page has been asked for.
    for (int32_t index = 3; index >= 0; --index) {
        CDLPage* page = document.Page(index);
        ASSERT_NE(page, nullptr) << index;
        EXPECT_DOUBLE_EQ(page->GetAttributes()->GetUserUnit(), index + 1.0);
    }
    // Object 4 is the subtree node and 99 is no object of the file. Neither is a page, so both
    // lookups give -1.
    const struct {
        int32_t number;
        int32_t index;
    } lookups[] = {{3, 0}, {5, 1}, {6, 2}, {7, 3}, {4, -1}, {99, -1}};
    for (const auto& l : lookups)
        EXPECT_EQ(document.Catalog()->FindPageIndex(l.number, 0), l.index) << l.number;
}

// Nodes without a Type: one with Kids is a Pages node, any other a page; a
// node whose Type is neither is still no page.
TEST(PdfPageTree, NodesWithoutATypeTakeTheirKindFromTheirKids)
{
    // The root has no Type either. Object 4 has Kids and is walked as a node, which makes object 5
    // the page at index 1. Object 6 is a Font, so the third place in the count stays empty.
    MemoryDoc document(TreeFile("<< /Kids [3 0 R 4 0 R 6 0 R] /Count 3 >>",
                                {"<< /Parent 2 0 R /UserUnit 1 >>", "<< /Parent 2 0 R /Kids [5 0 R] /Count 1 >>",
                                 "<< /Parent 4 0 R /UserUnit 2 >>", "<< /Type /Font /Parent 2 0 R >>"}));
    ASSERT_EQ(document.Opened(), 1);
    for (int32_t index = 1; index >= 0; --index) {
        CDLPage* page = document.Page(index);
        ASSERT_NE(page, nullptr) << index;
        EXPECT_DOUBLE_EQ(page->GetAttributes()->GetUserUnit(), index + 1.0);
    }
    EXPECT_EQ(document.Page(2), nullptr);
}

TEST(PdfPageTree, ACatalogueWithoutATypeOpensAndOneOfAnotherTypeDoesNot)
{
    for (const char* type : {"", "/Type /Catalog", "/Type /Outlines"}) {
        pdfgen::Builder file;
        // The catalogue is written out here so that its Type can vary while the page tree below it
        // stays valid. Only the Outlines type keeps the document from opening.
        file.Object(1, std::string("<< ") + type + " /Pages 2 0 R >>");
        file.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        file.Object(3, PageBody());
        file.Trailer("/Root 1 0 R");
        file.XRefTable();
        file.StartXRef();
        MemoryDoc document(file.Bytes());
        EXPECT_EQ(document.Opened(), std::string(type) != "/Type /Outlines" ? 1 : 0) << type;
    }
}

// Pages written in place in the Kids array (no object numbers) are found in
// any order, each with its own attributes.
TEST(PdfPageTree, PagesWrittenInPlace)
{
    // The rotation tags each page, but it repeats every four pages: page 17 has 1530, which reads
    // as 90, and page 18 has 1620, which reads as 180.
    std::string kids = "[";
    for (int32_t i = 0; i < 50; ++i)
        kids += "<< /Type /Page /Rotate " + std::to_string(i * 90) + " >> ";
    // The file needs as many objects as pages for the count to stand.
    std::vector<std::string> filler(50, "null");
    MemoryDoc document(TreeFile("<< /Type /Pages /Kids " + kids + "] /Count 50 >>", filler));
    ASSERT_EQ(document.Opened(), 1);
    // The order jumps from the last page to the first and then to neighbours, so a lookup cannot
    // rely on having just found the page before.
    for (int32_t index : {49, 0, 17, 18, 48}) {
        CDLPage* page = document.Page(index);
        ASSERT_NE(page, nullptr) << index;
        EXPECT_EQ(page->GetRotation(), index * 90 % 360);
        int32_t number = 0, generation = 0;
        // A page written directly in the array has no object number, so there is no reference to
        // return.
        EXPECT_FALSE(page->GetObjectRef(&number, &generation));
    }
}

TEST(PdfPageTree, AttributesInheritAndNormalise)
{
    // The node text goes on the Pages node and the page text on its only page. The expected boxes
    // are in left, top, right, bottom order, and 612 by 792 is the default when no usable MediaBox
    // is found. Rotations are brought into 0 to 359, so -90 becomes 270 and 450 becomes 90, but 45
    // is kept and not moved to a quarter turn. In the last case the inherited CropBox reaches
    // beyond the page's own MediaBox and is not clipped to it.
    const struct {
        std::string node;
        std::string page;
        DPKBox media;
        DPKBox visible;
        int32_t rotation;
    } cases[] = {
        {"/MediaBox [0 0 595 842]", "", {0, 842, 595, 0}, {0, 842, 595, 0}, 0},
        {"", "", {0, 792, 612, 0}, {0, 792, 612, 0}, 0},
        {"", "/MediaBox [612 792 0 0]", {0, 792, 612, 0}, {0, 792, 612, 0}, 0},
        {"", "/MediaBox [0 0 612]", {0, 792, 612, 0}, {0, 792, 612, 0}, 0},
        // A box without area leaves the inherited or default one.
        {"", "/MediaBox [0 0 0 0]", {0, 792, 612, 0}, {0, 792, 612, 0}, 0},
        {"/MediaBox [0 0 595 842]", "/MediaBox [0 0 300 0]", {0, 842, 595, 0}, {0, 842, 595, 0}, 0},
        {"", "/CropBox [20 20 20 90]", {0, 792, 612, 0}, {0, 792, 612, 0}, 0},
        {"/Rotate 90", "", {0, 792, 612, 0}, {0, 792, 612, 0}, 90},
        {"", "/Rotate -90", {0, 792, 612, 0}, {0, 792, 612, 0}, 270},
        {"", "/Rotate 450", {0, 792, 612, 0}, {0, 792, 612, 0}, 90},
        {"", "/Rotate 45", {0, 792, 612, 0}, {0, 792, 612, 0}, 45},
        {"/Rotate 180", "/Rotate 0", {0, 792, 612, 0}, {0, 792, 612, 0}, 0},
        // A CropBox on the node reaches its pages, a page's own wins.
        {"/CropBox [10 10 300 400]", "", {0, 792, 612, 0}, {10, 400, 300, 10}, 0},
        {"/CropBox [10 10 300 400]", "/CropBox [0 0 50 60]", {0, 792, 612, 0}, {0, 60, 50, 0}, 0},
        {"/MediaBox [0 0 595 842] /CropBox [5 5 590 837]", "/MediaBox [0 0 100 100]",
         {0, 100, 100, 0}, {5, 837, 590, 5}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node + " | " + c.page);
        MemoryDoc document(TreeFile("<< /Type /Pages /Kids [3 0 R] /Count 1 " + c.node + " >>", {PageBody(c.page)}));
        ASSERT_EQ(document.Opened(), 1);
        CDLPage* page = document.Page(0);
        ASSERT_NE(page, nullptr);
        const CDLPageAttributes* attributes = page->GetAttributes();
        const DPKBox& media = attributes->GetMediaBox();
        ExpectBox(media, c.media.left, c.media.top, c.media.right, c.media.bottom);
        DPKBox visible;
        ASSERT_EQ(page->GetBox(kDPKBoxVisible, &visible), 1);
        ExpectBox(visible, c.visible.left, c.visible.top, c.visible.right, c.visible.bottom);
        EXPECT_EQ(page->GetRotation(), c.rotation);
        // No case sets a TrimBox, so it has to fall back to the visible box, which is the CropBox
        // where there is one and the MediaBox otherwise.
        ExpectBox(attributes->GetTrimBox(), c.visible.left, c.visible.top, c.visible.right, c.visible.bottom);
    }
}

TEST(PdfPage, BoxesFollowRotationAndCropBox)
{
    // The visible box stays in unrotated page coordinates. The page size is that box turned and
    // moved to the origin: a CropBox of [10 10 602 782] gives 592 by 772. The media box in view is
    // measured from the CropBox corner, so its edges become 0 - 10 = -10, 612 - 10 = 602 and 792 -
    // 10 = 782, and a turn by 90 or 270 swaps the horizontal and vertical extents.
    const struct {
        std::string page;
        int32_t kind;
        DPKBox box;
    } cases[] = {
        {"/MediaBox [0 0 612 792] /Rotate 90", kDPKBoxPageSize, {0, 612, 792, 0}},
        {"/MediaBox [0 0 612 792] /Rotate 90", kDPKBoxVisible, {0, 792, 612, 0}},
        {"/MediaBox [0 0 612 792] /Rotate 90", kDPKBoxMediaInView, {0, 612, 792, 0}},
        {"/MediaBox [0 0 612 792] /Rotate 0", kDPKBoxPageSize, {0, 792, 612, 0}},
        {"/MediaBox [0 0 612 792] /CropBox [10 10 602 782]", kDPKBoxMediaInView, {-10, 782, 602, -10}},
        {"/MediaBox [0 0 612 792] /CropBox [10 10 602 782]", kDPKBoxPageSize, {0, 772, 592, 0}},
        {"/MediaBox [0 0 612 792] /CropBox [10 10 602 782] /Rotate 270", kDPKBoxMediaInView,
         {-10, 602, 782, -10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page + " kind " + std::to_string(c.kind));
        MemoryDoc document(TreeFile("<< /Type /Pages /Kids [3 0 R] /Count 1 >>", {PageBody(c.page)}));
        ASSERT_EQ(document.Opened(), 1);
        DPKBox box;
        ASSERT_EQ(document.Page(0)->GetBox(c.kind, &box), 1);
        ExpectBox(box, c.box.left, c.box.top, c.box.right, c.box.bottom);
        // The catalogue's display box for an index must equal the page's own size box, whichever
        // kind the case asks for, with rotation and CropBox already applied.
        const DPKBox* display = document.Catalog()->GetDisplayBox(0);
        ASSERT_NE(display, nullptr);
        DPKBox size;
        document.Page(0)->GetBox(kDPKBoxPageSize, &size);
        ExpectBox(*display, size.left, size.top, size.right, size.bottom);
    }
}

TEST(PdfPage, UnitConversionsFollowTheUserUnit)
{
    MemoryDoc document(TreeFile("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                                {PageBody("/UserUnit 2"), PageBody("/UserUnit 0")}));
    ASSERT_EQ(document.Opened(), 1);
    CDLPage* page = document.Page(0);
    ASSERT_NE(page, nullptr);
    // The unit size is in inches: with a UserUnit of 2 one unit is 2/72 inch. So 72 units are 2
    // inches, and one inch is 36 units.
    EXPECT_DOUBLE_EQ(page->GetUnitSize(), 2.0 / 72);
    double value = 72;
    page->UnitsToInches(&value);
    EXPECT_DOUBLE_EQ(value, 2.0);
    value = 1;
    page->InchesToUnits(&value);
    EXPECT_DOUBLE_EQ(value, 36.0);
    // The conversions change the value in place, so each step starts from the last result: 36
    // units are 1 inch or 25.4 millimetres, and the next call turns that 25.4 back into 36.
    value = 36;
    page->UnitsToMillimetres(&value);
    EXPECT_DOUBLE_EQ(value, 25.4);
    page->MillimetresToUnits(&value);
    EXPECT_DOUBLE_EQ(value, 36.0);
    // Each edge is scaled by 2/72, so 72, 144 and 216 become 2, 4 and 6. Converting back must
    // restore the starting rectangle.
    DPKBox rect{72, 144, 216, 0};
    page->RectToInches(&rect);
    ExpectBox(rect, 2, 4, 6, 0);
    page->RectFromInches(&rect);
    ExpectBox(rect, 72, 144, 216, 0);
    DPKPos point{36, 72};
    page->PointToInches(&point);
    EXPECT_DOUBLE_EQ(point.x, 1.0);
    EXPECT_DOUBLE_EQ(point.y, 2.0);
    // A user unit of 0 is not one: the page keeps 1.
    EXPECT_DOUBLE_EQ(document.Page(1)->GetUnitSize(), 1.0 / 72);
}

TEST(PdfCatalog, DestsDictionaryWinsOverTheNameTree)
{
    // "shared" is in both places with a different fit, so the fit name tells which one answered:
    // Fit comes from the dictionary, XYZ would come from the tree. "tree" is found only through
    // the tree's Kids level. "missing" lies within the Limits (a) to (z), so the limits alone do
    // not rule it out.
    const std::string catalog = "/Dests << /shared [3 0 R /Fit] /only [3 0 R /FitH 5] >> /Names << /Dests 4 0 R >>";
    MemoryDoc document(TreeFile("<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                {PageBody(), "<< /Kids [5 0 R] >>",
                                 "<< /Limits [(a) (z)] /Names [(shared) [3 0 R /XYZ 1 2 3] (tree) [3 0 R /FitV 7]] >>"},
                                catalog));
    ASSERT_EQ(document.Opened(), 1);
    const struct {
        std::string name;
        std::string fit;
    } cases[] = {{"shared", "Fit"}, {"only", "FitH"}, {"tree", "FitV"}, {"missing", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CDPKObjectHandle found = document.Catalog()->LookupDestination(c.name);
        if (c.fit.empty()) {
            EXPECT_FALSE(found.HasValue());
            continue;
        }
        // The handle's kind for an array is the array constant plus one. It is asserted before the
        // cast below because static_cast does not check the type.
        ASSERT_EQ(found.GetKind(), kOLKindArray + 1);
        // Element 0 of a destination is the page reference and element 1 the fit name.
        EXPECT_STREQ(static_cast<COLArray*>(found.GetObject())->GetAt(1).GetName(), c.fit.c_str());
    }
}

TEST(PdfPageTree, HostileTreesStayBounded)
{
    // The last field is the number of indexes that give a page, which may be lower than the page
    // count. In the self kid and cycle cases the one real page is still found and counted once.
    const struct {
        std::string name;
        std::string root;
        std::vector<std::string> objects;
        int32_t reachable;
    } cases[] = {
        // A Count of 2^31 - 1 over two pages: the count is cut to the file's
        // objects before anything is sized.
        {"huge count", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2147483647 >>", {PageBody(), PageBody()}, 2},
        {"negative count", "<< /Type /Pages /Kids [3 0 R] /Count -5 >>", {PageBody()}, 0},
        // A node listed as its own kid, and a cycle through a subtree.
        {"self kid", "<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 2 >>", {PageBody()}, 1},
        {"cycle", "<< /Type /Pages /Kids [3 0 R] /Count 3 >>",
         {"<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 2 0 R 3 0 R] /Count 3 >>", PageBody("", 3)}, 1},
        // A kid of another type stops nothing before it.
        {"other kid", "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
         {PageBody(), "<< /Type /Font >>", PageBody()}, 2},
        {"no kids", "<< /Type /Pages /Count 2 >>", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryDoc document(TreeFile(c.root, c.objects));
        ASSERT_EQ(document.Opened(), 1);
        // The page count never exceeds the parser's object count, which also bounds the loop
        // below: a Count of 2147483647 does not lead to that many lookups.
        EXPECT_LE(document.Doc().GetPageCount(), document.Doc().GetParser()->GetSize());
        int32_t reachable = 0;
        for (int32_t index = 0; index < document.Doc().GetPageCount(); ++index)
            reachable += document.Page(index) != nullptr;
        EXPECT_EQ(reachable, c.reachable);
    }
    // A chain of Pages nodes deeper than the walk goes.
    std::vector<std::string> chain;
    // The chain holds ten nodes more than the depth limit. Entry i is object i + 3 and points to
    // object i + 4, so the last node points to the real page added after the loop.
    const int32_t depth = CDLPageTree::kMaxDepth + 10;
    for (int32_t i = 0; i < depth; ++i)
        chain.push_back("<< /Type /Pages /Kids [" + std::to_string(i + 4) + " 0 R] /Count 1 >>");
    chain.push_back(PageBody());
    MemoryDoc deep(TreeFile("<< /Type /Pages /Kids [3 0 R] /Count 1 >>", chain));
    ASSERT_EQ(deep.Opened(), 1);
    // The page exists and the Count is right, but the walk gives up at its depth limit and returns
    // no page.
    EXPECT_EQ(deep.Page(0), nullptr);
}

TEST(PdfPage, PageWithoutContentsOrResourcesLoadsAsEmptyContent)
{
    // Every page dictionary loads: a page without Contents (or with
    // Contents that are no stream) reads as empty content and still shows
    // its annotations, a page without resources reads what needs none.
    const struct {
        std::string page;
        std::string root;
    } cases[] = {
        {"/Contents 4 0 R /Resources << >>", ""},
        {"/Contents [4 0 R] ", "/Resources << /Font << >> >>"},
        {"/Resources << >>", ""},
        {"/Contents 4 0 R", ""},
        {"/Contents (text) /Resources << >>", ""},
    };
    // The page is object 3 and the empty stream object 4, which the cases with a Contents
    // reference point to. The root text supplies inherited Resources in one case only.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page + " | " + c.root);
        MemoryDoc document(TreeFile("<< /Type /Pages /Kids [3 0 R] /Count 1 " + c.root + " >>",
                                    {PageBody(c.page), "<< /Length 0 >>\nstream\n\nendstream"}));
        ASSERT_EQ(document.Opened(), 1);
        CDLPage* page = document.Page(0);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->LoadContent(0), 1);
        EXPECT_TRUE(page->IsContentLoaded());
        // Unloading puts the page back to not loaded, and the text calls below are made in that
        // state, without another explicit load.
        EXPECT_EQ(page->UnloadContent(), 1);
        EXPECT_FALSE(page->IsContentLoaded());
        // The text operations answer the page's empty text.
        const wchar_t* text = L"x";
        int32_t length = -1;
        EXPECT_EQ(page->GetText(&text, &length, 0, kDPKTextWholePage), 1);
        EXPECT_EQ(length, 0);
        DPKSearchRequest request;
        request.text = L"a";
        // A search without matches may be called with null outputs and still reports that nothing
        // was found.
        EXPECT_EQ(page->Search(&request, nullptr, nullptr), kDPKSearchNothing);
    }
}

TEST(PdfPage, AnnotationListStates)
{
    // The first page has no Annots at all. The second has an empty array, which still counts as a
    // list read from the file.
    MemoryDoc document(TreeFile("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                                {PageBody(), PageBody("/Annots [] /Contents 5 0 R /Resources << >>"),
                                 "<< /Length 0 >>\nstream\n\nendstream"}));
    ASSERT_EQ(document.Opened(), 1);

    // A list made and deleted again leaves the page as it was read.
    CDLPage* plain = document.Page(0);
    EXPECT_EQ(plain->GetAnnotList(), nullptr);
    CDLAnnotList* made = static_cast<CDLAnnotList*>(plain->CreateAnnotList());
    ASSERT_NE(made, nullptr);
    // Making a list marks the list as new and the page as modified. A second CreateAnnotList
    // returns the same list and does not replace it.
    EXPECT_EQ(made->GetState(), kDLNew);
    EXPECT_EQ(plain->GetState(), kDLModified);
    EXPECT_EQ(plain->GetAnnotList(), static_cast<IDPKAnnotList*>(made));
    EXPECT_EQ(plain->CreateAnnotList(), static_cast<IDPKAnnotList*>(made));
    // A new list has nothing in the file to remove, so deleting it takes the page back to
    // unchanged and leaves no Annots key in its dictionary. The pointer in made is not used after
    // this call.
    plain->DeleteAnnotList();
    EXPECT_EQ(plain->GetState(), kDLUnchanged);
    EXPECT_EQ(plain->GetAnnotList(), nullptr);
    EXPECT_FALSE(DLDictOf(plain->GetDictionary())->Get("Annots").HasValue());

    // A list read from the file is marked removed, and comes back modified.
    CDLPage* annotated = document.Page(1);
    CDLAnnotList* read = static_cast<CDLAnnotList*>(annotated->GetAnnotList());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetState(), kDLUnchanged);
    // For a list from the file, deletion only sets a state: the object remains and can still be
    // read through the old pointer, while GetAnnotList hides it.
    annotated->DeleteAnnotList();
    EXPECT_EQ(read->GetState(), kDLRemoved);
    EXPECT_EQ(annotated->GetState(), kDLModified);
    EXPECT_EQ(annotated->GetAnnotList(), nullptr);
    // Creating a list on this page revives the same object. Its state becomes modified, neither
    // new nor unchanged, because it was read from the file and has been touched since.
    EXPECT_EQ(annotated->CreateAnnotList(), static_cast<IDPKAnnotList*>(read));
    EXPECT_EQ(read->GetState(), kDLModified);
}

// qpdf's linearized file with its pages' MediaBox and the first two pages'
// Resources moved to the Pages node, with Rotate 90 there too: pages found
// through the hint tables inherit them from their Parent chain.
TEST(PdfPageTree, LinearizedPagesInheritFromTheirParents)
{
    MemoryDoc document(pdffile::LoadFixture("pdf/qpdf_linearized_inherited.pdf"));
    ASSERT_EQ(document.Opened(), 1);
    CPDFParser* parser = document.Doc().GetParser();
    ASSERT_TRUE(parser->IsLinearized());
    // A first object table means the hint tables were read, so the lookups below do not merely
    // test the ordinary page tree.
    ASSERT_NE(parser->GetFirstObjectTable(), nullptr);
    ASSERT_EQ(document.Doc().GetPageCount(), 3);
    // As qpdf lists the pages.
    const int32_t numbers[] = {13, 1, 4};
    for (int32_t index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        CDLPage* page = document.Page(index);
        ASSERT_NE(page, nullptr);
        int32_t number = 0, generation = 0;
        ASSERT_TRUE(page->GetObjectRef(&number, &generation));
        EXPECT_EQ(number, numbers[index]);
        // The box and the rotation stand on the Pages node only, so these values show that the
        // Parent chain was followed.
        ExpectBox(page->GetAttributes()->GetMediaBox(), 0, 400, 300, 0);
        EXPECT_EQ(page->GetRotation(), 90);
        EXPECT_TRUE(DLDictOf(page->GetAttributes()->GetResources()));
        EXPECT_EQ(page->LoadContent(0), 1);
        // The reverse lookup, from object number to index, must agree with the order in which the
        // pages were found.
        EXPECT_EQ(document.Catalog()->FindPageIndex(number, 0), index);
    }
}

// A linearized file whose hint stream cannot be read finds its pages
// through the page tree.
TEST(PdfPageTree, LinearizedWithoutHintTablesUsesThePageTree)
{
    // The file's own length goes into /L, but it is known only once the file is built. Ten zeros
    // reserve the space for it.
    const std::string placeholder = "0000000000";
    pdfgen::Builder file;
    // /H [0 0] names a hint stream of no length, so there is nothing to read the tables from,
    // while the rest of the dictionary still marks the file as linearized.
    file.Object(1, "<< /Linearized 1 /L " + placeholder + " /N 2 /O 4 /E 0 /H [0 0] >>");
    file.Object(2, "<< /Type /Catalog /Pages 3 0 R >>");
    file.Object(3, "<< /Type /Pages /Kids [4 0 R 5 0 R] /Count 2 /MediaBox [0 0 595 842] >>");
    file.Object(4, PageBody("", 3));
    file.Object(5, PageBody("/Rotate 180", 3));
    file.Trailer("/Root 2 0 R");
    file.XRefTable();
    file.StartXRef();
    std::string bytes = file.Bytes();
    const std::string length = std::to_string(bytes.size());
    // The replacement is exactly as wide as the placeholder, so no byte moves and the offsets in
    // the cross-reference table stay right: a length of 700 is written as 0000000700. find returns
    // the first run of ten zeros, which is the one in object 1, written ahead of the table.
    bytes.replace(bytes.find(placeholder), placeholder.size(),
                  std::string(placeholder.size() - length.size(), '0') + length);

    MemoryDoc document(bytes);
    ASSERT_EQ(document.Opened(), 1);
    ASSERT_TRUE(document.Doc().GetParser()->IsLinearized());
    // The file still counts as linearized but has no first object table, so both conditions
    // together select the page tree path.
    EXPECT_EQ(document.Doc().GetParser()->GetFirstObjectTable(), nullptr);
    ASSERT_EQ(document.Doc().GetPageCount(), 2);
    for (int32_t index = 0; index < 2; ++index) {
        CDLPage* page = document.Page(index);
        ASSERT_NE(page, nullptr) << index;
        ExpectBox(page->GetAttributes()->GetMediaBox(), 0, 842, 595, 0);
        // Page 0 has no Rotate and reads 0; page 1 has 180. The MediaBox of both comes from the
        // Pages node in object 3.
        EXPECT_EQ(page->GetRotation(), index * 180);
    }
}

}  // namespace
