// Shading units changed through their editors: the colour stops inserted
// and removed, the setters with their index checks and change notices, the
// elements written for each version, what writing refuses, the reading
// back of what was written, and the IDs remapped when a shading moves into
// another document.
#include <gtest/gtest.h>

#include "ResourceTestSupport.h"
#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/core/XPLOwnedList.h"
#include "drux/pages/XPLColorRecords.h"
#include "drux/pages/XPLShadingEditor.h"
#include "drux/schema/SchemaBuilder.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace modeltest;

// One RGB colour space with ID 1 and one function with ID 8, the only units the shadings of these
// tests refer to. Every load puts them before the shadings, so a ColorSpace of 1 or a Function of
// 8 can be resolved.
const std::string kEditSpaces =
    "<ColorSpaces><ColorSpace ID=\"1\" Type=\"RGB\" BitsPerComponent=\"8\"/></ColorSpaces>"
    "<Functions><Function ID=\"8\" Name=\"rgb\"><InOutArgs>[t r g b]</InOutArgs><Expression>[set r t]"
    "</Expression></Function></Functions>";

// Tracks the change notices that reach it.
class ShadingOwner : public CXPLObject {
public:
    // A kind number used by this helper alone among the objects here.
    int32_t GetObjectKind() const override { return 901; }
    CXPLEditorObject* GetEditor() override { return EnsureEditor<CXPLTrackingEditorObject>(this); }
    // Every request gets the same answer, 1, whatever its kind or argument, and the edits below go
    // through with it.
    int RequestEdit(int kind, void* argument) override { return 1; }
    // Whether a notice arrived since the last call.
    bool TakeNotice()
    {
        // The flag is read before EndChange, which clears it. In the other order a notice would be
        // lost and the call would return false after each edit.
        const bool modified = IsModified();
        GetEditor()->EndChange();
        return modified;
    }
};

// A document with one resource part loaded into it, from which a test picks its shadings by ID.
// Test stands before Resource because members are destroyed in reverse order: the resource goes
// first, while its document still exists.
struct EditedShadings {
    TestDocument Test{kXPLVersion1_3};
    std::unique_ptr<CXPLSingleResource> Resource;
    std::vector<int64_t> Codes;

    // Wraps the given elements in a Shadings element behind the shared spaces and loads the
    // result. The codes are taken right after the load, so they hold what reading recorded and
    // nothing from later edits.
    explicit EditedShadings(const std::string& shadings)
    {
        Resource = LoadResource(Test, ResWith(kEditSpaces + "<Shadings>" + shadings + "</Shadings>", "."));
        Codes = Test.TakeCodes();
    }
    // Finds a unit by its ID and casts it to the kind asked for. The cast gives null when the unit
    // is of another kind, so callers check the pointer before they use it. The resource keeps the
    // unit; callers don't delete it.
    template <typename T>
    T* Unit(int64_t id) const
    {
        return dynamic_cast<T*>(Resource->LookupUnit(id, 0));
    }
};

// The shading's element as its editor writes it.
druxtest::WrittenXML WriteShading(CXPLShading* shading, const wchar_t* element, uint32_t subset, int32_t version)
{
    // The editor writes only the attributes and children, so the caller has to supply the element
    // name that fits the shading. The start and end tags are written here, around the editor's
    // output.
    auto* editor = dynamic_cast<CXPLBaseUnitEditor*>(shading->GetEditor());
    EXPECT_NE(nullptr, editor);
    return druxtest::WriteXMLText(L"/Doc_1/", [&](IEosXMLSAXWriter* writer) {
        writer->StartElement(element, nullptr);
        // A missing editor yields code 8 instead of a crash, and the element is still closed, so
        // the failure shows in the returned code.
        const int rc = editor != nullptr ? editor->WriteXML(writer, subset, version) : 8;
        writer->EndElement(element, nullptr);
        return rc;
    });
}

// Builds an RGB colour with 8 bits per component. The braces zero everything else in the value, so
// only the three components and these two fields carry data.
DKColorValue ShadingRgb(int r, int g, int b)
{
    DKColorValue value{};
    value.kind = kDKColorRGB;
    value.bits = 8;
    value.ints[0] = r;
    value.ints[1] = g;
    value.ints[2] = b;
    return value;
}

// Copies the positions in list order. A null list gives an empty vector just as an empty list
// does, so a test that cares about the difference has to look at the pointer itself.
std::vector<double> StopPositions(const std::vector<__XPL_SAMPLEPOINT*>* points)
{
    std::vector<double> out;
    if (points != nullptr) {
        for (const __XPL_SAMPLEPOINT* point : *points)
            out.push_back(point->Position);
    }
    return out;
}

// The stops at 0.4 and 0.6 are the neighbours that the insertion cases below are worked out from.
// Changing either one changes nearly all of their expected lists.
const std::string kEditAxial = "<AxialShd ID=\"2\" StartPoint=\"0 0\" EndPoint=\"100 0\"><ColorSpace>1</ColorSpace>"
                               "<StartColor Value=\"[R #FF #0 #0]\"/><EndColor Value=\"[R #0 #0 #FF]\"/>"
                               "<SamplePoint Position=\"0.4\"><Color Value=\"[R #0 #FF #0]\"/></SamplePoint>"
                               "<SamplePoint Position=\"0.6\"><Color Value=\"[R #0 #0 #0]\"/></SamplePoint></AxialShd>";

// An inserted position is moved into the range set by its neighbours, so the stops stay in
// ascending order, with equal positions allowed. Removal is stricter about its index than
// insertion is.
TEST(ShadingEdit, SamplePointsAreInsertedBetweenTheirNeighboursAndRemoved)
{
    // The bounds are the stops on either side, or 1.0 after the last. Appending 0.5 behind 0.6
    // gives 0.6, and appending 2.0 gives 1.0. At index 1 the range is 0.4 to 0.6, so 0.1 becomes
    // 0.4. At index 0 the next stop caps 0.9 to 0.4.
    struct Case {
        const char* name;
        int32_t index;
        double position;
        std::vector<double> expected;
    } const cases[] = {
        {"index 7 appends, kept at or above the last stop", 7, 0.5, {0.4, 0.6, 0.6}},
        {"appended within its bounds", 7, 0.9, {0.4, 0.6, 0.9}},
        {"a negative index appends", -1, 2.0, {0.4, 0.6, 1.0}},
        {"0.9 before a stop at 0.4 stores 0.4", 0, 0.9, {0.4, 0.4, 0.6}},
        {"between two stops", 1, 0.1, {0.4, 0.4, 0.6}},
        {"a position that is no number takes the lower bound", 1, std::nan(""), {0.4, 0.4, 0.6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case loads its own copy, because an insertion changes the list that the next case's
        // numbers start from.
        EditedShadings loaded(kEditAxial);
        auto* axial = loaded.Unit<CXPLAxialShd>(2);
        ASSERT_NE(nullptr, axial);
        ShadingOwner owner;
        ASSERT_EQ(0, axial->SetOwner(&owner));
        auto* editor = static_cast<IXEKAxialShdEditor*>(axial->QueryInterface(kXEKIIDAxialShdEditor));
        ASSERT_NE(nullptr, editor);
        EXPECT_EQ(0, editor->InsertSamplePoint(ShadingRgb(1, 2, 3), c.index, c.position));
        EXPECT_EQ(c.expected, StopPositions(axial->SamplePoints));
        // The insertion is reported, so that a save writes it.
        EXPECT_TRUE(owner.TakeNotice());
    }

    EditedShadings loaded(kEditAxial);
    auto* axial = loaded.Unit<CXPLAxialShd>(2);
    ASSERT_NE(nullptr, axial);
    ShadingOwner owner;
    ASSERT_EQ(0, axial->SetOwner(&owner));
    auto* editor = static_cast<IXEKAxialShdEditor*>(axial->QueryInterface(kXEKIIDAxialShdEditor));
    ASSERT_NE(nullptr, editor);
    // With two stops the valid indexes are 0 and 1. Insertion takes 2 or -1 as a request to
    // append, but removal refuses both and leaves the list alone.
    EXPECT_EQ(kXPLShadingEditRemoveIndex, editor->RemoveSamplePoint(false, 2));
    EXPECT_EQ(kXPLShadingEditRemoveIndex, editor->RemoveSamplePoint(false, -1));
    // Nothing has cleared the flag since the owner was made, so this also shows that SetOwner by
    // itself sends no notice.
    EXPECT_FALSE(owner.TakeNotice());
    EXPECT_EQ(0, editor->RemoveSamplePoint(false, 0));
    EXPECT_EQ((std::vector<double>{0.6}), StopPositions(axial->SamplePoints));
    EXPECT_TRUE(owner.TakeNotice());
    // With true all stops go and the index plays no part: the same call succeeds further down,
    // where there is no list at all and index 0 could not be valid.
    EXPECT_EQ(0, editor->RemoveSamplePoint(true, 0));
    EXPECT_EQ(0u, axial->GetSamplePointCount());
    // The emptied list has no index 0, so removing a single stop is refused although removing all
    // would succeed.
    EXPECT_EQ(kXPLShadingEditRemoveIndex, editor->RemoveSamplePoint(false, 0));
    // A shading without a list: removing all does nothing.
    XPLDeleteOwnedList(axial->SamplePoints);
    // Clears any notice left by the earlier removals, which would otherwise make the check after
    // the next call fail.
    owner.TakeNotice();
    EXPECT_EQ(0, editor->RemoveSamplePoint(true, 0));
    EXPECT_FALSE(owner.TakeNotice());
    // The first insertion makes the list.
    EXPECT_EQ(0, editor->InsertSamplePoint(ShadingRgb(1, 2, 3), 0, 0.3));
    // Without neighbours 0.3 is kept as given.
    EXPECT_EQ((std::vector<double>{0.3}), StopPositions(axial->SamplePoints));
}

TEST(ShadingEdit, SettersCheckTheirIndexesAndCompleteNewShadings)
{
    // A radial and a triangle shading made empty, as a resource editor
    // makes them: the setters give them their ellipses and corners.
    TestDocument test(kXPLVersion1_3);
    // Declared before the shadings that are attached to it, so it is destroyed after them.
    ShadingOwner owner;
    CXPLRadialShd radial;
    CXPLTriShd triangle;
    ASSERT_EQ(0, radial.SetOwner(&owner));
    ASSERT_EQ(0, triangle.SetOwner(&owner));
    auto* radialEditor = static_cast<IXEKRadialShdEditor*>(radial.QueryInterface(kXEKIIDRadialShdEditor));
    auto* triangleEditor = static_cast<IXEKTriShdEditor*>(triangle.QueryInterface(kXEKIIDTriShdEditor));
    ASSERT_NE(nullptr, radialEditor);
    ASSERT_NE(nullptr, triangleEditor);
    // Starts from a clear flag, so that the check after the refused calls speaks for those calls
    // alone.
    owner.TakeNotice();

    // A radial shading has ellipses 0 and 1, so 2 is the first bad index. Each setter answers with
    // its own code. The index is checked before the list is made, which is why Ellipses is still
    // null afterwards.
    EXPECT_EQ(kXPLRadialEditCenter, radialEditor->SetEllipseCenter(2, 1, 1));
    EXPECT_EQ(kXPLRadialEditRadius, radialEditor->SetEllipseRadius(2, 1));
    EXPECT_EQ(kXPLRadialEditExtend, radialEditor->SetEllipseExtend(2, true));
    EXPECT_EQ(kXPLRadialEditColor, radialEditor->SetEllipseColor(2, ShadingRgb(1, 2, 3)));
    EXPECT_EQ(nullptr, radial.Ellipses);
    EXPECT_FALSE(owner.TakeNotice());

    // The first accepted call makes both ellipses at once, even though it names only the second. A
    // list with a single ellipse could not be written.
    EXPECT_EQ(0, radialEditor->SetEllipseRadius(1, 5));
    ASSERT_NE(nullptr, radial.Ellipses);
    EXPECT_EQ(2u, radial.Ellipses->size());
    EXPECT_TRUE(owner.TakeNotice());
    EXPECT_EQ(0, radialEditor->SetEllipseCenter(1, 30, 0));
    EXPECT_EQ(0, radialEditor->SetEllipseRadius(0, 10));
    // The cached box follows the geometry.
    EXPECT_EQ(-10.0, radial.GetCachedBoundary()->x0);
    EXPECT_EQ(35.0, radial.GetCachedBoundary()->x1);
    // No colour was set for ellipse 0, yet it reads as fully opaque with no red, not as
    // transparent.
    DKColorARGB argb{};
    radial.GetEllipseColorARGB(0, &argb);
    EXPECT_EQ(255, argb.alpha);
    EXPECT_EQ(0, argb.red);
    // A map type out of range is not refused with a code: the call returns 0 and the map type
    // reads 0.
    EXPECT_EQ(0, radialEditor->SetMapType(7));
    EXPECT_EQ(0, radial.GetMapType());
    EXPECT_TRUE(owner.TakeNotice());

    // The corners are 0 to 2. As with the ellipses, a bad index changes nothing and sends no
    // notice.
    EXPECT_EQ(kXPLTriEditPosition, triangleEditor->SetVertexPosition(3, 1, 1));
    EXPECT_EQ(kXPLTriEditColor, triangleEditor->SetVertexColor(3, ShadingRgb(1, 2, 3)));
    EXPECT_FALSE(owner.TakeNotice());
    // Setting the last corner first makes all three together, so the setters can be called in any
    // order.
    EXPECT_EQ(0, triangleEditor->SetVertexPosition(2, 0, 100));
    ASSERT_NE(nullptr, triangle.Points);
    EXPECT_EQ(3u, triangle.Points->size());
    EXPECT_EQ(0, triangleEditor->SetVertexPosition(1, 100, 0));
    EXPECT_EQ(0, triangleEditor->SetVertexColor(0, ShadingRgb(255, 0, 0)));
    EXPECT_TRUE(owner.TakeNotice());
    // The corners 1 at (100, 0) and 2 at (0, 100) give the box its largest x and its largest y.
    EXPECT_EQ(100.0, triangle.GetCachedBoundary()->x1);
    EXPECT_EQ(100.0, triangle.GetCachedBoundary()->y1);
    triangle.GetVertexColorARGB(0, &argb);
    EXPECT_EQ(255, argb.red);

    // Both can now be written.
    EXPECT_EQ(0, WriteShading(&radial, L"RadialShd", 16, 259).Code);
    EXPECT_EQ(0, WriteShading(&triangle, L"TriShd", 16, 259).Code);

    CXPLAxialShd axial;
    ASSERT_EQ(0, axial.SetOwner(&owner));
    auto* axialEditor = static_cast<IXEKAxialShdEditor*>(axial.QueryInterface(kXEKIIDAxialShdEditor));
    ASSERT_NE(nullptr, axialEditor);
    // An extend of 4 returns 0 and leaves the value reading 0, while 3 is stored. The rejected
    // value has to be tried first, while the extend is still 0.
    EXPECT_EQ(0, axialEditor->SetExtend(4));
    EXPECT_EQ(0, axial.GetExtend());
    EXPECT_EQ(0, axialEditor->SetExtend(3));
    EXPECT_EQ(3, axial.GetExtend());
    EXPECT_EQ(0, axialEditor->SetMapType(3));
    EXPECT_EQ(0, axial.GetMapType());
    EXPECT_TRUE(owner.TakeNotice());
}

// What is written depends on the subset and the version as well as on the shading, so the same
// units are written several times with different arguments.
TEST(ShadingWrite, ElementsByVersion)
{
    // Only the second ellipse has Extend. The first is expected to come out without the attribute,
    // not with a value of false.
    const std::string radial =
        "<RadialShd ID=\"3\" MapType=\"Reflect\" MapUnit=\"4\" Eccentricity=\"0.5\" Angle=\"30\">"
        "<ColorSpace>1</ColorSpace><Function>8</Function>"
        "<Ellipse Center=\"0 0\" Radius=\"10\"><Color Value=\"[R #FF #0 #0]\"/></Ellipse>"
        "<Ellipse Center=\"30 0\" Radius=\"5\" Extend=\"true\"><Color Value=\"[R #0 #0 #FF]\"/></Ellipse>"
        "<SamplePoint Position=\"0.5\"><Color Value=\"[R #0 #FF #0]\"/></SamplePoint></RadialShd>";
    const std::string triangle = "<TriShd ID=\"4\"><ColorSpace>1</ColorSpace>"
                                 "<Point Pos=\"0 0\"><Color Value=\"[R #FF #0 #0]\"/></Point>"
                                 "<Point Pos=\"100 0\"><Color Value=\"[R #0 #FF #0]\"/></Point>"
                                 "<Point Pos=\"0 100\"><Color Value=\"[R #0 #0 #FF]\"/></Point></TriShd>";
    EditedShadings loaded(kEditAxial + radial + triangle);
    // No codes means the source was read without complaint, so a difference in the text below
    // comes from the edits or from writing.
    EXPECT_EQ((std::vector<int64_t>{}), loaded.Codes);
    auto* axial = loaded.Unit<CXPLAxialShd>(2);
    ASSERT_NE(nullptr, axial);
    // Set on the shading directly, not through its editor, since only the written form matters
    // here. Map type 1 is written as Repeat.
    axial->SetMapType(1);
    axial->MapUnit = 20;
    axial->SetExtend(2);

    // Stops are written at 259 but not at 258, and the function is missing for subset 1 at 258.
    // Stop positions have five decimals, so 0.4 becomes 0.40000, while other numbers such as the
    // eccentricity 0.5 stay short.
    struct Case {
        const char* name;
        CXPLShading* shading;
        const wchar_t* element;
        uint32_t subset;
        int32_t version;
        std::string expected;
    } const cases[] = {
        {"an axial shading at 259 with its stops", axial, L"AxialShd", 16, 259,
         "<AxialShd ID=\"2\" MapType=\"Repeat\" MapUnit=\"20\" Extend=\"2\" StartPoint=\"0 0\" EndPoint=\"100 0\">"
         "<ColorSpace>1</ColorSpace><StartColor Value=\"[R #FF #0 #0]\"/><EndColor Value=\"[R #0 #0 #FF]\"/>"
         "<SamplePoint Position=\"0.40000\"><Color Value=\"[R #0 #FF #0]\"/></SamplePoint>"
         "<SamplePoint Position=\"0.60000\"><Color Value=\"[R #0 #0 #0]\"/></SamplePoint></AxialShd>"},
        {"at 258 without them", axial, L"AxialShd", 16, 258,
         "<AxialShd ID=\"2\" MapType=\"Repeat\" MapUnit=\"20\" Extend=\"2\" StartPoint=\"0 0\" EndPoint=\"100 0\">"
         "<ColorSpace>1</ColorSpace><StartColor Value=\"[R #FF #0 #0]\"/><EndColor Value=\"[R #0 #0 #FF]\"/></AxialShd>"},
        {"a radial shading at 259", loaded.Unit<CXPLRadialShd>(3), L"RadialShd", 16, 259,
         "<RadialShd ID=\"3\" MapType=\"Reflect\" MapUnit=\"4\" Eccentricity=\"0.5\" Angle=\"30\">"
         "<ColorSpace>1</ColorSpace><Function>8</Function>"
         "<Ellipse Center=\"0 0\" Radius=\"10\"><Color Value=\"[R #FF #0 #0]\"/></Ellipse>"
         "<Ellipse Center=\"30 0\" Radius=\"5\" Extend=\"true\"><Color Value=\"[R #0 #0 #FF]\"/></Ellipse>"
         "<SamplePoint Position=\"0.50000\"><Color Value=\"[R #0 #FF #0]\"/></SamplePoint></RadialShd>"},
        {"subset 1 at 258: no function, no stops", loaded.Unit<CXPLRadialShd>(3), L"RadialShd", 1, 258,
         "<RadialShd ID=\"3\" MapType=\"Reflect\" MapUnit=\"4\" Eccentricity=\"0.5\" Angle=\"30\">"
         "<ColorSpace>1</ColorSpace>"
         "<Ellipse Center=\"0 0\" Radius=\"10\"><Color Value=\"[R #FF #0 #0]\"/></Ellipse>"
         "<Ellipse Center=\"30 0\" Radius=\"5\" Extend=\"true\"><Color Value=\"[R #0 #0 #FF]\"/></Ellipse></RadialShd>"},
        {"a triangle", loaded.Unit<CXPLTriShd>(4), L"TriShd", 16, 259,
         "<TriShd ID=\"4\"><ColorSpace>1</ColorSpace><Point Pos=\"0 0\"><Color Value=\"[R #FF #0 #0]\"/></Point>"
         "<Point Pos=\"100 0\"><Color Value=\"[R #0 #FF #0]\"/></Point><Point Pos=\"0 100\"><Color Value=\"[R #0 #0 #FF]\"/>"
         "</Point></TriShd>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(nullptr, c.shading);
        const druxtest::WrittenXML written = WriteShading(c.shading, c.element, c.subset, c.version);
        EXPECT_EQ(0, written.Code);
        EXPECT_EQ(c.expected, written.Text);
    }

    // Direct with a map unit writes neither; eccentricity 0 and an angle
    // of 0.00005 are left out; no colour space writes 0.
    axial->SetMapType(0);
    axial->MapUnit = 5;
    axial->ColorSpace = 0;
    // The resolved unit is cleared together with the ID, so the two agree that there is no colour
    // space.
    axial->ColorSpaceUnit = nullptr;
    axial->SetExtend(0);
    // The list is gone altogether, and writing at 259, where stops would appear, has to cope with
    // the null pointer.
    XPLDeleteOwnedList(axial->SamplePoints);
    EXPECT_EQ("<AxialShd ID=\"2\" StartPoint=\"0 0\" EndPoint=\"100 0\"><ColorSpace>0</ColorSpace>"
              "<StartColor Value=\"[R #FF #0 #0]\"/><EndColor Value=\"[R #0 #0 #FF]\"/></AxialShd>",
              WriteShading(axial, L"AxialShd", 16, 259).Text);
    auto* radialUnit = loaded.Unit<CXPLRadialShd>(3);
    radialUnit->Eccentricity = 0;
    radialUnit->Angle = 0.00005;
    const std::string written = WriteShading(radialUnit, L"RadialShd", 16, 259).Text;
    EXPECT_EQ(std::string::npos, written.find("Eccentricity"));
    EXPECT_EQ(std::string::npos, written.find("Angle"));

    // What cannot be written: a radial shading without exactly two
    // ellipses, a triangle without exactly three corners.
    auto* extra = new __XPL_SHDELLIPSE();
    // Added to the list by hand, because the editor's setters refuse index 2 and could not produce
    // a third ellipse.
    radialUnit->Ellipses->push_back(extra);
    EXPECT_EQ(kXPLRadialWriteEllipseCount, WriteShading(radialUnit, L"RadialShd", 16, 259).Code);
    auto* triangleUnit = loaded.Unit<CXPLTriShd>(4);
    // Freed before it is popped: the list holds plain pointers, so popping first would lose the
    // corner.
    delete triangleUnit->Points->back();
    triangleUnit->Points->pop_back();
    EXPECT_EQ(kXPLTriWritePointCount, WriteShading(triangleUnit, L"TriShd", 16, 259).Code);
}

TEST(ShadingWrite, WrittenShadingsReadBackEqual)
{
    // 0.25, 1.5 and 0.125 are exact in binary and fit in the decimals written, so the values read
    // back can be compared with plain equality.
    const std::string radial =
        "<RadialShd ID=\"3\" MapType=\"Repeat\" MapUnit=\"4\" Eccentricity=\"0.25\" Angle=\"-30\">"
        "<ColorSpace>1</ColorSpace><Function>8</Function>"
        "<Ellipse Center=\"1.5 2\" Radius=\"10\"><Color Value=\"[R #FF #0 #0]\"/></Ellipse>"
        "<Ellipse Center=\"30 0\" Radius=\"5\"><Color Value=\"[R #0 #0 #FF]\"/></Ellipse>"
        "<SamplePoint Position=\"0.125\"><Color Value=\"[R #0 #FF #0]\"/></SamplePoint></RadialShd>";
    const std::string triangle = "<TriShd ID=\"4\"><ColorSpace>1</ColorSpace>"
                                 "<Point Pos=\"0 0\"><Color Value=\"[R #FF #0 #0]\"/></Point>"
                                 "<Point Pos=\"100 0.5\"><Color Value=\"[R #0 #FF #0]\"/></Point>"
                                 "<Point Pos=\"0 100\"><Color Value=\"[R #0 #0 #FF]\"/></Point></TriShd>";
    EditedShadings first(kEditAxial + radial + triangle);
    std::string written;
    // The three texts are joined in ID order and become the contents of the second document's
    // Shadings element. Each ID has to be paired with the element name of its kind.
    for (const auto& [id, element] : {std::pair<int64_t, const wchar_t*>{2, L"AxialShd"}, {3, L"RadialShd"},
                                      {4, L"TriShd"}}) {
        const druxtest::WrittenXML one = WriteShading(first.Unit<CXPLShading>(id), element, 16, 259);
        ASSERT_EQ(0, one.Code);
        written += one.Text;
    }
    EditedShadings second(written);
    EXPECT_EQ((std::vector<int64_t>{}), second.Codes);
    // Written again, the shadings read back give the same text.
    std::string again;
    for (const auto& [id, element] : {std::pair<int64_t, const wchar_t*>{2, L"AxialShd"}, {3, L"RadialShd"},
                                      {4, L"TriShd"}}) {
        CXPLShading* shading = second.Unit<CXPLShading>(id);
        ASSERT_NE(nullptr, shading);
        again += WriteShading(shading, element, 16, 259).Text;
    }
    // Compared with the first written text, not with the source, because the source spells a stop
    // as 0.4 and the writer as 0.40000.
    EXPECT_EQ(written, again);
    auto* radialBack = second.Unit<CXPLRadialShd>(3);
    ASSERT_NE(nullptr, radialBack);
    // The pointer shows that the written ID 8 was resolved again in the second document, beyond
    // being read as a number.
    EXPECT_NE(nullptr, radialBack->FunctionUnit);
    EXPECT_EQ(0.25, radialBack->Eccentricity);
    EXPECT_EQ(-30.0, radialBack->Angle);
    EXPECT_EQ(1.5, radialBack->GetEllipseCenter(0).x);
    EXPECT_EQ(0.125, radialBack->GetSamplePosition(0));
}

// A resource part's collection of shadings is written whole by the
// collection's editor, each unit through its own editor.
TEST(ShadingWrite, TheCollectionWritesEveryKind)
{
    const std::string more = "<RadialShd ID=\"3\"><ColorSpace>1</ColorSpace>"
                             "<Ellipse Center=\"0 0\" Radius=\"1\"><Color Value=\"[R #FF #0 #0]\"/></Ellipse>"
                             "<Ellipse Center=\"0 0\" Radius=\"2\"><Color Value=\"[R #0 #0 #FF]\"/></Ellipse>"
                             "</RadialShd><TriShd ID=\"4\"><ColorSpace>1</ColorSpace>"
                             "<Point Pos=\"0 0\"><Color Value=\"[R #FF #0 #0]\"/></Point>"
                             "<Point Pos=\"1 0\"><Color Value=\"[R #0 #FF #0]\"/></Point>"
                             "<Point Pos=\"0 1\"><Color Value=\"[R #0 #0 #FF]\"/></Point></TriShd>";
    EditedShadings loaded(kEditAxial + more);
    ASSERT_NE(nullptr, loaded.Resource->Collections);
    CXPLBaseUnitCollection* shadings = nullptr;
    // The colour spaces and functions of the same resource have collections too, so the one for
    // shadings is picked by its kind.
    for (CXPLBaseUnitCollection* collection : *loaded.Resource->Collections) {
        if (collection != nullptr && collection->GetKind() == kXPLUnitShading)
            shadings = collection;
    }
    ASSERT_NE(nullptr, shadings);
    auto* editor = dynamic_cast<CXPLBaseUnitCollectionEditor*>(shadings->GetEditor());
    ASSERT_NE(nullptr, editor);
    // No element is opened here, unlike in WriteShading: the collection's editor writes the
    // Shadings element itself.
    const druxtest::WrittenXML written = druxtest::WriteXMLText(L"/Doc_1/", [&](IEosXMLSAXWriter* writer) {
        return editor->WriteXML(writer, 16, 259);
    });
    ASSERT_EQ(0, written.Code);
    // Position 0 means that nothing precedes the collection. The next checks look at the joins
    // between neighbouring units, which prove their order and that nothing is written in between.
    EXPECT_EQ(0u, written.Text.find("<Shadings><AxialShd ID=\"2\""));
    EXPECT_NE(std::string::npos, written.Text.find("</AxialShd><RadialShd ID=\"3\">"));
    EXPECT_NE(std::string::npos, written.Text.find("</RadialShd><TriShd ID=\"4\">"));
    EXPECT_NE(std::string::npos, written.Text.find("</TriShd></Shadings>"));
}

TEST(ShadingEdit, MovedIntoAnotherDocumentItsReferencesFollowTheRemapTable)
{
    EditedShadings loaded(kEditAxial);
    auto* axial = loaded.Unit<CXPLAxialShd>(2);
    ASSERT_NE(nullptr, axial);
    // The source has no function, so the ID is set by hand to give the shading a second reference
    // to remap.
    axial->Function = 8;
    CXPLDocContext target{CUnicodeString(L"/")};
    // New IDs are handed out above the given maximum: the first ID added gets 101 and the next
    // 102.
    CXPLIDRemapTable* table = target.SetMaxUnitID(100);
    ASSERT_NE(nullptr, table);
    ASSERT_EQ(101, table->Add(1));
    ASSERT_EQ(102, table->Add(8));
    // The table has to be filled before this call, which replaces each reference by its entry. The
    // shading's own ID 2 was not added, so it receives the next free number, 103.
    axial->GetEditor()->AttachContext(target);
    EXPECT_EQ(101, axial->ColorSpace);
    EXPECT_EQ(102, axial->Function);
    EXPECT_EQ(103, axial->ID);
    EXPECT_EQ(&target, axial->Context);
    // The target context is destroyed before the loaded resource, because it was declared later.
    // Without this line the shading would still point to it while the resource is being torn down.
    axial->Context = loaded.Resource->Context;
}

}  // namespace
