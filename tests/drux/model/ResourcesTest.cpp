// Resources: resource parts read into their collections and kind maps, the
// lookup of units up the chain from a page to the document's public
// resources, duplicate IDs, missing parts, base locations, the package
// locations of the parts, and composite units with a resource part of
// their own.
#include <gtest/gtest.h>

#include "ResourceTestSupport.h"
#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/pages/XPLColorSpace.h"
#include "drux/pages/XPLCompositeGraphicUnit.h"
#include "drux/pages/XPLDrawParam.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/schema/SchemaBuilder.h"
#include "drux/text/fonts/XEKFont.h"
#include "drux/text/fonts/XPLFontDescription.h"

#include <string>
#include <vector>

namespace {

using namespace modeltest;

TEST(Resources, APageFindsItsOwnUnitBeforeThePublicOneOfTheSameID)
{
    TestDocument test(kXPLVersion1_3);
    test.Package.Put(L"/Doc_1/Pub.xml",
                     ResWith(SpaceXml(17, "Type=\"GRAY\" BitsPerComponent=\"8\"") + "<DrawParams><DrawParam ID=\"40\"/></DrawParams>"));
    test.Package.Put(L"/Doc_1/Page_1/PRes.xml", ResWith(SpaceXml(17)));
    ASSERT_EQ(0, test.Load(DocumentWith("<PublicRes>Pub.xml</PublicRes>")));
    int rc = -1;
    auto page = test.LoadPage(PageWith("<PageRes>PRes.xml</PageRes>"), &rc);
    ASSERT_EQ(0, rc);
    ASSERT_EQ(0, page->Load(2));

    CXPLResourceCollection* pub = test.Document->PublicResources;
    ASSERT_NE(nullptr, pub);
    ASSERT_NE(nullptr, page->Resources);
    ASSERT_EQ(1u, page->Resources->GetCount());
    ASSERT_EQ(1u, pub->GetCount());
    CXPLSingleResource* pagePart = page->Resources->Resources[0];
    CXPLSingleResource* pubPart = pub->Resources[0];

    auto* fromPage = static_cast<CXPLColorSpace*>(page->Resources->FindUnit(17, kXPLUnitColorSpace));
    auto* fromDocument = static_cast<CXPLColorSpace*>(pub->FindUnit(17, kXPLUnitColorSpace));
    ASSERT_NE(nullptr, fromPage);
    ASSERT_NE(nullptr, fromDocument);
    EXPECT_EQ(pagePart->LookupUnit(17, 0), fromPage);
    EXPECT_EQ(pubPart->LookupUnit(17, 0), fromDocument);
    EXPECT_EQ(2, static_cast<int>(fromPage->Type));
    EXPECT_EQ(1, static_cast<int>(fromDocument->Type));

    // Only the public part has 40; the page's chain reaches it.
    EXPECT_EQ(pubPart->LookupUnit(40, kXPLUnitDrawParam), page->Resources->FindUnit(40, kXPLUnitDrawParam));
    EXPECT_EQ(pubPart, page->Resources->FindResourceOfUnit(40, kXPLUnitDrawParam));
    EXPECT_EQ(nullptr, page->Resources->LookupUnit(40, 0));
    EXPECT_TRUE(page->Resources->ContainsUnitID(40));
    EXPECT_FALSE(pub->ContainsUnitID(41));
    EXPECT_EQ(page.get(), pagePart->Page);
    EXPECT_EQ(page->Resources, pagePart->Parent);
    EXPECT_EQ(pub, page->Resources->Parent);
}

TEST(Resources, TheKitAndTheBindingSeeThePageResourcesThroughTheChain)
{
    TestDocument test(kXPLVersion1_3);
    test.Package.Put(L"/Doc_1/Pub.xml",
                     ResWith("<Fonts><Font ID=\"3\" FontName=\"A\"/></Fonts><Paths><Path ID=\"5\"><Start>0 0</Start>"
                             "<Line>1 1</Line></Path></Paths>"));
    test.Package.Put(L"/Doc_1/Page_1/A.xml", ResWith("<DrawParams><DrawParam ID=\"6\"/></DrawParams>"));
    test.Package.Put(L"/Doc_1/Page_1/B.xml",
                     ResWith("<DrawParams><DrawParam ID=\"7\"/><DrawParam ID=\"8\"/></DrawParams>"));
    ASSERT_EQ(0, test.Load(DocumentWith("<PublicRes>Pub.xml</PublicRes>")));
    int rc = -1;
    auto page = test.LoadPage(PageWith("<PageRes>A.xml</PageRes><PageRes>B.xml</PageRes>"), &rc);
    ASSERT_EQ(0, page->Load(2));
    test.TakeCodes();
    CXPLResourceCollection* pageResources = page->Resources;
    ASSERT_NE(nullptr, pageResources);

    // The collection's faces; a part has no collection face.
    auto* resource = static_cast<IXEKResource*>(pageResources->QueryInterface(kXEKIIDResource));
    auto* collection = static_cast<IXEKResourceCollection*>(pageResources->QueryInterface(kXEKIIDResourceCollection));
    ASSERT_EQ(static_cast<IXEKResource*>(pageResources), resource);
    ASSERT_EQ(static_cast<IXEKResourceCollection*>(pageResources), collection);
    EXPECT_EQ(pageResources, pageResources->QueryInterface(kXEKSelf));
    EXPECT_EQ(nullptr, pageResources->QueryInterface(kXEKIIDBaseUnit));
    CXPLSingleResource* partB = pageResources->Resources[1];
    EXPECT_EQ(static_cast<IXEKResource*>(partB), partB->QueryInterface(kXEKIIDResource));
    EXPECT_EQ(nullptr, partB->QueryInterface(kXEKIIDResourceCollection));

    // Units are counted and indexed through the parts in order.
    EXPECT_EQ(3u, resource->GetUnitCount());
    const int64_t ids[] = {6, 7, 8};
    for (uint32_t i = 0; i < 3; ++i) {
        IXEKBaseUnit* unit = resource->GetUnitAt(i);
        ASSERT_NE(nullptr, unit);
        EXPECT_EQ(ids[i], unit->GetID());
        EXPECT_EQ(kXPLUnitDrawParam, unit->GetUnitType());
    }
    EXPECT_EQ(nullptr, resource->GetUnitAt(3));
    EXPECT_EQ(2u, collection->GetResourceCount());
    IXEKResource* second = collection->GetResourceAt(1);
    ASSERT_EQ(static_cast<IXEKResource*>(partB), second);
    EXPECT_EQ(2u, second->GetUnitCount());
    EXPECT_EQ(8, second->GetUnitAt(1)->GetID());
    EXPECT_EQ(nullptr, collection->GetResourceAt(2));

    // LookupUnit stays in the resource; the Contains questions go up the
    // chain to the public part.
    IXEKResource* pub = test.Document->PublicResources;
    IXEKBaseUnit* path = pub->LookupUnit(5, 0);
    ASSERT_NE(nullptr, path);
    EXPECT_EQ(nullptr, resource->LookupUnit(5, 0));
    EXPECT_EQ(nullptr, second->LookupUnit(6, 0));
    EXPECT_TRUE(resource->ContainsUnit(path));
    // A part's chain runs through its collection, the other parts included.
    EXPECT_TRUE(second->ContainsUnitID(6));
    EXPECT_TRUE(second->ContainsUnitID(5));
    EXPECT_FALSE(second->ContainsUnitID(41));
    EXPECT_FALSE(pub->ContainsUnit(resource->GetUnitAt(0)));
    EXPECT_FALSE(resource->ContainsUnit(nullptr));
    auto* font = dynamic_cast<IXEKFont*>(test.Document->PublicResources->LookupUnit(3, kXPLUnitFont));
    ASSERT_NE(nullptr, font);
    EXPECT_TRUE(resource->ContainsFont(font));
    EXPECT_FALSE(resource->ContainsFont(nullptr));
    XPLPartLocation* locations = nullptr;
    uint32_t count = 0;
    ASSERT_EQ(0, resource->GetPartLocations(&locations, &count));
    EXPECT_EQ(2u, count);
    resource->FreePartLocations(locations);

    // References bind through the same chain, and report into the
    // document's log.
    IXPLResourceLookup* lookup = pageResources;
    EXPECT_EQ(&test.Context(), lookup->GetDocContext());
    CXPLGraphicRef reference;
    reference.BaseRef = 5;
    EXPECT_EQ(0, reference.BindReference(lookup, 7));
    EXPECT_EQ(path, static_cast<IXEKBaseUnit*>(reference.Unit));
    EXPECT_EQ(pageResources->LookupUnit(7, 0), static_cast<CXPLBaseUnit*>(reference.GetDrawParamUnit()));
    CXPLGraphicRef missing;
    missing.BaseRef = 40;
    EXPECT_EQ(0, missing.BindReference(lookup, 0));
    EXPECT_EQ(nullptr, missing.Unit);
    EXPECT_EQ((std::vector<int64_t>{kXPLGraphicRefBadUnit}), test.TakeCodes());
}

TEST(Resources, AKindFindsOnlyUnitsOfThatKind)
{
    TestDocument test(kXPLVersion1_3);
    auto resource = LoadResource(test, ResWith(SpaceXml(3) + "<DrawParams><DrawParam ID=\"4\"/></DrawParams>"));
    struct {
        int64_t id;
        int32_t kind;
        int32_t found;  // the kind of the unit found; 0 for none
    } const cases[] = {
        {3, kXPLUnitColorSpace, kXPLUnitColorSpace}, {4, kXPLUnitColorSpace, 0},
        {4, 0, kXPLUnitDrawParam},                   {3, 0, kXPLUnitColorSpace},
        {4, kXPLUnitDrawParam, kXPLUnitDrawParam},   {3, 27, 0},
        {3, -1, 0},                                  {5, 0, 0},
    };
    for (const auto& c : cases) {
        CXPLBaseUnit* unit = resource->FindUnit(c.id, c.kind);
        EXPECT_EQ(c.found, unit != nullptr ? unit->GetUnitKind() : 0) << c.id << " kind " << c.kind;
    }
    EXPECT_EQ(nullptr, resource->GetKindMap(27, true));
    EXPECT_EQ(resource->Units, resource->GetUnitMap(0));
}

TEST(Resources, ASecondUnitWithAnIDStaysInItsCollectionUnregistered)
{
    TestDocument test(kXPLVersion1_3);
    auto resource = LoadResource(
        test, ResWith("<ColorSpaces><ColorSpace ID=\"5\" Type=\"GRAY\" BitsPerComponent=\"1\"/></ColorSpaces>"
                      "<DrawParams><DrawParam ID=\"5\"/><DrawParam ID=\"6\"/></DrawParams>"));
    EXPECT_EQ((std::vector<int64_t>{1171}), test.TakeCodes());
    EXPECT_EQ(3u, resource->GetCount());
    EXPECT_EQ(kXPLUnitColorSpace, resource->LookupUnit(5, 0)->GetUnitKind());
    EXPECT_EQ(nullptr, resource->LookupUnit(5, kXPLUnitDrawParam));
    // The unregistered unit is still counted and enumerated in part order.
    ASSERT_NE(nullptr, resource->GetItem(1));
    EXPECT_EQ(kXPLUnitDrawParam, static_cast<CXPLBaseUnit*>(resource->GetItem(1))->GetUnitKind());
    EXPECT_EQ(6, static_cast<CXPLBaseUnit*>(resource->GetItem(2))->ID);
    EXPECT_EQ(nullptr, resource->GetItem(3));
}

TEST(Resources, AMissingPartJoinsItsCollectionEmpty)
{
    TestDocument test(kXPLVersion1_3);
    test.Package.Put(L"/Doc_1/B.xml", ResWith(SpaceXml(9)));
    CXPLResourceCollection collection(test.Document.get(), CUnicodeString(L"/Doc_1/"), nullptr);
    const std::vector<CUnicodeString> paths = {CUnicodeString(L"/Doc_1/A.xml"), CUnicodeString(L"/Doc_1/B.xml")};
    EXPECT_EQ(0, collection.LoadParts(&paths));
    EXPECT_EQ(5, collection.LoadParts(nullptr));
    EXPECT_EQ((std::vector<int64_t>{1170}), test.TakeCodes());
    ASSERT_EQ(2u, collection.GetCount());
    EXPECT_EQ(0u, collection.Resources[0]->GetCount());
    EXPECT_NE(nullptr, collection.Resources[1]->LookupUnit(9, kXPLUnitColorSpace));
    EXPECT_EQ(1u, collection.GetUnitCount());
    EXPECT_EQ(collection.Resources[1]->LookupUnit(9, 0), collection.GetUnitAt(0));
    EXPECT_EQ(nullptr, collection.GetUnitAt(1));
    std::vector<CUnicodeString> listed;
    collection.AppendPartPaths(listed);
    ASSERT_EQ(2u, listed.size());
    EXPECT_EQ("/Doc_1/A.xml", druxtest::Text(listed[0]));
}

TEST(Resources, TheBaseLocationIsAFolderBesideThePart)
{
    struct {
        const char* baseLoc;
        const char* resolved;
    } const cases[] = {
        {"Res", "/Doc_1/Parts/Res/"},
        {"Res/", "/Doc_1/Parts/Res/"},
        {"Res\\", "/Doc_1/Parts/Res/"},
        {"/Top", "/Top/"},
        {"", "/Doc_1/Parts/"},
    };
    for (const auto& c : cases) {
        TestDocument test(kXPLVersion1_3);
        auto resource = LoadResource(test, ResWith("", c.baseLoc), L"/Doc_1/Parts/R.xml");
        EXPECT_TRUE(resource->BaseLocResolved) << c.baseLoc;
        EXPECT_EQ(c.resolved, druxtest::Text(resource->GetBaseLoc())) << c.baseLoc;
    }
}

TEST(Resources, PartLocationsCountOnlyThePartsThePackageHolds)
{
    TestDocument test(kXPLVersion1_3);
    auto resource = LoadResource(
        test, ResWith("<Fonts><EmbeddedFontCluster ID=\"2\" BaseLoc=\"Missing.dat\"/></Fonts>", "F"));
    XPLPartLocation* locations = nullptr;
    uint32_t count = 99;
    ASSERT_EQ(0, resource->GetPartLocations(&locations, &count));
    ASSERT_NE(nullptr, locations);
    EXPECT_EQ(1u, count);
    EXPECT_EQ(0, locations[1].Offset);
    resource->FreePartLocations(locations);

    CXPLResourceCollection empty(test.Document.get(), CUnicodeString(L"/"), nullptr);
    locations = reinterpret_cast<XPLPartLocation*>(&count);
    EXPECT_EQ(kXPLResourceNoPartPaths, empty.GetPartLocations(&locations, &count));
    EXPECT_EQ(nullptr, locations);
    EXPECT_EQ(0u, count);
}

// A composite unit whose own resource part is at `res`.
std::string CompositeXml(int64_t id, const std::string& res, const std::string& size = "Width=\"10\" Height=\"10\"")
{
    const std::string resElement = res.empty() ? "" : "<Res>" + res + "</Res>";
    return "<CompositeGraphicUnits><CompositeGraphicUnit ID=\"" + std::to_string(id) + "\" " + size + ">" +
           resElement + "<Content/></CompositeGraphicUnit></CompositeGraphicUnits>";
}

TEST(Resources, ACompositeUnitLoadsItsOwnPartAndRefusesCycles)
{
    TestDocument test(kXPLVersion1_3);
    // Paths are resolved against the base location "/Doc_1/".
    test.Package.Put(L"/Doc_1/Own.xml", ResWith(SpaceXml(31), "."));
    test.Package.Put(L"/Doc_1/A.xml", ResWith(CompositeXml(1, "B.xml"), "."));
    test.Package.Put(L"/Doc_1/B.xml", ResWith(CompositeXml(2, "a.XML"), "."));

    auto outer = LoadResource(test, ResWith(CompositeXml(7, "Own.xml") + CompositeXml(8, ""), "."), L"/Doc_1/Top.xml");
    EXPECT_EQ((std::vector<int64_t>{}), test.TakeCodes());
    auto* withRes = static_cast<CXPLCompositeGraphicUnit*>(outer->LookupUnit(7, kXPLUnitCompositeGraphicUnit));
    ASSERT_NE(nullptr, withRes);
    ASSERT_NE(nullptr, withRes->OwnResource);
    EXPECT_EQ(withRes->OwnResource, withRes->ContentResource);
    EXPECT_EQ(outer.get(), withRes->OwnResource->Parent);
    EXPECT_NE(nullptr, withRes->OwnResource->LookupUnit(31, kXPLUnitColorSpace));
    // Its content finds the units of both parts.
    EXPECT_NE(nullptr, withRes->ContentResource->FindUnit(8, 0));
    auto* plain = static_cast<CXPLCompositeGraphicUnit*>(outer->LookupUnit(8, 0));
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ(outer.get(), plain->ContentResource);
    EXPECT_EQ(nullptr, plain->OwnResource);

    // A part that names itself, and two that name each other: the unit
    // fails (1111, then the element's failure 1023).
    auto self = LoadResource(test, ResWith(CompositeXml(3, "Self.xml"), "."), L"/Doc_1/Self.xml");
    EXPECT_EQ((std::vector<int64_t>{1111, 1023}), test.TakeCodes());
    EXPECT_EQ(nullptr, self->LookupUnit(3, 0));
    auto pair = LoadResource(test, test.Package.Get(L"/Doc_1/A.xml"), L"/Doc_1/A.xml");
    EXPECT_EQ((std::vector<int64_t>{1111, 1023}), test.TakeCodes());
    auto* a = static_cast<CXPLCompositeGraphicUnit*>(pair->LookupUnit(1, 0));
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, a->OwnResource);
    EXPECT_EQ(nullptr, a->OwnResource->LookupUnit(2, 0));

    auto zero = LoadResource(test, ResWith(CompositeXml(4, "", "Width=\"0\" Height=\"3\"")));
    EXPECT_EQ((std::vector<int64_t>{1110, 1023}), test.TakeCodes());
    EXPECT_EQ(0u, zero->GetCount());
}

}  // namespace

namespace {

std::string ResourceText(const std::vector<druxgen::Element>& collections)
{
    druxgen::ResourcePart part;
    part.Collections = collections;
    druxgen::Bytes bytes;
    EXPECT_EQ("", druxgen::ResourcePartBytes(part, bytes));
    return Text(bytes);
}

size_t UnitCount(const std::vector<druxgen::Element>& collections)
{
    size_t count = 0;
    for (const druxgen::Element& collection : collections)
        count += collection.Children.size();
    return count;
}

TEST(Resources, EveryUnitKindLoadsFromThePublicAndThePageParts)
{
    // Version 1.2 has every collection and flags none deprecated.
    TestDocument test(kXPLVersion1_2);
    const auto pub = druxgen::EveryUnitKind(100, L"Own.xml");
    const auto own = druxgen::EveryUnitKind(300, L"");
    const auto pageUnits = druxgen::EveryUnitKind(200, L"");
    test.Package.Put(L"/Doc_1/Pub.xml", ResourceText(pub));
    test.Package.Put(L"/Doc_1/Own.xml", ResourceText(own));
    test.Package.Put(L"/Doc_1/Page_1/PRes.xml", ResourceText(pageUnits));
    ASSERT_EQ(0, test.Load(DocumentWith("<PublicRes>Pub.xml</PublicRes>")));
    int rc = -1;
    auto page = test.LoadPage(PageWith("<PageRes>PRes.xml</PageRes>"), &rc);
    ASSERT_EQ(0, page->Load(2));
    EXPECT_EQ((std::vector<int64_t>{}), test.TakeCodes());

    CXPLSingleResource* pubPart = test.Document->PublicResources->Resources[0];
    CXPLSingleResource* pagePart = page->Resources->Resources[0];
    EXPECT_EQ(UnitCount(pub), pubPart->GetCount());
    EXPECT_EQ(UnitCount(pageUnits), pagePart->GetCount());
    // The collections in part order, and every kind in its map.
    ASSERT_NE(nullptr, pubPart->Collections);
    EXPECT_EQ(pub.size(), pubPart->Collections->size());
    for (int32_t kind : {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 24, 25, 26}) {
        EXPECT_NE(nullptr, pubPart->GetUnitMap(kind)) << "kind " << kind;
        EXPECT_NE(nullptr, pagePart->GetUnitMap(kind)) << "kind " << kind;
    }
    EXPECT_EQ(UnitCount(pub), pubPart->Units->size());
    // The second composite unit of the public part loaded its own part.
    const XPLUnitMap* composites = pubPart->GetUnitMap(kXPLUnitCompositeGraphicUnit);
    ASSERT_EQ(2u, composites->size());
    auto* withRes = static_cast<CXPLCompositeGraphicUnit*>(composites->rbegin()->second);
    ASSERT_NE(nullptr, withRes->OwnResource);
    EXPECT_EQ(UnitCount(own), withRes->OwnResource->GetCount());
    EXPECT_EQ(UnitCount(pageUnits), page->Resources->GetUnitCount());
    EXPECT_EQ(UnitCount(pub), test.Document->PublicResources->GetUnitCount());
}

}  // namespace

namespace {

TEST(Resources, FunctionsByNameAndFontDescriptionsFollowThePartOrder)
{
    TestDocument test(kXPLVersion1_3);
    const std::string function =
        "<Functions><Function ID=\"9\" Name=\"Shade\"><Expression>[progn 1]</Expression></Function>"
        "<Function ID=\"4\" Name=\"shade\"><Expression>[progn 1]</Expression></Function></Functions>";
    test.Package.Put(L"/Doc_1/A.xml", ResWith(function + "<Fonts><Font ID=\"7\" FontName=\"B\"/>"
                                                         "<Font ID=\"3\" FontName=\"A\"/></Fonts>"));
    test.Package.Put(L"/Doc_1/B.xml", ResWith("<Fonts><Font ID=\"1\" FontName=\"C\"/></Fonts>"));
    CXPLResourceCollection collection(test.Document.get(), CUnicodeString(L"/Doc_1/"), nullptr);
    const std::vector<CUnicodeString> paths = {CUnicodeString(L"/Doc_1/A.xml"), CUnicodeString(L"/Doc_1/B.xml")};
    ASSERT_EQ(0, collection.LoadParts(&paths));

    // The lowest ID wins among names that differ only in case.
    CXPLBaseUnit* found = collection.FindFunctionByName(L"SHADE");
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(4, found->ID);
    EXPECT_EQ(nullptr, collection.FindFunctionByName(L""));
    EXPECT_EQ(nullptr, collection.FindFunctionByName(L"shad"));

    XPL_FONTSPEC* descs = nullptr;
    uint32_t count = 0;
    collection.GetFontDescs(&descs, &count);
    ASSERT_EQ(3u, count);
    EXPECT_EQ(3, descs[0].UnitID);
    EXPECT_EQ(7, descs[1].UnitID);
    EXPECT_EQ(1, descs[2].UnitID);
    EXPECT_EQ(400, descs[2].Weight);
    delete[] descs;
    CXPLResourceCollection empty(test.Document.get(), CUnicodeString(L"/"), nullptr);
    empty.GetFontDescs(&descs, &count);
    EXPECT_EQ(nullptr, descs);
    EXPECT_EQ(0u, count);
}

}  // namespace
