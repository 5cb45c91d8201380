// Pages: the kit enumerators over the content, the four info lists built
// from them (text through a minimal enumerator of the tests' own), Set
// operations bound to their references, and what binding at level 2 does
// to the page's actions and time lines.
#include <gtest/gtest.h>

#include "PageTestSupport.h"
#include "drux/core/kit/XEKTextCodeEnumerator.h"
#include "drux/interactive/XPLActionSetNode.h"
#include "drux/interactive/XPLActions.h"
#include "drux/interactive/XPLFormRecords.h"
#include "drux/pages/XPLDrawParam.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLGraphicUnit.h"
#include "drux/pages/XPLResourceChainLookup.h"
#include "drux/text/XPLTextCode.h"
#include "drux/text/XPLTimeLine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace pagetest;
using drawingtest::ExpectBox;
using drawingtest::Output;
using pagestest::kIdentity;

// ---- A minimal text enumerator ---------------------------------------------------

// One run of a text the minimal enumerator yields.
struct FakeRun {
    // GetCurrent hands out a pointer into this string, so the run has to outlive whatever reads
    // the info.
    std::wstring Text;
    std::vector<double> Positions;
};

// Walks the runs of one text by index. It keeps a reference to the caller's vector, so the
// FakeTexts that made it has to live longer than the walk.
class FakeCodes : public IXEKTextCodeEnumerator {
public:
    explicit FakeCodes(const std::vector<FakeRun>& runs) : m_runs(runs) {}
    // The index starts at -1 and steps before it is compared, so the first call lands on run 0.
    // With no runs that first call already gives false. The cast keeps the comparison between
    // signed numbers.
    bool MoveNext() override { return ++m_index < static_cast<int>(m_runs.size()); }
    int GetCurrent(__XEK_TEXTCODEINFO* info) override
    {
        // The positions live in this enumerator, as the kit's do.
        m_positions = m_runs[m_index].Positions;
        info->Text = m_runs[m_index].Text.c_str();
        // The run's index stands in for a coordinate; the tests below do not read it back.
        info->X = m_index;
        // A run without positions reports null rather than a pointer to nothing, which is the case
        // the third text in the list test relies on.
        info->Positions = m_positions.empty() ? nullptr : m_positions.data();
        return 1;
    }

private:
    const std::vector<FakeRun>& m_runs;
    int m_index = -1;
    // Overwritten by each GetCurrent, so a pointer handed out earlier is good only until the next
    // run is fetched or the enumerator is deleted. A list that keeps positions therefore needs its
    // own copy.
    std::vector<double> m_positions;
};

// Yields the texts it is given, each with its ID and runs; a text without
// runs gives no run enumerator.
class FakeTexts : public IXEKTextEnumerator {
public:
    struct Text {
        int64_t ID;
        std::vector<FakeRun> Runs;
    };
    // Takes the texts by value: the enumerator walks its own copy, and the test may change
    // TextPage::Texts without disturbing a walk.
    explicit FakeTexts(std::vector<Text> texts) : m_texts(std::move(texts)) {}
    bool MoveNext() override { return ++m_index < static_cast<int>(m_texts.size()); }
    int GetCurrent(__XEK_TEXTOBJECTINFO* info) override
    {
        // Only the ID is written. All other members of the record stay as the caller prepared
        // them, which lets the list test check the defaults for font and matrix.
        info->ID = m_texts[m_index].ID;
        return 1;
    }
    IXEKTextCodeEnumerator* CreateTextCodeEnumerator() override
    {
        // Needs a successful MoveNext first, because the index is -1 until then. The run
        // enumerator comes from new and goes back through ReleaseTextCodeEnumerator, which deletes
        // it.
        return m_texts[m_index].Runs.empty() ? nullptr : new FakeCodes(m_texts[m_index].Runs);
    }
    void ReleaseTextCodeEnumerator(IXEKTextCodeEnumerator* enumerator) override { delete enumerator; }

private:
    std::vector<Text> m_texts;
    int m_index = -1;
};

// A page whose text enumerator is the minimal one while texts are given,
// else the page's own.
class TextPage : public CXPLPage {
public:
    using CXPLPage::CXPLPage;
    IXEKTextEnumerator* CreateTextEnumerator() override
    {
        // Refuse counts only while Texts is empty: given texts win over it. A test that wants the
        // null enumerator has to clear Texts as well as set the flag.
        if (Texts.empty())
            return Refuse ? nullptr : CXPLPage::CreateTextEnumerator();
        return new FakeTexts(Texts);
    }
    std::vector<FakeTexts::Text> Texts;
    bool Refuse = false;
};

// Gathers the nodes of a linked info list so that a test can index them. The vector holds borrowed
// pointers; they end with the list, which the page frees when it replaces or drops it.
template <typename Item>
std::vector<Item*> Items(Item* head)
{
    std::vector<Item*> items;
    for (; head != nullptr; head = head->Next)
        items.push_back(head);
    return items;
}

// ---- Info lists ------------------------------------------------------------------------

TEST(PageInfoLists, TextListsComeFromTheTextEnumeratorAndAreReplacedOnEveryCall)
{
    FakeDocument doc;
    doc.Package.Put(L"/Doc_1/Pages/Page_1.xml", PageXml(Layer(Block(1, "")), "", ""));
    TextPage page(&doc, 1, CUnicodeString(L"/Doc_1/Pages/Page_1.xml"));
    ASSERT_EQ(page.Load(1), 0);

    // Text 7 has two runs, text 8 has none and text 9 has one. The list of texts therefore gets
    // three items, and the list of runs gets 2 + 0 + 1 = 3.
    page.Texts = {{7, {{L"ab", {1.5, 2.5}}, {L"", {9}}}}, {8, {}}, {9, {{L"c", {}}}}};
    XEK_TEXTCODEINFOITEM* texts = nullptr;
    ASSERT_EQ(page.GetTextCodeInfos(&texts), 0);
    const auto textItems = Items(texts);
    // Text 8 is listed here although it has no runs; in the list of runs below it leaves no trace.
    ASSERT_EQ(textItems.size(), 3u);
    EXPECT_EQ(textItems[0]->Info.ID, 7);
    EXPECT_EQ(textItems[2]->Info.ID, 9);
    // What the enumerator leaves alone keeps the list's defaults.
    EXPECT_EQ(textItems[1]->Info.Font.Weight, 400);
    EXPECT_FALSE(textItems[1]->Info.Font.Embedded);
    EXPECT_TRUE(textItems[1]->Info.Font.EmbeddedAsFile);
    EXPECT_EQ(textItems[1]->Info.Font.FontType, 1);
    EXPECT_FLOAT_EQ(textItems[1]->Info.Matrix.a, 1);
    EXPECT_FLOAT_EQ(textItems[1]->Info.Matrix.d, 1);
    EXPECT_FLOAT_EQ(textItems[1]->Info.Matrix.e, 0);

    // One item per run of every text; the positions outlive the enumerator
    // that handed them out, and an empty run keeps none.
    XEK_TEXTUNITINFOITEM* runs = nullptr;
    ASSERT_EQ(page.GetTextUnitInfos(&runs), 0);
    const auto runItems = Items(runs);
    ASSERT_EQ(runItems.size(), 3u);
    // The string the enumerator handed out belonged to its own copy of the texts, so reading it
    // after the call relies on the list keeping a copy.
    EXPECT_STREQ(runItems[0]->Info.Text, L"ab");
    ASSERT_NE(runItems[0]->Info.Positions, nullptr);
    EXPECT_EQ(runItems[0]->Info.Positions[0], 1.5);
    EXPECT_EQ(runItems[0]->Info.Positions[1], 2.5);
    // This run was given the position 9, but its text is empty, so there is no character for the
    // position to belong to.
    EXPECT_EQ(runItems[1]->Info.Positions, nullptr);
    EXPECT_STREQ(runItems[2]->Info.Text, L"c");
    EXPECT_EQ(runItems[2]->Info.Positions, nullptr);

    // Texts without runs list nothing; a page without text lists nothing
    // either, and the lists handed out before are freed (LeakSanitizer and
    // AddressSanitizer watch them).
    page.Texts = {{8, {}}};
    EXPECT_EQ(page.GetTextUnitInfos(&runs), kXPLPageNoTextUnits);
    EXPECT_EQ(runs, nullptr);
    // With Texts empty the page's own enumerator takes over, and it finds nothing because the
    // page's one block is empty.
    page.Texts.clear();
    EXPECT_EQ(page.GetTextCodeInfos(&texts), kXPLPageNoTextCodes);
    EXPECT_EQ(texts, nullptr);
    EXPECT_EQ(page.GetTextUnitInfos(&runs), kXPLPageNoTextUnits);

    // A refused enumerator is 8, and the list is dropped as well.
    page.Texts = {{7, {}}};
    // Fills the list first, so that the refusal below has something to drop and the null pointer
    // means more than a list that was never made.
    ASSERT_EQ(page.GetTextCodeInfos(&texts), 0);
    page.Texts.clear();
    page.Refuse = true;
    EXPECT_EQ(page.GetTextCodeInfos(&texts), 8);
    EXPECT_EQ(texts, nullptr);

    // ReleaseCachedData frees a list the page holds.
    page.Refuse = false;
    page.Texts = {{7, {{L"x", {3}}}}};
    ASSERT_EQ(page.GetTextUnitInfos(&runs), 0);
    // No other call follows that would replace the list, so the run and its position array have to
    // be freed here or by the page's destructor.
    page.ReleaseCachedData();
}

TEST(PageInfoLists, PathsAndImagesAreListedInDrawingOrder)
{
    FakeDocument doc;
    // Path 100 is a triangle drawn with a red fill and a width of 3; path 101 is a plain square of
    // 4 by 4 that gets no drawing parameters.
    doc.PutResources(PathsRes({{100, "S 0 0 L 10 0 L 10 10 C"}, {101, "R 0 0 4 4"}},
                              "<DrawParams><DrawParam ID=\"12\"><FillColor Value=\"[R #FF #0 #0]\"/>"
                              "<Width>3</Width></DrawParam></DrawParams>"));
    auto page = doc.Open(
        PageXml(Layer(Block(1, Ref(2, 100, "DrawParam=\"12\"") + Ref(3, 101, "CTM=\"1 0 0 1 20 30\"")))));

    XEK_PATHINFOITEM* paths = nullptr;
    ASSERT_EQ(page->GetPathInfos(&paths), 0);
    const auto items = Items(paths);
    ASSERT_EQ(items.size(), 2u);
    const __XEK_PATHOBJECTINFO& first = items[0]->Info;
    // The ID listed is that of the path unit, 100, and not that of the reference that places it,
    // 2.
    EXPECT_EQ(first.ID, 100);
    // The triangle spans 0 to 10 both ways. Half of the width 3 is 1.5, which gives -1.5 to 11.5
    // on each axis.
    ExpectBox(first.Box, -1.5, -1.5, 11.5, 11.5);  // the box holds half the line width
    EXPECT_EQ(first.LineWidth, 3);
    EXPECT_EQ(first.FillColor, 0xFFFF0000u);
    EXPECT_EQ(first.Fill, 1);
    EXPECT_EQ(first.Stroke, 0);
    EXPECT_EQ(first.FillRule, 1);
    // One segment for each command of the path data: S, L, L and C. Segment 1 is therefore "L 10
    // 0", whose first operand is 10.
    ASSERT_EQ(first.SegmentCount, 4u);
    ASSERT_NE(first.Segments, nullptr);
    EXPECT_EQ(first.Segments[1].Operands[0], 10);
    // Without drawing parameters the width keeps the list's default.
    const __XEK_PATHOBJECTINFO& second = items[1]->Info;
    EXPECT_EQ(second.ID, 101);
    EXPECT_EQ(second.LineWidth, 1.0);
    EXPECT_FLOAT_EQ(second.Matrix.e, 20);
    // The square 0 0 4 4 is moved by the reference's CTM to 20 30 24 34. Unlike the first box it
    // is not widened, although the default line width of 1 is reported.
    ExpectBox(second.Box, 20, 30, 24, 34);
    // A right edge below the left one marks the box as empty, which is what a reference without
    // clips reports.
    ExpectBox(second.ClipBox, 0, 0, -1, -1);

    // The page has no images and no text: nothing listed, and the path
    // list stays.
    XEK_IMAGEINFOITEM* images = nullptr;
    EXPECT_EQ(page->GetImageInfos(&images), kXPLPageNoImages);
    EXPECT_EQ(images, nullptr);
    XEK_TEXTCODEINFOITEM* texts = nullptr;
    EXPECT_EQ(page->GetTextCodeInfos(&texts), kXPLPageNoTextCodes);
    EXPECT_EQ(texts, nullptr);
    // Asks again instead of reading the items gathered above, since a new call may replace the
    // list they belong to.
    ASSERT_EQ(page->GetPathInfos(&paths), 0);
    EXPECT_EQ(Items(paths).size(), 2u);

    auto bare = doc.Open("<Page/>", 2, L"/Doc_1/Pages/Page_2.xml");
    EXPECT_EQ(bare->GetPathInfos(&paths), kXPLPageNoPaths);
    EXPECT_EQ(paths, nullptr);
}

TEST(PageInfoLists, ImagesCarryTheirBytesAndAnImageWithoutDataIsStillListed)
{
    FakeDocument doc;
    // Both images are declared in the resources, but only a.png is put into the package. Image 21
    // thus has a description without bytes.
    doc.PutResources("<Res BaseLoc=\".\"><Images>"
                     "<Image ID=\"20\" Width=\"13\" Height=\"7\"><Data><ImageFile>a.png</ImageFile></Data></Image>"
                     "<Image ID=\"21\" Width=\"2\" Height=\"2\"><Data><ImageFile>gone.png</ImageFile></Data></Image>"
                     "</Images></Res>");
    doc.Package.Put(L"/Doc_1/Res/a.png", "not really a picture");
    // The CTM stretches the unit square of the image to 26 by 14, which is the box expected below.
    // The pixel size 13 by 7 does not enter into it.
    auto page = doc.Open(PageXml(Layer(Block(1, Ref(2, 20, "CTM=\"26 0 0 14 0 0\"") + Ref(3, 21)))));
    XEK_IMAGEINFOITEM* images = nullptr;
    ASSERT_EQ(page->GetImageInfos(&images), 0);
    const auto items = Items(images);
    ASSERT_EQ(items.size(), 2u);
    const __XEK_IMAGEOBJECTINFO& shown = items[0]->Info;
    EXPECT_EQ(shown.ID, 20);
    EXPECT_EQ(shown.UnitWidth, 1.0);
    EXPECT_EQ(shown.FileData, 1);
    ExpectBox(shown.Box, 0, 0, 26, 14);
    // The stored bytes are plain text, so the type name cannot have been recognised from the
    // content of the picture.
    EXPECT_STREQ(shown.Data.Name, L"png");
    // The string is built from pointer and length, so the check does not depend on a terminating
    // zero behind the bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(shown.Data.Data), size_t(shown.Data.Length)),
              "not really a picture");
    EXPECT_EQ(items[1]->Info.ID, 21);
    EXPECT_TRUE(items[1]->Info.Data.IsEmpty());

    // The enumerator hands the bytes out and takes them back.
    IXEKImageEnumerator* walk = page->CreateImageEnumerator();
    ASSERT_TRUE(walk->MoveNext());
    __XEK_IMAGEOBJECTINFO info;
    // Success is 0 here, while the run enumerator answers 1 for a run it described. The two return
    // values must not be tested in the same way.
    EXPECT_EQ(walk->GetCurrent(&info), 0);
    EXPECT_FALSE(info.Data.IsEmpty());
    // The bytes are given back record by record, before the enumerator itself is released. The
    // record is left empty and can be used for the next image.
    walk->ReleaseImageRecord(&info);
    EXPECT_TRUE(info.Data.IsEmpty());
    EXPECT_EQ(info.Data.Length, 0);
    ASSERT_TRUE(walk->MoveNext());
    // For an image without bytes the enumerator reports a failure, yet GetImageInfos above still
    // lists the image with empty data.
    EXPECT_NE(walk->GetCurrent(&info), 0);
    page->ReleaseImageEnumerator(walk);
}

TEST(PageEnumerators, RunBoxesAndPositionsFollowTheMatrixUnlessItIsTheIdentity)
{
    XPL_TEXTCODE first;
    first.x = 1;
    first.y = 2;
    first.Text = CUnicodeString(L"ab");
    first.Positions = new double[2]{3, 5};
    first.PositionCount = 2;
    first.Bounds = {3, 0, 7, 4};
    first.UnderLine = true;
    XPL_TEXTCODE empty;
    // The position is stored without any text, to show that the text decides whether positions are
    // handed out.
    empty.Positions = new double[1]{9};
    first.Next = &empty;

    // In the "nearly" row, applying the matrix would give 3 * 1.00005 + 0.00005 = 3.0002, which
    // misses 3 by more than the tolerance of 1e-4; the row passes only if the matrix is skipped.
    // In the "turned" row the bounds reach from 0 to 4, so the middle height is 2 and x becomes 0
    // * 3 - 1 * 2 = -2 for both positions.
    const struct {
        const char* Name;
        __DK_MATRIX Matrix;
        double X0;
        double Positions[2];
    } cases[] = {
        {"identity", {1, 0, 0, 1, 0, 0}, 3, {3, 5}},
        {"nearly the identity", {1.00005f, 0, 0, 1, 0.00005f, 0}, 3, {3, 5}},
        {"moved", {1, 0, 0, 1, 10, 0}, 13, {13, 15}},
        {"turned", {0, 1, -1, 0, 0, 0}, -4, {-2, -2}},  // a position goes through the run's middle height
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        CXEKTextCodeEnumerator codes(&first, &c.Matrix);
        __XEK_TEXTCODEINFO info;
        EXPECT_EQ(codes.GetCurrent(&info), 0);  // nothing before the first step
        ASSERT_TRUE(codes.MoveNext());
        ASSERT_EQ(codes.GetCurrent(&info), 1);
        // X and Y stay the run's own values in all four rows, even where the matrix moves the run
        // by 10. Only the box and the positions are carried through the matrix.
        EXPECT_EQ(info.X, 1);
        EXPECT_EQ(info.Y, 2);
        EXPECT_STREQ(info.Text, L"ab");
        EXPECT_EQ(info.UnderLine, 1);
        EXPECT_EQ(info.HasCharDistance, 0);
        EXPECT_NEAR(info.Box.x0, c.X0, 1e-4);
        ASSERT_NE(info.Positions, nullptr);
        EXPECT_NEAR(info.Positions[0], c.Positions[0], 1e-4);
        EXPECT_NEAR(info.Positions[1], c.Positions[1], 1e-4);
        // A run without text has no positions, whatever it stores.
        ASSERT_TRUE(codes.MoveNext());
        ASSERT_EQ(codes.GetCurrent(&info), 1);
        EXPECT_EQ(info.Positions, nullptr);
        // Asked twice on purpose: a walk that has ended has to stay ended.
        EXPECT_FALSE(codes.MoveNext());
        EXPECT_FALSE(codes.MoveNext());
    }
    // Both runs are locals and are destroyed in reverse order, so the link is cut before the
    // second run goes away and leaves the first one pointing at it.
    first.Next = nullptr;

    // Positions laid out for a shorter text are not handed out.
    XPL_TEXTCODE grown;
    grown.Text = CUnicodeString(L"abc");
    grown.Positions = new double[2]{3, 5};
    grown.PositionCount = 2;
    // A null matrix is accepted and means that there is nothing to apply.
    CXEKTextCodeEnumerator codes(&grown, nullptr);
    __XEK_TEXTCODEINFO info;
    ASSERT_TRUE(codes.MoveNext());
    ASSERT_EQ(codes.GetCurrent(&info), 1);
    EXPECT_EQ(info.Positions, nullptr);
}

// ---- Enumerators -----------------------------------------------------------------------

std::vector<int64_t> WalkRefs(IXEKGraphicRefEnumerator* enumerator)
{
    std::vector<int64_t> ids;
    while (enumerator->MoveNext()) {
        // Checks at every step that both getters name the same object. The cast brings both sides
        // to the interface type before the addresses are compared.
        EXPECT_EQ(static_cast<IXEKGraphicRef*>(enumerator->GetCurrent()), enumerator->GetCurrentRef());
        ids.push_back(enumerator->GetCurrent()->ID);
    }
    return ids;
}

TEST(PageEnumerators, ReferencesAreFilteredByKindActionsAndCustomObjects)
{
    FakeDocument doc;
    doc.PutResources(PathsRes({{100, "R 0 0 4 4"}, {101, "R 0 0 4 4"}, {102, "R 0 0 4 4"}}));
    // Reference 5 sits in a nested block, so finding it shows that the walk goes down into blocks.
    // Reference 6 names unit 999, which the resources do not have.
    auto page = doc.Open(PageXml(
        Layer(Block(1, Ref(2, 100) + Ref(3, 101) + Block(4, Ref(5, 102)) + Ref(6, 999)))));
    // Level 2 has to come first, because the next lines reach the units through their references.
    ASSERT_EQ(page->Load(2), 0);
    page->FindGraphicRef(3)->GetUnit()->Actions = new CXPLActions();
    page->FindGraphicRef(5)->GetUnit()->CustomObjects =
        new std::vector<CXPLCustomObject*>{new CXPLCustomObject(L"App", L"1")};

    // The paths come in document order, with the nested reference 5 after 3. Reference 6 is absent
    // since it has no unit whose kind could match. Each enumerator is made in the table and
    // released in the loop.
    const struct {
        const char* Name;
        IXEKGraphicRefEnumerator* Enumerator;
        std::vector<int64_t> IDs;
    } cases[] = {
        {"paths", page->CreateGraphicRefEnumerator(kXPLUnitPath), {2, 3, 5}},
        {"videos", page->CreateGraphicRefEnumerator(kXPLUnitVideo), {}},
        {"actions", page->CreateActionRefEnumerator(), {3}},
        {"custom objects", page->CreateCustomObjectRefEnumerator(), {5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NE(c.Enumerator, nullptr);
        EXPECT_EQ(WalkRefs(c.Enumerator), c.IDs);
        EXPECT_FALSE(c.Enumerator->MoveNext());
        EXPECT_EQ(c.Enumerator->GetCurrent(), nullptr);
        page->ReleaseGraphicRefEnumerator(c.Enumerator);
    }
    // Releasing null has to be harmless, so that a caller may pass on an enumerator it was
    // refused.
    page->ReleaseGraphicRefEnumerator(nullptr);

    // Composites are not entered unless the caller asks for it. The first reference has no CTM, so
    // the matrix reported for it has the scale 1.
    IXEKGraphicRefEnumerator* all = page->CreateGraphicRefEnumerator(0);
    EXPECT_FALSE(all->GetEnterComposites());
    all->SetEnterComposites(true);
    EXPECT_TRUE(all->GetEnterComposites());
    ASSERT_TRUE(all->MoveNext());
    EXPECT_FLOAT_EQ(all->GetCurrentMatrix()->a, 1);
    page->ReleaseGraphicRefEnumerator(all);

    // A page without content walks nothing; nothing is described before
    // the first step.
    auto bare = doc.Open("<Page/>", 2, L"/Doc_1/Pages/Page_2.xml");
    delete bare->Content;
    // The pointer has to be cleared along with the delete, or the enumerators and the page's
    // destructor would work on a freed content.
    bare->Content = nullptr;
    IXEKPathEnumerator* paths = bare->CreatePathEnumerator();
    ASSERT_NE(paths, nullptr);
    __XEK_PATHOBJECTINFO info;
    // A marker value: if it survives GetCurrent, the record was not touched before the first step.
    info.ID = -1;
    EXPECT_EQ(paths->GetCurrent(&info), 0u);
    EXPECT_EQ(info.ID, -1);
    EXPECT_FALSE(paths->MoveNext());
    bare->ReleasePathEnumerator(paths);
    IXEKTextEnumerator* texts = bare->CreateTextEnumerator();
    ASSERT_NE(texts, nullptr);
    EXPECT_FALSE(texts->MoveNext());
    EXPECT_EQ(texts->CreateTextCodeEnumerator(), nullptr);
    bare->ReleaseTextEnumerator(texts);
    IXEKImageEnumerator* images = bare->CreateImageEnumerator();
    EXPECT_FALSE(images->MoveNext());
    bare->ReleaseImageEnumerator(images);
}

// Answers 0 to every request, which the page takes as a refusal, and notes what was asked so that
// the test can compare the requests.
class NoReadingDocument : public FakeDocument {
public:
    int RequestEdit(int kind, void* argument) override
    {
        // The argument is a small number carried in a pointer. Going through intptr_t first avoids
        // narrowing the pointer directly to an int.
        Asked.emplace_back(kind, static_cast<int>(reinterpret_cast<intptr_t>(argument)));
        return 0;
    }
    std::vector<std::pair<int, int>> Asked;
};

TEST(PageEnumerators, TheDocumentDecidesWhetherUnitsMayBeRead)
{
    NoReadingDocument doc;
    auto page = doc.Open(PageXml(""));
    EXPECT_EQ(page->CreateTextEnumerator(), nullptr);
    EXPECT_EQ(page->CreatePathEnumerator(), nullptr);
    EXPECT_EQ(page->CreateImageEnumerator(), nullptr);
    // One request per enumerator, in the order of the three calls: the kind stays 4 and the
    // argument differs for text, paths and images. An exact match also shows that opening the page
    // asked nothing.
    EXPECT_EQ(doc.Asked, (std::vector<std::pair<int, int>>{{4, 1}, {4, 2}, {4, 4}}));
    XEK_PATHINFOITEM* paths = nullptr;
    // The list passes the refusal on as 8, the same code that a null text enumerator gives.
    EXPECT_EQ(page->GetPathInfos(&paths), 8);
}

// ---- Set operations --------------------------------------------------------------------

XPLSETATTRIBUTEOP* Record(const wchar_t* name, const wchar_t* value, std::vector<int64_t> ids)
{
    auto* record = new XPLSETATTRIBUTEOP();
    record->Name = CUnicodeString(name);
    record->Value = CUnicodeString(value);
    record->RefIDs = new std::vector<int64_t>(std::move(ids));
    return record;
}

size_t NodeCount(CXPLGraphicRef* reference)
{
    // The animation state may be absent, for instance on a reference that was never given a node,
    // and that counts as no nodes.
    return reference->GetAnimationState() != nullptr ? reference->GetAnimationState()->SetNodes.size() : 0;
}

TEST(PageSetOperations, BoundNodesChangeEachDrawingAndPutTheModelBack)
{
    FakeDocument doc;
    doc.PutResources(PathsRes({{100, "R 0 0 10 10"}, {101, "R 0 0 10 10"}},
                              "<DrawParams><DrawParam ID=\"12\"/></DrawParams>"));
    auto page = doc.Open(PageXml(Layer(Block(1, Ref(2, 100) + Ref(3, 101, "DrawParam=\"12\" CTM=\"1 0 0 1 50 0\"")))));
    CXPLGraphicRef* moved = page->FindGraphicRef(2);
    CXPLGraphicRef* coloured = page->FindGraphicRef(3);
    ASSERT_NE(moved, nullptr);
    ASSERT_NE(coloured, nullptr);

    // Made on the heap so that it can be destroyed between binding and drawing.
    auto set = std::make_unique<CXPLSetActionOp>();
    set->Attributes = new std::vector<XPLSETATTRIBUTEOP*>{
        Record(L"_Offset", L"5 6", {2, 77}),         // 77 is on no reference
        Record(L"FillColor", L"[R #0 #FF #0]", {3}),
        Record(L"_Scale", L"", {2}),                  // an empty value makes no node
        Record(L"FillColor", L"#1", {2}),            // nor does a value that is no colour
        Record(L"NoSuchAttribute", L"1", {2, 3}),
    };
    // Binding succeeds although some records lead to no node: an unknown reference, an unusable
    // value or an unknown name is passed over and does not stop the rest.
    ASSERT_EQ(page->BindSetOperations(set.get()), 0);
    EXPECT_EQ(page->Flags & kXPLPageFlagSetBound, kXPLPageFlagSetBound);
    EXPECT_EQ(NodeCount(moved), 1u);
    EXPECT_EQ(NodeCount(coloured), 1u);

    // Nodes outlive the operation that made them.
    set.reset();
    CXPLDrawParam* param = coloured->GetDrawParamUnit();
    // The second pass has to give the same result as the first. A node that left its offset or
    // colour behind would show up there.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        Output output;
        ASSERT_EQ(page->Draw(&output, kIdentity, nullptr, nullptr), 0);
        const auto fills = output.CallsNamed("FillPath");
        ASSERT_EQ(fills.size(), 2u);
        EXPECT_EQ(FillOrder(output), "5,6 50,0");
        EXPECT_NE(fills[1].detail.find("brush=#ff00ff00"), std::string::npos) << fills[1].detail;
        // Starts from -1, so that a 0 read back must have been written by the call.
        double x = -1;
        double y = -1;
        moved->GetAnimationOffset(&x, &y);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        // The colour reached the output, but the drawing parameter is again without one, so it was
        // put in for the drawing and taken out afterwards.
        EXPECT_FALSE(param->HasFillColor);
    }

    // A second operation on the same attribute replaces the node (the old
    // one is freed); a scale and a stroke colour add their own.
    CXPLSetActionOp again;
    again.Attributes = new std::vector<XPLSETATTRIBUTEOP*>{
        Record(L"_Offset", L"1 1", {2}),
        Record(L"_Scale", L"2", {2}),
        Record(L"StrokeColor", L"[R #0 #0 #FF]", {3}),
    };
    ASSERT_EQ(page->BindSetOperations(&again), 0);
    // The offset node was replaced and the scale node added: 1 + 1 = 2. On the other reference the
    // stroke colour joins the fill colour bound earlier.
    EXPECT_EQ(NodeCount(moved), 2u);
    EXPECT_EQ(NodeCount(coloured), 2u);
    Output output;
    ASSERT_EQ(page->Draw(&output, kIdentity, nullptr, nullptr), 0);
    // An offset of 1,1 shows replacement. If the old node were still at work beside the new one,
    // 5,6 or a sum such as 6,7 would appear.
    EXPECT_EQ(FillOrder(output), "1,1 50,0");
    EXPECT_EQ(moved->GetAnimationScale(), 1.0);

    // Without a list nothing is bound.
    CXPLSetActionOp empty;
    EXPECT_EQ(page->BindSetOperations(&empty), kXPLPageNoSetOperations);
    EXPECT_EQ(page->BindSetOperations(nullptr), kXPLPageNoSetOperations);
    // Belongs to no operation, so the test deletes it itself. Both calls below fail, which leaves
    // the record unused.
    XPLSETATTRIBUTEOP* lone = Record(L"_Offset", L"1 1", {2});
    EXPECT_EQ(CXPLGraphicRef::AddSetActionNodes(nullptr, lone), kXPLGraphicRefSetNodesNoTarget);
    EXPECT_EQ(CXPLGraphicRef::AddSetActionNodes(page.get(), nullptr), kXPLGraphicRefSetNodesNoTarget);
    delete lone;
}

TEST(PageSetOperations, NodesAreMadeOnlyForWhatThePageCanChange)
{
    FakeDocument doc;
    doc.PutResources(PathsRes({{100, "R 0 0 10 10"}}));
    auto page = doc.Open(PageXml(Layer(Block(1, Ref(2, 100) + Ref(3, 999)))));
    ASSERT_EQ(page->Load(2), 0);
    CXPLGraphicRef* path = page->FindGraphicRef(2);
    // A reference without a unit or a page: it must get no node for any record, even one that fits
    // the path.
    CXPLGraphicRef unbound;

    // An offset that does not read makes no node, while a scale that does not read still makes
    // one, since its number falls back to 0. An empty colour makes none.
    const struct {
        const wchar_t* Name;
        const wchar_t* Value;
        bool OnPath;
    } cases[] = {
        {L"_Offset", L"3 4", true},
        {L"_Offset", L"x", false},
        {L"_Rotate", L"90", true},
        {L"_Scale", L"abc", true},
        {L"StrokeColor", L"[G #80]", true},
        {L"StrokeColor", L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(druxtest::Narrow(c.Name));
        std::unique_ptr<XPLSETATTRIBUTEOP> record(Record(c.Name, c.Value, {2}));
        std::unique_ptr<IXPLActionSetNode> node(CreateActionSetNode(path, record.get()));
        EXPECT_EQ(node != nullptr, c.OnPath);
        EXPECT_EQ(CreateActionSetNode(&unbound, record.get()), nullptr);
    }
    // A number that does not read is 0; what is set goes back on restore.
    std::unique_ptr<XPLSETATTRIBUTEOP> record(Record(L"_Scale", L"abc", {2}));
    std::unique_ptr<IXPLActionSetNode> node(CreateActionSetNode(path, record.get()));
    // ApplyNew and Restore belong together: the node remembers the earlier scale, 1, while the
    // reference holds the new one.
    node->ApplyNew();
    EXPECT_EQ(path->GetAnimationScale(), 0);
    node->Restore();
    EXPECT_EQ(path->GetAnimationScale(), 1);
}

// ---- Binding at level 2 ----------------------------------------------------------------

class FailingOperation : public CXPLGotoActionOp {
public:
    // Ignores the lookup and gives back whatever the test has set, so the outcome of each step in
    // the walk can be chosen freely.
    int Resolve(IXPLResourceLookup*) override { return Answer; }
    int Answer = 1;
};

TEST(PageBinding, ActionsBindAndTimeLinesStopAtLevelTwo)
{
    for (const uint8_t stop : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(stop);
        FakeDocument doc;
        // The setting has to be in place before the page is loaded to level 2, because that is
        // when the time lines take it over.
        doc.Context->StopTimeLines = stop;
        doc.PutResources(PathsRes({{100, "R 0 0 10 10"}}));
        auto page = doc.Open(PageXml(Layer(Block(1, Ref(2, 100))), "",
                                     "<PageRes>../Res/Page.xml</PageRes><Actions><Action Event=\"CLICK\"><Set>"
                                     "<Attribute Name=\"Point[2].Color\" Value=\"[G #0]\" RefIDs=\"[2]\"/>"
                                     "<Attribute Name=\"_offset\" Value=\"5 6\" RefIDs=\"[2]\"/>"
                                     "</Set></Action></Actions>"));
        // The page keeps a single time line and a list of further ones. Both are filled by hand so
        // that stopping can be checked in each place.
        page->TimeLine = new CXPLTimeLine();
        page->TimeLineEx = new std::vector<CXPLTimeLine*>{new CXPLTimeLine()};
        ASSERT_NE(page->Actions, nullptr);
        auto* set = dynamic_cast<CXPLSetActionOp*>((*(*page->Actions->Actions)[0]->Operations)[0]);
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set->Attributes->size(), 2u);
        // Still 0 after opening: the names are turned into codes by the load to level 2 further
        // down.
        EXPECT_EQ((*set->Attributes)[0]->AttributeCode, 0);

        ASSERT_EQ(page->Load(2), 0);
        EXPECT_EQ(page->TimeLine->Stopped, stop != 0);
        EXPECT_EQ(page->TimeLineEx->front()->Stopped, stop != 0);
        // The Set operation's records took their identifiers from their
        // names (the case of the letters does not matter).
        EXPECT_EQ((*set->Attributes)[0]->AttributeCode, 0x02112420);
        EXPECT_EQ((*set->Attributes)[0]->AttributeIndex, 2u);
        EXPECT_EQ((*set->Attributes)[1]->AttributeCode, kXPLSetAttrOffset);

        // The page's own Set operation, bound: only the offset fits a path.
        ASSERT_EQ(page->BindSetOperations(set), 0);
        EXPECT_EQ(NodeCount(page->FindGraphicRef(2)), 1u);
        Output output;
        ASSERT_EQ(page->Draw(&output, kIdentity, nullptr, nullptr), 0);
        EXPECT_EQ(FillOrder(output), "5,6");
    }

    // The walk stops at the first failure; a generic one gets the walk's code.
    CXPLActions actions;
    EXPECT_EQ(actions.VisitOperations(nullptr), 5);
    CXPLResourceChainLookup lookup(nullptr, nullptr);
    EXPECT_EQ(actions.VisitOperations(&lookup), 0);
    auto* failing = new FailingOperation();
    auto* after = new FailingOperation();
    // The second operation succeeds. If the walk went on past the first failure and kept the last
    // answer, it would wrongly end with 0.
    after->Answer = 0;
    auto* action = new CXPLAction();
    action->Operations = new std::vector<CXPLActionOp*>{failing, after};
    actions.Actions = new std::vector<CXPLAction*>{action};
    EXPECT_EQ(actions.VisitOperations(&lookup), kXPLVisitOperationFailed);
    failing->Answer = 1234;
    // The generic 1 was replaced by the walk's own code above, but a specific code such as 1234
    // reaches the caller unchanged.
    EXPECT_EQ(actions.VisitOperations(&lookup), 1234);
    failing->Answer = 0;
    EXPECT_EQ(actions.VisitOperations(&lookup), 0);
}

}  // namespace
