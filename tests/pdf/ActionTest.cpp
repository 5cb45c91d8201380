// Actions and destinations: every form of an explicit destination, go-to
// targets on plain, cropped and rotated pages, named destinations, remote
// go-tos, launches and URIs with their limits, the other kinds, and the
// name-tree search with hostile trees.
#include "DocumentTestSupport.h"
#include "OutlineTestSupport.h"

#include "pdf/document/DLAction.h"
#include "pdf/document/DLOutline.h"
#include "pdf/document/DPKOutline.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using pdfdoc::MemoryDoc;
using pdfoutline::FlatOutline;
using pdfoutline::OutlineFile;

// A document of `pages` pages whose objects 100, 101, ... are the values
// given (object 100 doubles as an outline root without items).
class ValueDoc {
public:
    // The position in values fixes the object number, so an entry that refers to another, such as
    // 101 0 R, breaks when something is inserted before it.
    explicit ValueDoc(const std::vector<std::string>& values, int32_t pages = 5, const std::string& catalogExtra = "",
                      const std::vector<std::string>& pageBodies = {})
        : m_doc(OutlineFile(pages, values, catalogExtra, pageBodies))
    {
    }
    bool Opened() { return m_doc.Opened() == 1; }
    // Index 0 is object 100. The result is a handle of any type, and the functions under test have
    // to cope with whatever the value turns out to be.
    CDPKObjectHandle Value(int32_t index) { return m_doc.Doc().GetParser()->GetObject(100 + index, 0); }
    CDLCatalog* Catalog() { return m_doc.Catalog(); }

private:
    MemoryDoc m_doc;
};

// A destination is an array of page, fit name and numbers. Parsing only records what is written: a
// page reference gives its object number with pageIsObject set, a plain integer is kept as a page
// index, and neither is turned into a page number here. A null or absent coordinate of XYZ, FitH
// or FitV is allowed and clears its flag; a value of another type refuses the destination.
TEST(PdfActions, EveryFormOfAnExplicitDestination)
{
    // Page 1 is object 3.
    const struct {
        std::string value;
        int32_t ok;
        int32_t fit;
        uint8_t pageIsObject;
        int32_t page;
        // The order of FitR's four numbers. FitH and FitBH fill only top, FitV and FitBV only
        // left, and XYZ gives left, top and zoom. Zoom has no flag: null and absent both read as
        // 0.
        double left, bottom, right, top, zoom;
        // These run left, top, right, bottom, unlike the coordinates before them: FitH 50 fills
        // the fourth coordinate but sets the second flag.
        uint8_t hasLeft, hasTop, hasRight, hasBottom;
    } cases[] = {
        {"[3 0 R /XYZ 100 700 null]", 1, kDPKFitXYZ, 1, 3, 100, 0, 0, 700, 0, 1, 1, 0, 0},
        {"[3 0 R /XYZ 1.5 null 2]", 1, kDPKFitXYZ, 1, 3, 1.5, 0, 0, 0, 2, 1, 0, 0, 0},
        {"[3 0 R /XYZ]", 1, kDPKFitXYZ, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"[3 0 R /XYZ (left) 1]", 0, kDPKFitXYZ, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"[3 /Fit]", 1, kDPKFit, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"[3 0 R /FitB]", 1, kDPKFitB, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"[3 0 R /FitH 50]", 1, kDPKFitH, 1, 3, 0, 0, 0, 50, 0, 0, 1, 0, 0},
        {"[3 0 R /FitBH null]", 1, kDPKFitBH, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"[3 0 R /FitV 8]", 1, kDPKFitV, 1, 3, 8, 0, 0, 0, 0, 1, 0, 0, 0},
        {"[3 0 R /FitBV 9.5]", 1, kDPKFitBV, 1, 3, 9.5, 0, 0, 0, 0, 1, 0, 0, 0},
        {"[3 0 R /FitV /x]", 0, kDPKFitV, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"[3 0 R /FitR 10 20 300 400]", 1, kDPKFitR, 1, 3, 10, 20, 300, 400, 0, 1, 1, 1, 1},
        {"[3 0 R /FitR 10 20 null 400]", 0, kDPKFitR, 1, 3, 10, 20, 0, 0, 0, 0, 0, 0, 0},
        {"[3 0 R /FitR 10 20 300]", 0, kDPKFitR, 1, 3, 10, 20, 300, 0, 0, 0, 0, 0, 0},
        // A destination dictionary stands for its D.
        {"<< /D [2 /Fit] >>", 1, kDPKFit, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        // A page dictionary written in place has no number.
        {"[<< /Type /Page >> /Fit]", 1, kDPKFit, 1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"[3 0 R /Zoom 2]", 0, 0, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"[3 0 R (Fit)]", 0, 0, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"[(page) /Fit]", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"<< /D (x) >>", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"(chapter)", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    std::vector<std::string> values;
    for (const auto& c : cases)
        values.push_back(c.value);
    ValueDoc document(values);
    ASSERT_TRUE(document.Opened());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.value);
        DPK_DEST dest;
        ASSERT_EQ(DLParseDest(&dest, document.Value(static_cast<int32_t>(i))), c.ok);
        EXPECT_EQ(dest.valid, c.ok);
        // The flags are compared for refused destinations too, where each must be 0. FitR
        // therefore may not set a flag until all four numbers are read: 10 20 null 400 ends with
        // none set.
        EXPECT_EQ(dest.hasLeft, c.hasLeft);
        EXPECT_EQ(dest.hasTop, c.hasTop);
        EXPECT_EQ(dest.hasRight, c.hasRight);
        EXPECT_EQ(dest.hasBottom, c.hasBottom);
        // In rows with ok 0 the columns for fit, page and coordinates are not compared, so they
        // promise nothing about what a refused destination holds.
        if (!c.ok)
            continue;
        EXPECT_EQ(dest.fit, c.fit);
        EXPECT_EQ(dest.pageIsObject, c.pageIsObject);
        EXPECT_EQ(dest.page, c.page);
        EXPECT_DOUBLE_EQ(dest.left, c.left);
        EXPECT_DOUBLE_EQ(dest.bottom, c.bottom);
        EXPECT_DOUBLE_EQ(dest.right, c.right);
        EXPECT_DOUBLE_EQ(dest.top, c.top);
        EXPECT_DOUBLE_EQ(dest.zoom, c.zoom);
    }
}

// The go-to target of an outline item.
int32_t GoToTarget(IDPKOutline* outline, int32_t id, DPK_GOTOTARGET* target)
{
    *target = DPK_GOTOTARGET{};
    return outline->GetAction(id, 0, nullptr, target);
}

// Pages 1 to 4 are objects 3 to 6. The crop box leaves a visible area 500 wide and 600 high, with
// its corner at 50, 100.
TEST(PdfActions, GoToTargetsMoveIntoTheVisibleAreaOfTheirPage)
{
    // Page 1 plain, page 2 cropped, page 3 cropped and rotated by 90
    // degrees, page 4 by 270 degrees.
    const std::vector<std::string> pages = {
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /CropBox [50 100 550 700] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /CropBox [50 100 550 700] /Rotate 90 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /CropBox [50 100 550 700] /Rotate -90 >>",
    };
    const std::vector<std::string> items = {
        "/Dest [3 0 R /XYZ 100 200 1.5]", "/Dest [4 0 R /XYZ 100 200 null]", "/Dest [5 0 R /XYZ 100 200 null]",
        "/Dest [6 0 R /FitR 100 150 300 400]", "/Dest [3 /Fit]", "/Dest [9 /Fit]",
    };
    MemoryDoc document(OutlineFile(4, FlatOutline(items), "", pages));
    IDPKOutline* outline = document.Doc().GetOutline();
    ASSERT_NE(outline, nullptr);
    // The outline tests walk to the first child of the root before they ask by id. The ids then
    // count the items from 1 in the order of the list.
    DPK_OUTLINEITEM item;
    ASSERT_EQ(outline->GetRelative(0, &item, kDPKOutlineFirstChild), 1);

    // The corners are left, bottom, right, top, and a missing one enters the sum as 0. Item 2: 100
    // - 50, 0 - 100, 0 - 50 and 200 - 100 give 50, -100, -50, 100. Item 3 starts from the same
    // four numbers, and each point x, y becomes y, 500 - x: 50, -100 turns into -100, 450, and
    // -50, 100 into 100, 550.
    const struct {
        int32_t id;
        int64_t page;
        int32_t fit;
        double x1, y1, x2, y2;
        float zoom;
    } cases[] = {
        // The media box is the visible area: the numbers stay.
        {1, 1, kDPKFitXYZ, 100, 0, 0, 200, 1.5f},
        // Cropped: moved by the crop box's lower-left corner.
        {2, 2, kDPKFitXYZ, 50, -100, -50, 100, 0},
        // Rotated by 90: the axes exchanged within the 500 units the
        // visible area is high once turned.
        {3, 3, kDPKFitXYZ, -100, 450, 100, 550, 0},
        {4, 4, kDPKFitR, 50, 450, 300, 250, 0},
        // [3 /Fit] names the fourth page (turned by 270 degrees).
        {5, 4, kDPKFit, -100, 550, -100, 550, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        DPK_GOTOTARGET target;
        ASSERT_EQ(GoToTarget(outline, c.id, &target), 1);
        EXPECT_EQ(target.page, c.page);
        EXPECT_EQ(target.fit, c.fit);
        EXPECT_DOUBLE_EQ(target.x1, c.x1);
        EXPECT_DOUBLE_EQ(target.y1, c.y1);
        EXPECT_DOUBLE_EQ(target.x2, c.x2);
        EXPECT_DOUBLE_EQ(target.y2, c.y2);
        EXPECT_FLOAT_EQ(target.zoom, c.zoom);
    }
    DPK_GOTOTARGET target;
    ASSERT_EQ(GoToTarget(outline, 1, &target), 1);
    // A coordinate alone does not tell whether it was given: the missing right side reads 0 on the
    // plain page and -50 on the cropped one. Only the flags tell the two apart.
    EXPECT_EQ(target.hasLeft, 1);
    EXPECT_EQ(target.hasTop, 1);
    EXPECT_EQ(target.hasRight, 0);
    // A page the document does not have has no target.
    EXPECT_EQ(GoToTarget(outline, 6, &target), 0);
    // The kind of the action is still known when its page does not exist; only the request for a
    // target fails.
    int32_t type = -1;
    ASSERT_EQ(outline->GetAction(6, 0, &type, nullptr), 1);
    EXPECT_EQ(type, kDPKActionGoTo);
}

// A name object is looked up in the catalog's Dests dictionary, a string in the name tree under
// Names. Either way the value found is parsed like an explicit destination.
TEST(PdfActions, NamedDestinationsResolveThroughDestsAndTheNameTree)
{
    const std::vector<std::string> items = {
        "/Dest /fromDests", "/Dest (fromTree)", "/A << /S /GoTo /D (missing) >>",
        "/Dest <FEFF004B>",  // a UTF-16 name, matched by its bytes
        "/Dest (broken)",
    };
    std::vector<std::string> objects = FlatOutline(items);
    // Pads the outline's objects to the numbers 100 to 109, so that the tree pushed next becomes
    // object 110, the number the catalog refers to.
    objects.resize(10);
    // The keys have to be in byte order for the bisection: b is 62 hex, f is 66, and the UTF-16
    // name starts with FE.
    objects.push_back(
        "<< /Names [(broken) [4 0 R /FitR 1] (fromTree) [5 0 R /FitH 7] <FEFF004B> [4 0 R /Fit]] >>");
    // The padding left empty strings, which are no object bodies.
    for (auto& object : objects)
        if (object.empty())
            object = "null";
    MemoryDoc document(OutlineFile(4, objects, "/Dests << /fromDests [6 0 R /Fit] >> /Names << /Dests 110 0 R >>"));
    IDPKOutline* outline = document.Doc().GetOutline();
    DPK_OUTLINEITEM item;
    ASSERT_EQ(outline->GetRelative(0, &item, kDPKOutlineFirstChild), 1);
    // By item: object 6 is page 4, object 5 is page 3, the missing name has no page, object 4 is
    // page 2, and the broken value has no page although its array names one. 0 stands for no page.
    const int32_t pages[] = {4, 3, 0, 2, 0};
    for (int32_t id = 1; id <= 5; ++id)
        EXPECT_EQ(outline->GetDestPageNumber(id), pages[id - 1]) << id;
    DPK_GOTOTARGET target;
    EXPECT_EQ(GoToTarget(outline, 3, &target), 0);
    // A name whose value cannot be parsed is looked up again, and fails again.
    EXPECT_EQ(GoToTarget(outline, 5, &target), 0);
    EXPECT_EQ(GoToTarget(outline, 5, &target), 0);
}

// The action of the value at the index, made with the base.
std::unique_ptr<CDLAction> ActionOf(ValueDoc& document, int32_t index, const std::string& base = "")
{
    // Gives null when the value is not an action at all; the caller owns the result otherwise.
    return CDLAction::Create(document.Value(index), document.Catalog(), base);
}

// A URI has a scheme when a colon comes before any slash, and is then left alone. Otherwise it is
// joined to the base with a single slash: one is added if neither side has it, and one dropped if
// both do. After a base that ends in a question mark, the leading slash goes as well. A zero byte
// ends the URI, and a value that is not a string gives an empty one even when there is a base.
TEST(PdfActions, URIsJoinTheirBaseUnlessTheyHaveASchemeAndStayWithinTheirFields)
{
    const struct {
        std::string uri;
        std::string base;
        std::string joined;
    } cases[] = {
        {"(http://example.org/a)", "", "http://example.org/a"},
        {"(http://example.org/a)", "http://base/", "http://example.org/a"},
        {"(mailto:me@example.org)", "http://base/d", "mailto:me@example.org"},
        // A scheme this reader would never open is reported all the same.
        {"(javascript:go\\(\\))", "http://base/", "javascript:go()"},
        {"(page.html)", "http://base/dir/", "http://base/dir/page.html"},
        {"(/page.html)", "http://base/dir/", "http://base/dir/page.html"},
        {"(page.html)", "http://base/dir", "http://base/dir/page.html"},
        {"(/page.html)", "http://base/dir", "http://base/dir/page.html"},
        {"(/q=1)", "http://base/find?", "http://base/find?q=1"},
        // The first of "/" and ":" is a slash: relative.
        {"(a/b:c)", "http://base/", "http://base/a/b:c"},
        {"(a\\000b)", "", "a"},
        {"/NotAString", "http://base/", ""},
    };
    std::vector<std::string> values;
    for (const auto& c : cases)
        values.push_back("<< /S /URI /URI " + c.uri + " >>");
    // These two come after the table, so their indices are the table's size and the one after it.
    // 2046 characters are the most that fit.
    values.push_back("<< /S /URI /URI (" + std::string(2046, 'u') + ") >>");
    values.push_back("<< /S /URI /URI (" + std::string(2047, 'u') + ") >>");
    ValueDoc document(values);
    ASSERT_TRUE(document.Opened());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].uri + " on " + cases[i].base);
        auto action = ActionOf(document, static_cast<int32_t>(i), cases[i].base);
        ASSERT_NE(action, nullptr);
        ASSERT_EQ(action->GetType(), kDPKActionURI);
        // The cast is valid only because the type check above ends the test on any other kind.
        EXPECT_EQ(static_cast<CDLActionLinkURI*>(action.get())->GetURI(), cases[i].joined);
        // Kept on the heap because the record is large: its uri field alone holds 2046 characters
        // and a terminator.
        auto target = std::make_unique<DPK_URITARGET>();
        ASSERT_EQ(action->GetTarget(target.get()), 1);
        // Widening character by character is enough here, as the expected addresses are plain
        // ASCII.
        const std::wstring wide(cases[i].joined.begin(), cases[i].joined.end());
        EXPECT_EQ(std::wstring(target->uri), wide);
        EXPECT_EQ(std::wstring(target->address), wide);
    }
    auto longest = std::make_unique<DPK_URITARGET>();
    EXPECT_EQ(ActionOf(document, static_cast<int32_t>(std::size(cases)))->GetTarget(longest.get()), 1);
    EXPECT_EQ(std::wstring(longest->uri).size(), 2046u);
    // One byte more is refused, not cut.
    auto refused = std::make_unique<DPK_URITARGET>();
    EXPECT_EQ(ActionOf(document, static_cast<int32_t>(std::size(cases)) + 1)->GetTarget(refused.get()), 0);
    EXPECT_EQ(refused->uri[0], 0);
    EXPECT_EQ(ActionOf(document, 0)->GetTarget(nullptr), 0);
}

TEST(PdfActions, LaunchesAndRemoteGoTosReportTheirFilesWithinTheirFields)
{
    // The extension adds four characters, so the names come to 1022 and 1023 in all: the longest
    // that fits its field and the first that does not.
    const std::string name1022(1018, 'n'), name1023(1019, 'n');
    const std::vector<std::string> values = {
        "<< /S /Launch /F (notes.txt) >>",
        "<< /S /Launch /F << /F (plain.txt) /Win (windows.exe) >> >>",
        "<< /S /Launch /Win << /F (app.exe) /P (-x --y) >> >>",
        "<< /S /Launch /F (" + name1022 + ".txt) >>",
        "<< /S /Launch /F (" + name1023 + ".txt) >>",
        "<< /S /Launch /Win << /F (a.exe) /P (" + std::string(1023, 'p') + ") >> >>",
        "<< /S /GoToR /F (other.pdf) /D [0 /FitH 5] /NewWindow false >>",
        "<< /S /GoToR /F << /F (" + name1023 + ".pdf) >> /D [0 /Fit] >>",
    };
    ValueDoc document(values);
    ASSERT_TRUE(document.Opened());
    // In a file specification the Win entry wins over F, as row 1 shows. In row 5 the file name
    // would fit, but the parameters are one character too long, and the whole launch is refused
    // with both fields left empty.
    const struct {
        int32_t index;
        int32_t answer;
        std::wstring file;
        std::wstring parameters;
    } launches[] = {
        {0, 1, L"notes.txt", L""},
        {1, 1, L"windows.exe", L""},
        {2, 1, L"app.exe", L"-x --y"},
        {3, 1, std::wstring(1018, L'n') + L".txt", L""},
        {4, 0, L"", L""},
        {5, 0, L"", L""},
    };
    for (const auto& l : launches) {
        SCOPED_TRACE(l.index);
        auto action = ActionOf(document, l.index);
        ASSERT_EQ(action->GetType(), kDPKActionLaunch);
        auto target = std::make_unique<DPK_LAUNCHTARGET>();
        // A leftover that GetTarget has to clear even when it refuses, which rows 4 and 5 check.
        target->reserved = 7;
        ASSERT_EQ(action->GetTarget(target.get()), l.answer);
        EXPECT_EQ(target->reserved, 0);
        EXPECT_EQ(std::wstring(target->fileName), l.file);
        EXPECT_EQ(std::wstring(target->parameters), l.parameters);
    }

    auto remote = ActionOf(document, 6);
    ASSERT_EQ(remote->GetType(), kDPKActionGoToR);
    auto target = std::make_unique<DPK_GOTORTARGET>();
    // Neither 0 nor 1, so the 0 below must come from the file's false.
    target->newWindow = 9;
    ASSERT_EQ(remote->GetTarget(target.get()), 1);
    EXPECT_EQ(target->newWindow, 0);
    EXPECT_EQ(std::wstring(target->fileName), L"other.pdf");
    // The destination gives page index 0, while the record counts pages from 1.
    EXPECT_EQ(target->target.page, 1);
    EXPECT_EQ(target->target.fit, kDPKFitH);
    // A file name too long for its field is left out; the rest is given.
    auto longName = ActionOf(document, 7);
    auto second = std::make_unique<DPK_GOTORTARGET>();
    ASSERT_EQ(longName->GetTarget(second.get()), 1);
    // This action has no NewWindow entry, and its absence is reported as 1.
    EXPECT_EQ(second->newWindow, 1);
    EXPECT_EQ(second->fileName[0], 0);
    EXPECT_EQ(second->target.page, 1);
}

// A kind the reader does not handle still gives an action, of the unknown type. A type that is not
// a name, a dictionary without a type, and an array give none.
TEST(PdfActions, NamedAndUnknownKindsAndWhatIsNoAction)
{
    ValueDoc document({"<< /S /Named /N /NextPage >>", "<< /S /Thread /D 1 >>", "<< /S (GoTo) >>",
                       "<< /D [0 /Fit] >>", "[/S /GoTo]"});
    ASSERT_TRUE(document.Opened());
    auto named = ActionOf(document, 0);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->GetType(), kDPKActionNamed);
    // Pins the number itself and not just the constant, since GetAction hands it out as a plain
    // integer.
    EXPECT_EQ(named->GetType(), 10);
    // One integer is all the room offered, so a named action must succeed without filling in a
    // record.
    int32_t dummy = 0;
    EXPECT_EQ(named->GetTarget(&dummy), 1);
    EXPECT_EQ(named->GetTarget(nullptr), 0);
    EXPECT_EQ(named->GetDest(), nullptr);
    auto unknown = ActionOf(document, 1);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->GetType(), kDPKActionUnknown);
    for (int32_t index : {2, 3, 4})
        EXPECT_EQ(ActionOf(document, index), nullptr) << index;

    // In an outline: the type without a record.
    MemoryDoc outlined(OutlineFile(2, FlatOutline({"/A << /S /Named /N /FirstPage >>", "/A << /S (x) >>"})));
    IDPKOutline* outline = outlined.Doc().GetOutline();
    DPK_OUTLINEITEM item;
    ASSERT_EQ(outline->GetRelative(0, &item, kDPKOutlineFirstChild), 1);
    int32_t type = -1;
    ASSERT_EQ(outline->GetAction(1, 0, &type, nullptr), 1);
    EXPECT_EQ(type, 10);
    // Item 2 has a string as its type and therefore no action; id 0 is the root, which has none
    // either.
    EXPECT_EQ(outline->GetAction(2, 0, &type, nullptr), 0);
    EXPECT_EQ(outline->GetAction(0, 0, &type, nullptr), 0);
}

TEST(PdfNameTree, BisectionFindsKeysAndHostileTreesEnd)
{
    // 100: a tree of two leaves with limits; 103: a node that lists itself
    // among its kids; 104 and 105: kids pointing at each other; 106 to 146:
    // a chain 41 nodes deep with the key at its bottom.
    std::vector<std::string> values = {
        "<< /Kids [101 0 R 102 0 R] >>",
        "<< /Limits [(alpha) (delta)] /Names [(alpha) 1 (beta) 2 (delta) 4] >>",
        "<< /Limits [(kappa) (omega)] /Names [(kappa) 10 (lambda) 11 (mu) 12 (omega) 24] >>",
        "<< /Kids [103 0 R] >>",
        "<< /Kids [105 0 R] >>",
        "<< /Kids [104 0 R] >>",
    };
    // Objects 106 to 145, each with the next one as its only kid; the leaf pushed afterwards
    // becomes object 146.
    for (int32_t depth = 0; depth < 40; ++depth)
        values.push_back("<< /Kids [" + std::to_string(107 + depth) + " 0 R] >>");
    values.push_back("<< /Names [(deep) 1] >>");
    ValueDoc document(values);
    ASSERT_TRUE(document.Opened());
    // The misses cover different ways out: a and the empty key sort before the first leaf, gamma
    // falls between the two leaves, zeta after the last, and alphabet lies within the first leaf's
    // limits without being there, so a key that merely starts with alpha must not match.
    const struct {
        std::string key;
        int32_t value;
    } cases[] = {{"alpha", 1}, {"beta", 2}, {"delta", 4}, {"kappa", 10}, {"lambda", 11}, {"mu", 12},
                 {"omega", 24}, {"gamma", -1}, {"a", -1}, {"zeta", -1}, {"", -1}, {"alphabet", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const CDPKObjectHandle found = DLNameTreeFind(document.Value(0), c.key);
        if (c.value < 0) {
            EXPECT_FALSE(found.HasValue());
        } else {
            ASSERT_TRUE(found.IsInteger());
            EXPECT_EQ(found.GetInteger(), c.value);
        }
    }
    // Limits place a key before or after a node.
    CDPKObjectHandle out;
    // The sign tells a bisecting caller which way to go on: -1 for a key before the node's limits,
    // 1 for one after them. 0 means that the key was found and out is filled.
    EXPECT_EQ(DLNameTreeLookup(document.Value(1), "aaa", &out), -1);
    EXPECT_EQ(DLNameTreeLookup(document.Value(1), "epsilon", &out), 1);
    EXPECT_EQ(DLNameTreeLookup(document.Value(1), "beta", &out), 0);
    EXPECT_EQ(out.GetInteger(), 2);
    // Cycles and depth end the search.
    for (int32_t root : {3, 4})
        EXPECT_FALSE(DLNameTreeFind(document.Value(root), "x").HasValue()) << root;
    // The key lies 40 links below this root, more than the search follows.
    EXPECT_FALSE(DLNameTreeFind(document.Value(6), "deep").HasValue());
    // Starts exactly kDLNameTreeMaxDepth links above the leaf at index 46, so the key must still
    // be found at the full permitted depth. The limit can't exceed 40, or the index would leave
    // the chain.
    EXPECT_TRUE(DLNameTreeFind(document.Value(6 + 40 - kDLNameTreeMaxDepth), "deep").IsInteger());
}

}  // namespace
