// Base units and unit collections on objects built directly: edit requests
// and the kit face of units, registration by ID and kind in a resource
// part, the collection's element per kind, subset and version, ordering,
// removal, video posters, page changes and moving into another document.
#include <gtest/gtest.h>

#include "DruxTestSupport.h"
#include "ScriptedSecurity.h"
#include "drux/core/XPLBaseUnit.h"
#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/pages/XPLVideo.h"

#include <memory>

namespace {

using namespace druxtest;

class TestUnitEditor;

// A unit of any kind whose editor writes its ID attribute.
class TestUnit : public CXPLBaseUnit {
public:
    // ID belongs to the base class, so it is assigned in the body instead of the initializer list.
    // Negative IDs pass through unchanged, which the test of temporary IDs relies on.
    TestUnit(int32_t kind, int64_t id, int32_t subtype = 0) : Kind(kind), Subtype(subtype) { ID = id; }

    int32_t GetUnitKind() const override { return Kind; }
    int32_t GetUnitSubtype() const override { return Subtype; }
    bool IsGraphic() const override { return Graphic; }
    // Defined below TestUnitEditor, because EnsureEditor creates that class and needs its full
    // definition.
    CXPLEditorObject* GetEditor() override;

    int32_t Kind;
    int32_t Subtype;
    // What IsGraphic answers. Left false, the unit makes a collection that does not pass page
    // changes on; the page change test sets it on units already added.
    bool Graphic = false;
    bool Refuse = false;  // no editor is ever made
};

class TestUnitEditor : public CXPLBaseUnitEditor {
public:
    explicit TestUnitEditor(TestUnit* unit) : CXPLBaseUnitEditor(unit) {}

    // Writes the ID and ignores subset and version, so an element name or a missing element in the
    // expected texts is the collection's doing and not the unit's.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override
    {
        return WriteIDAttribute(writer);
    }
    // The call is noted before the answer is returned, so a refused call shows up in Calls as
    // well. The scale is not recorded.
    int ShiftGotoPages(uint32_t pageIndex, int32_t delta, double scale) override
    {
        Calls.push_back("shift " + std::to_string(pageIndex) + " " + std::to_string(delta));
        return Answer;
    }
    int RemoveGotoPages(uint32_t first, uint32_t last) override
    {
        Calls.push_back("remove " + std::to_string(first) + " " + std::to_string(last));
        return Answer;
    }

    std::vector<std::string> Calls;
    // Returned by both page calls. 0 means success; the page change test sets 1 and 7 to see which
    // codes the collection replaces and which it hands on.
    int Answer = 0;
};

CXPLEditorObject* TestUnit::GetEditor()
{
    // Tested on each call and before EnsureEditor, so setting the flag late also hides an editor
    // that was made earlier.
    if (Refuse)
        return nullptr;
    // May still give null: in the first test below Refuse is false and the editor is withheld
    // because the security descriptor says no.
    return EnsureEditor<TestUnitEditor>(this);
}

TestUnitEditor* TestEditorOf(CXPLBaseUnit* unit)
{
    // The cast is unchecked, so the unit must be a TestUnit; a CXPLVideo must not be passed. The
    // call makes the editor if there is none yet, and gives null when the unit refuses.
    return static_cast<TestUnitEditor*>(unit->GetEditor());
}

// An owner whose editor counts the change notices that reach it.
class RecordingOwner : public CXPLObject {
public:
    class NoticeCounter : public CXPLEditorObject {
    public:
        explicit NoticeCounter(RecordingOwner* owner) : CXPLEditorObject(owner) {}
        int ChildReplaced(CXPLObject* child, int detail) override
        {
            ++Notices;
            return 0;
        }
        int Notices = 0;
    };

    int32_t GetObjectKind() const override { return 98; }
    CXPLEditorObject* GetEditor() override { return EnsureEditor<NoticeCounter>(this); }
    // Goes through GetEditor, which makes the counter on first use, so the answer is 0 rather than
    // a null access when no notice has come yet.
    int Notices() { return static_cast<NoticeCounter*>(GetEditor())->Notices; }
};

// A collection over a resource part, with units appended directly.
struct Collection {
    CXPLSingleResource Resource;
    CXPLBaseUnitCollection* Units = new CXPLBaseUnitCollection();

    Collection()
    {
        // Resource holds the list and the collection from here on, and this struct has no
        // destructor that deletes them. Units is already set, since member initializers run before
        // the constructor body.
        Resource.Collections = new std::vector<CXPLBaseUnitCollection*>{Units};
        EXPECT_EQ(0, Units->BindResource(&Resource));
    }
    CXPLBaseUnitCollectionEditor* Editor()
    {
        return static_cast<CXPLBaseUnitCollectionEditor*>(Units->GetEditor());
    }
    // Puts a unit under the collection and appends it to the list. Entering it in the resource's
    // maps is a separate step, AddToCollection, which the registration test calls itself. The
    // returned pointer is borrowed, and is good until the unit is removed and deleted.
    TestUnit* Add(int32_t kind, int64_t id, int32_t subtype = 0)
    {
        auto* unit = new TestUnit(kind, id, subtype);
        EXPECT_EQ(0, unit->BindOwner(Units));
        EXPECT_EQ(0, Editor()->AddUnit(unit));
        return unit;
    }
    std::string IDs() const
    {
        // Each ID is followed by a comma, so units 1 and 2 give "1,2,". A collection without a
        // list gives the same empty text as an empty list.
        std::string out;
        if (Units->Units != nullptr) {
            for (const CXPLBaseUnit* unit : *Units->Units)
                out += std::to_string(unit->ID) + ",";
        }
        return out;
    }
};

// The element the collection writes, or "code N" (and what was written
// before the failure) for a failure.
std::string WrittenCollection(CXPLBaseUnitCollection* collection, uint32_t subset, int32_t version)
{
    auto* editor = static_cast<CXPLBaseUnitCollectionEditor*>(collection->GetEditor());
    const WrittenXML written = WriteXMLText(L"", [&](IEosXMLSAXWriter* writer) {
        return editor->WriteXML(writer, subset, version);
    });
    if (written.Code == 0)
        return written.Text;
    // A success that writes nothing returns an empty text, so the "code" prefix is what tells a
    // failure from it. Text written before the failure follows the code, which is why some tests
    // compare just the start.
    return "code " + std::to_string(written.Code) + (written.Text.empty() ? "" : " " + written.Text);
}

TEST(BaseUnit, EditRequestsGoToTheSecurityDescriptorNotTheOwner)
{
    CXPLDocContext context{CUnicodeString(L"")};
    ScriptedSecurity security(&context, false, L"");
    security.Allow = false;
    context.Security = &security;

    TestUnit unit(kXPLUnitText, 5);
    unit.Context = &context;
    unit.SegmentID = 7;
    unit.ReadSegmentID = 3;
    EXPECT_EQ(nullptr, unit.GetEditor());
    EXPECT_EQ(nullptr, unit.QueryInterface(kXEKIIDBaseUnitEditor));
    EXPECT_EQ(0, unit.RequestEdit(4, reinterpret_cast<void*>(2)));
    // One question for GetEditor, one for QueryInterface and one for RequestEdit. Segment 7 shows
    // that SegmentID is passed and not ReadSegmentID, which is 3; the pointer argument arrives as
    // the number 2.
    ASSERT_EQ(3u, security.Asked.size());
    EXPECT_EQ(7, security.Asked[0].Segment);
    EXPECT_EQ(5, security.Asked[0].Kind);
    EXPECT_EQ(256, security.Asked[0].Argument);
    EXPECT_EQ(4, security.Asked[2].Kind);
    EXPECT_EQ(2, security.Asked[2].Argument);

    // The same unit now gets its editor, so an earlier refusal is not remembered.
    security.Allow = true;
    ASSERT_NE(nullptr, unit.GetEditor());
    EXPECT_EQ(static_cast<IXEKBaseUnitEditor*>(TestEditorOf(&unit)),
              unit.QueryInterface(kXEKIIDBaseUnitEditor));

    // Without a descriptor the request is granted, whatever the owner says.
    class Refusing : public CXPLObject {
    public:
        int32_t GetObjectKind() const override { return 97; }
        int RequestEdit(int, void*) override { return 0; }
    } owner;
    // This unit has no context and therefore no descriptor. Its owner answers 0, yet 1 is
    // expected, so the owner is not consulted.
    TestUnit free(kXPLUnitText, 6);
    free.Owner = &owner;
    EXPECT_EQ(1, free.RequestEdit(kXPLEditRequest, nullptr));
}

TEST(BaseUnit, TheKitFaceAndTheQuery)
{
    // An ID beyond 32 bits: cut to an int32_t it would become 0, and the GetID check below would
    // fail.
    TestUnit unit(kXPLUnitPath, int64_t(1) << 40);
    IXEKBaseUnit* face = &unit;
    EXPECT_EQ(kXPLUnitPath, face->GetUnitType());
    EXPECT_EQ(int64_t(1) << 40, face->GetID());
    EXPECT_EQ(nullptr, face->GetAttachedPointer());
    int marker = 0;
    face->SetAttachedPointer(&marker);
    EXPECT_EQ(&marker, face->GetAttachedPointer());
    // The interface comes back as an untyped pointer, and with several bases the address depends
    // on the base. The expected side is therefore cast to the same class before comparing.
    EXPECT_EQ(static_cast<CXPLBaseUnit*>(&unit), face->QueryInterface(kXEKSelf));
    EXPECT_EQ(nullptr, face->QueryInterface(kXEKIIDBaseUnit));
    EXPECT_EQ(6, unit.GetObjectKind());

    // The editor's face makes the editor.
    auto* editor = static_cast<IXEKBaseUnitEditor*>(face->QueryInterface(kXEKIIDBaseUnitEditor));
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(static_cast<IXEKBaseUnitEditor*>(TestEditorOf(&unit)), editor);
    EXPECT_EQ(editor, editor->QueryInterface(kXEKIIDBaseUnitEditor));
    EXPECT_EQ(static_cast<CXPLBaseUnit*>(&unit), editor->QueryInterface(kXEKSelf));
}

TEST(UnitCollection, UnitsAreRegisteredByIDAndKindInTheResource)
{
    CXPLBaseUnitCollection loose;
    TestUnit unit(kXPLUnitText, 1);
    // A null argument gives 5 before the missing resource is looked at; with a real unit the same
    // collection reports that it has no resource.
    EXPECT_EQ(5, loose.RegisterUnit(nullptr));
    EXPECT_EQ(kXPLCollectionNoResource, loose.RegisterUnit(&unit));
    EXPECT_EQ(5, unit.AddToCollection(nullptr));
    EXPECT_EQ(5, unit.BindOwner(nullptr));

    Collection c;
    // Two different numbers, so that the checks below can tell which segment ID a unit has taken
    // over.
    c.Resource.ReadSegmentID = 3;
    c.Resource.SegmentID = 4;
    CXPLDocContext context{CUnicodeString(L"")};
    context.ParseLog.Enable(true);
    c.Resource.Context = &context;
    c.Units->Context = &context;

    // This is 4294967298, whose low 32 bits are 2. A map key or message cut to 32 bits would show
    // up as 2.
    const int64_t big = (int64_t(1) << 32) + 2;
    TestUnit* first = c.Add(kXPLUnitText, big);
    TestUnit* second = c.Add(kXPLUnitPath, big);
    TestUnit* other = c.Add(kXPLUnitPath, 9);
    for (TestUnit* u : {first, second, other})
        EXPECT_EQ(0, u->AddToCollection(c.Units));
    EXPECT_EQ(3, first->ReadSegmentID);
    EXPECT_EQ(4, second->SegmentID);
    EXPECT_EQ(3u, c.Units->Units->size());
    EXPECT_EQ(first, c.Resource.Units->at(big));
    EXPECT_EQ(first, c.Resource.GetKindMap(kXPLUnitText, false)->at(big));
    // The first unit with an ID keeps it across kinds. The second is of another kind, but it is
    // missing even from the map of its own kind; registering it still returns 0 and logs one
    // warning.
    EXPECT_EQ(0u, c.Resource.GetKindMap(kXPLUnitPath, false)->count(big));
    EXPECT_EQ(other, c.Resource.GetKindMap(kXPLUnitPath, false)->at(9));
    ASSERT_EQ(1u, context.ParseLog.GetCount());
    const XPLParseLogEntry* entry = context.ParseLog.GetLogEntry(0);
    EXPECT_EQ(kXPLDiagDuplicateUnitID, entry->Code);
    EXPECT_EQ(kXPLLevelWarning, entry->Level);
    EXPECT_EQ("Resource contains duplicate Unit ID 4294967298.", Text(entry->Message));

    // Nothing is logged while the log is off.
    context.ParseLog.Enable(false);
    EXPECT_EQ(0, second->AddToCollection(c.Units));
    context.ParseLog.Enable(true);
    EXPECT_EQ(1u, context.ParseLog.GetCount());

    // Kind 27 has no kind map. Once the general map is gone too, the code changes to the one for
    // the missing unit map, so that map is checked first. The pointer is cleared after the delete
    // so that Resource does not keep a dangling one.
    TestUnit odd(27, 12);
    EXPECT_EQ(kXPLCollectionNoKindMap, c.Units->RegisterUnit(&odd));
    delete c.Resource.Units;
    c.Resource.Units = nullptr;
    EXPECT_EQ(kXPLCollectionNoUnitMap, c.Units->RegisterUnit(&odd));
}

// The elements of a collection holding one unit of a kind, as the format
// describes them per subset and version; "" when nothing is written.
std::string Expected(int32_t kind, int32_t subtype, uint32_t subset, int32_t version)
{
    // The ID is fixed at 1 because the test gives its single unit that ID.
    auto wrap = [](const std::string& outer, const std::string& inner) {
        return "<" + outer + "><" + inner + " ID=\"1\"/></" + outer + ">";
    };
    const bool full = subset == 16;
    switch (kind) {
    case 7: return wrap("ColorSpaces", "ColorSpace");
    case 8: return wrap("DrawParams", "DrawParam");
    case 9: return wrap("Fonts", "EmbeddedFontCluster");
    case 10: return wrap("Fonts", "Font");
    case 11: return full && version >= 258 ? wrap("Scripts", "Script") : "";
    case 12: return full ? wrap("Functions", "Function") : "";
    case 13: return wrap("Texts", "Text");
    case 14: return wrap("Paths", "Path");
    case 15: return wrap("Images", "ImageFileCluster");
    case 16: return wrap("Images", "Image");
    case 17: return subset != 1 ? wrap("Media", "Audio") : "";
    case 18: return subset != 1 ? wrap("Media", "Video") : "";
    case 19: return wrap("CompositeGraphicUnits", "CompositeGraphicUnit");
    case 20: return wrap("Shadings", subtype == 0 ? "AxialShd" : subtype == 1 ? "RadialShd" : "TriShd");
    case 24: return wrap("Patterns", "Pattern");
    case 25: return full && version >= 257 ? wrap("Controls", subtype == 1 ? "Button" : "ListBox") : "";
    // The element depends on the version: nothing at 256, a Table at 257 and 258, a
    // CompositeGraphicUnit from 259, and nothing in subset 1 whatever the version.
    case 26:
        if (subset == 1 || version < 257)
            return "";
        return version >= 259 ? wrap("CompositeGraphicUnits", "CompositeGraphicUnit")
                               : wrap("Tables", "Table");
    default: return "code 20200353";
    }
}

TEST(UnitCollection, EachKindIsWrittenAsItsElementsOrNotAtAll)
{
    const struct {
        int32_t kind, subtype;
    } units[] = {{1, 0},  {2, 0},  {3, 0},  {4, 0},  {6, 0},  {7, 0},  {8, 0},  {9, 0},
                 {10, 0}, {11, 0}, {12, 0}, {13, 0}, {14, 0}, {15, 0}, {16, 0}, {17, 0},
                 {18, 0}, {19, 0}, {20, 0}, {20, 1}, {20, 2}, {24, 0}, {25, 1}, {25, 9},
                 {26, 0}};
    for (const auto& u : units) {
        Collection c;
        c.Add(u.kind, 1, u.subtype);
        // One collection is written twelve times, for three subsets and four versions, so a write
        // that altered the units would spoil the later comparisons. With 25 units this makes 300
        // checks.
        for (uint32_t subset : {16u, 1u, 8u}) {
            for (int32_t version = 256; version <= 259; ++version) {
                EXPECT_EQ(Expected(u.kind, u.subtype, subset, version), WrittenCollection(c.Units, subset, version))
                    << "kind " << u.kind << "/" << u.subtype << " subset " << subset << " version "
                    << version;
            }
        }
    }

    Collection empty;
    EXPECT_EQ(0, empty.Units->GetKind());
    EXPECT_TRUE(empty.Units->IsEmpty());
    // No units means kind 0, which ends in the same code as a kind that has no element.
    EXPECT_EQ("code 20200353", WrittenCollection(empty.Units, 16, 259));
}

TEST(UnitCollection, UnitsThatDoNotBelongOrCannotBeEditedFailTheWrite)
{
    // In the mixed pairs the code expected is the one for the second unit's kind. The equal pairs
    // fail on the subtype: controls of subtype 1 and 9 are written in the test above, while 0 and
    // 10 are refused.
    const struct {
        int32_t kinds[2];
        int32_t subtype;
        int code;
    } cases[] = {
        {{16, 10}, 0, kXPLCollectionBadFont},
        {{10, 16}, 0, kXPLCollectionBadImage},
        {{13, 18}, 0, kXPLCollectionBadMedia},
        {{20, 20}, 3, kXPLCollectionBadShading},
        {{25, 25}, 10, kXPLCollectionBadControl},
        {{25, 25}, 0, kXPLCollectionBadControl},
    };
    for (const auto& c : cases) {
        Collection collection;
        collection.Add(c.kinds[0], 1, c.subtype);
        collection.Add(c.kinds[1], 2, c.subtype);
        const std::string written = WrittenCollection(collection.Units, 16, 259);
        EXPECT_EQ(0u, written.find("code " + std::to_string(c.code))) << written;
    }
    Collection refused;
    refused.Add(13, 1)->Refuse = true;
    EXPECT_EQ(0u, WrittenCollection(refused.Units, 16, 259).find("code 20200264"));
    // The null writer is reported with 5 although the unit also refuses its editor, so the writer
    // is checked first.
    EXPECT_EQ(5, refused.Editor()->WriteXML(nullptr, 16, 259));
}

TEST(UnitCollection, ImageFileClustersOfAnOlderDocumentAreLeftOutOfNewerVersions)
{
    CXPLDocContext context{CUnicodeString(L"")};
    // The cluster is dropped when the document's own version is below 258 and the target is 258.
    // Being older is not enough: from 258 to 259 it stays.
    const struct {
        int32_t own, target;
        const char* written;
    } cases[] = {
        {257, 258, "<Images><Image ID=\"2\"/></Images>"},
        {257, 257, "<Images><ImageFileCluster ID=\"1\"/><Image ID=\"2\"/></Images>"},
        {258, 259, "<Images><ImageFileCluster ID=\"1\"/><Image ID=\"2\"/></Images>"},
    };
    for (const auto& c : cases) {
        Collection images;
        context.Version = c.own;
        images.Units->Context = &context;
        images.Add(15, 1);
        images.Add(16, 2);
        EXPECT_EQ(c.written, WrittenCollection(images.Units, 16, c.target)) << c.own << " " << c.target;
    }
}

TEST(UnitCollection, TemporaryIDsAreWrittenAboveTheHighestID)
{
    CXPLDocContext context{CUnicodeString(L"")};
    // A negative ID is written as the highest ID minus it: 40 and -3 give 43. The positive 7 is
    // written as it is, and -1 with no context gives 0 + 1 = 1.
    context.SetMaxUnitID(40);
    Collection c;
    c.Add(13, -3)->Context = &context;
    c.Add(13, 7)->Context = &context;
    c.Add(13, -1);  // without a context the highest ID is 0
    EXPECT_EQ("<Texts><Text ID=\"43\"/><Text ID=\"7\"/><Text ID=\"1\"/></Texts>", WrittenCollection(c.Units, 16, 256));
    EXPECT_EQ(5, TestEditorOf(c.Units->Units->front())->WriteIDAttribute(nullptr));
}

TEST(UnitCollection, ClustersGoFirstInImageAndFontCollections)
{
    // Units are numbered from 1 in the order added, so each text shows how they moved. In lists
    // ending in a 10 or 16, the 9s or 15s move to the front and both groups keep their order.
    // Lists ending in a 9 or 15 stay as they are.
    const struct {
        std::vector<int32_t> kinds;
        std::string order;
    } cases[] = {
        {{10, 9, 10}, "2,1,3,"},
        {{10, 9}, "1,2,"},
        {{15, 16, 15, 16}, "1,3,2,4,"},
        {{16, 15, 16, 15}, "1,2,3,4,"},
        {{13, 14}, "1,2,"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        RecordingOwner owner;
        Collection collection;
        collection.Units->Owner = &owner;
        for (size_t i = 0; i < c.kinds.size(); ++i)
            collection.Add(c.kinds[i], static_cast<int64_t>(i + 1));
        // Taken after the units are added, so that just the sort is measured. One notice is
        // expected even when nothing moves or the list is empty.
        const int before = owner.Notices();
        collection.Editor()->SortClustersFirst();
        EXPECT_EQ(c.order, collection.IDs());
        EXPECT_EQ(before + 1, owner.Notices());
    }
}

TEST(UnitCollection, RemovingAnUnknownIDChangesNothing)
{
    RecordingOwner owner;
    Collection c;
    c.Units->Owner = &owner;
    EXPECT_FALSE(c.Editor()->RemoveUnit(1, true));
    c.Add(13, 1);
    TestUnit* kept = c.Add(13, 2);
    c.Add(13, 2);
    const int before = owner.Notices();
    EXPECT_FALSE(c.Editor()->RemoveUnit(5, true));
    EXPECT_EQ(before, owner.Notices());
    // Two units have ID 2, and one call takes out the first of them alone, leaving "1,2,". With
    // false the unit is not deleted, so it can still be read and the test deletes it.
    EXPECT_TRUE(c.Editor()->RemoveUnit(2, false));
    EXPECT_EQ(before + 1, owner.Notices());
    EXPECT_EQ("1,2,", c.IDs());
    EXPECT_EQ(2, kept->ID);
    delete kept;
    EXPECT_TRUE(c.Editor()->RemoveUnit(1, true));
    EXPECT_EQ(5, c.Editor()->AddUnit(nullptr));
}

TEST(UnitCollection, VideoPostersMoveIntoACollectionOfTheirOwn)
{
    Collection media;
    Collection shown;    // images with an editor
    Collection hidden;   // images without one
    TestUnit* poster = shown.Add(16, 5);
    shown.Add(16, 4);
    hidden.Add(16, 6);
    // Leaves this collection without an editor, to show that the extraction passes over it and its
    // unit stays in place.
    delete hidden.Units->Editor;
    hidden.Units->Editor = nullptr;

    auto* video = new CXPLVideo();
    video->ID = 1;
    video->Poster = poster;
    media.Editor()->AddUnit(video);
    auto* unseen = new CXPLVideo();
    unseen->ID = 2;
    TestUnit orphan(16, 6);  // a poster in none of the image collections given
    unseen->Poster = &orphan;
    media.Editor()->AddUnit(unseen);
    media.Add(17, 3);

    // The caller owns the returned collection. The list may hold a null entry and the media
    // collection itself, and neither disturbs the search.
    std::unique_ptr<CXPLBaseUnitCollection> posters(
        media.Editor()->ExtractVideoPosters({nullptr, media.Units, hidden.Units, shown.Units}));
    ASSERT_NE(nullptr, posters);
    EXPECT_EQ(media.Units, posters->Owner);
    EXPECT_EQ(&media.Resource, posters->Resource);
    ASSERT_EQ(1u, posters->Units->size());
    EXPECT_EQ(poster, posters->Units->front());
    // The poster has been moved, not copied, so it is gone from its old collection. That is also
    // why the search over the same images below finds nothing.
    EXPECT_EQ("4,", shown.IDs());
    EXPECT_EQ("6,", hidden.IDs());

    // Only audio and video collections have posters; none found gives null.
    EXPECT_EQ(nullptr, shown.Editor()->ExtractVideoPosters({shown.Units}));
    EXPECT_EQ(nullptr, media.Editor()->ExtractVideoPosters({shown.Units}));
    // orphan is destroyed before media, as locals go in reverse order, so the video that points at
    // it is removed while orphan still exists.
    media.Editor()->RemoveUnit(2, true);
}

TEST(UnitCollection, PageChangesReachTheUnitsOfGraphicCollections)
{
    Collection plain;
    plain.Add(13, 1);
    EXPECT_EQ(0, plain.Editor()->ShiftGotoPages(2, 1, 1.0));
    EXPECT_TRUE(TestEditorOf(plain.Units->Units->front())->Calls.empty());

    Collection graphic;
    graphic.Add(13, 1)->Graphic = true;
    graphic.Add(13, 2)->Graphic = true;
    EXPECT_EQ(0, graphic.Editor()->ShiftGotoPages(2, -1, 1.0));
    EXPECT_EQ(0, graphic.Editor()->RemoveGotoPages(3, 4));
    for (CXPLBaseUnit* unit : *graphic.Units->Units)
        EXPECT_EQ((std::vector<std::string>{"shift 2 -1", "remove 3 4"}), TestEditorOf(unit)->Calls);

    // An answer of 1 is replaced by the collection's own code for the operation, while 7 comes
    // back unchanged.
    const struct {
        int answer;
        int shift, remove;
    } cases[] = {{1, kXPLCollectionShift, kXPLCollectionRemove}, {7, 7, 7}};
    for (const auto& c : cases) {
        // Set on the last unit while the first still answers 0, so the error is found only if the
        // loop runs to the end.
        TestEditorOf(graphic.Units->Units->back())->Answer = c.answer;
        EXPECT_EQ(c.shift, graphic.Editor()->ShiftGotoPages(1, 1, 1.0));
        EXPECT_EQ(c.remove, graphic.Editor()->RemoveGotoPages(1, 1));
    }
    static_cast<TestUnit*>(graphic.Units->Units->back())->Refuse = true;
    delete graphic.Units->Units->back()->Editor;
    graphic.Units->Units->back()->Editor = nullptr;
    EXPECT_EQ(kXPLCollectionShiftNoEditor, graphic.Editor()->ShiftGotoPages(1, 1, 1.0));
    EXPECT_EQ(kXPLCollectionRemoveNoEditor, graphic.Editor()->RemoveGotoPages(1, 1));
}

TEST(UnitCollection, MovingIntoAnotherDocumentTakesTheEditableUnitsAlong)
{
    CXPLDocContext before{CUnicodeString(L"")};
    CXPLDocContext after{CUnicodeString(L"")};
    Collection c;
    c.Units->Context = &before;
    TestUnit* moved = c.Add(13, 1);
    TestUnit* stuck = c.Add(13, 2);
    moved->Context = &before;
    stuck->Context = &before;
    stuck->Refuse = true;
    c.Editor()->AttachContext(after);
    EXPECT_EQ(&after, moved->Context);
    EXPECT_EQ(&before, stuck->Context);
    EXPECT_EQ(&after, c.Units->Context);
    EXPECT_EQ(moved, c.Resource.Units->at(1));
    // Adding alone had not registered either unit. Moving registers the one that has an editor and
    // leaves the other out of the map, still with its old context, without stopping the collection
    // itself from moving.
    EXPECT_EQ(0u, c.Resource.Units->count(2));
}

TEST(BaseUnitEditor, AStructureChangeMarksTheUnitInItsResource)
{
    Collection c;
    TestUnit* unit = c.Add(13, 1);
    ASSERT_TRUE(c.Resource.HasEditor());
    EXPECT_TRUE(c.Resource.PendingUnits.empty());
    TestEditorOf(unit)->NotifyStructureChanged();
    // A second notice for the same unit adds no second entry to the pending list.
    TestEditorOf(unit)->NotifyStructureChanged();
    EXPECT_EQ((std::vector<CXPLBaseUnit*>{unit}), c.Resource.PendingUnits);
    EXPECT_EQ(5, static_cast<CXPLSingleResourceEditor*>(c.Resource.GetEditor())->AddPendingUnit(nullptr));

    // A unit outside a collection, or in one outside a resource part,
    // reports nothing to a resource.
    TestUnit loose(13, 2);
    TestEditorOf(&loose)->NotifyStructureChanged();
    CXPLBaseUnitCollection alone;
    TestUnit held(13, 3);
    held.Owner = &alone;
    TestEditorOf(&held)->NotifyStructureChanged();
    EXPECT_EQ(1u, c.Resource.PendingUnits.size());
}

}  // namespace
