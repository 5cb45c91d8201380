// Composite units read from a resource part and changed through their
// editor: the element written back for each version and subset, the
// thumbnail and substitution parts stored in the unit's folder, the
// resource part of its own, and the kit's faces.
#include <gtest/gtest.h>

#include "ResourceTestSupport.h"
#include "drux/core/XPLFileData.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/core/XPLRoadMap.h"
#include "drux/pages/XPLCompositeGraphicUnit.h"
#include "drux/pages/XPLCompositeGraphicUnitEditor.h"
#include "drux/pages/XPLContent.h"
#include "drux/schema/SchemaBuilder.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace modeltest;

// Declares function 2, the one that units with a Function element of 2 refer to. It has to stand
// in the same resource part as the unit, and the tests of own resources look it up by that ID.
const std::string kCompositeFunction =
    "<Functions><Function ID=\"2\" Name=\"f\"><InOutArgs>[a m o]</InOutArgs><Expression>[set o [mul a m]]"
    "</Expression></Function></Functions>";

// Wraps the given elements in unit 7, ahead of its empty Content. The width 4.2 is fractional on
// purpose of the size rule: rounded up it is 5, which differs from the width itself, while the
// height 3 stays 3.
std::string CompositeUnitXml(const std::string& inside)
{
    return "<CompositeGraphicUnits><CompositeGraphicUnit ID=\"7\" Width=\"4.2\" Height=\"3\">" + inside +
           "<Content/></CompositeGraphicUnit></CompositeGraphicUnits>";
}

// Holds a document, a resource part loaded into it and borrowed pointers to unit 7 and its editor.
// Members are destroyed in reverse order, so Resource goes before the document it was loaded with;
// Unit and Editor are not deleted here and must not be used after Resource is gone.
struct LoadedComposite {
    TestDocument Test{kXPLVersion1_3};
    std::unique_ptr<CXPLSingleResource> Resource;
    CXPLCompositeGraphicUnit* Unit = nullptr;
    CXPLCompositeGraphicUnitEditor* Editor = nullptr;

    // A constructor cannot use gtest's fatal assertions, so a unit that is not found, or is of
    // another class, leaves Unit and Editor null. A test has to check the pointer it needs before
    // going on.
    explicit LoadedComposite(const std::string& inside)
    {
        Resource = LoadResource(Test, ResWith(kCompositeFunction + CompositeUnitXml(inside)));
        Unit = dynamic_cast<CXPLCompositeGraphicUnit*>(Resource->LookupUnit(7, kXPLUnitCompositeGraphicUnit));
        if (Unit != nullptr)
            Editor = dynamic_cast<CXPLCompositeGraphicUnitEditor*>(Unit->GetEditor());
    }
    // Needs a non-null Editor. The caller's side opens and closes the element, because WriteXML
    // adds the attributes and children to an element already started; its return value becomes
    // Code in the result.
    druxtest::WrittenXML Write(uint32_t subset, int32_t version)
    {
        // The folder given here is the one the resource part lies in, so a data path such as
        // /Doc_1/Res/a.dat comes out as a.dat in the expected texts.
        return druxtest::WriteXMLText(L"/Doc_1/Res/", [&](IEosXMLSAXWriter* writer) {
            writer->StartElement(L"CompositeGraphicUnit", nullptr);
            const int rc = Editor->WriteXML(writer, subset, version);
            // The element is closed even when WriteXML failed, so the calls to the writer stay
            // paired and the code is still returned.
            writer->EndElement(L"CompositeGraphicUnit", nullptr);
            return rc;
        });
    }
};

TEST(CompositeUnitWrite, ElementsByVersionAndSubset)
{
    // The alpha width 5 equals the unit's 4.2 rounded up, and the height 2 differs from the unit's
    // 3. At version 257 this drops Width and keeps Height, so one input shows both outcomes of the
    // rule.
    const std::string alpha =
        "<Thumbnail>t.png</Thumbnail><Function>2</Function><Mask><AlphaArray Width=\"5\" Height=\"2\" "
        "BitsPerChannel=\"8\" Data=\"a.dat\"/></Mask>";
    // A row gives the elements to load, the subset and version to write with, and the code and
    // text expected. The text is compared whole, so the order of elements and attributes counts as
    // well as their values.
    struct Case {
        const char* name;
        std::string inside;
        uint32_t subset;
        int32_t version;
        int code;
        std::string expected;
    } const cases[] = {
        {"before 258 the width that is the unit's rounded up is left out", alpha, 16, 257, 0,
         "<CompositeGraphicUnit ID=\"7\" Width=\"4.2\" Height=\"3\"><Thumbnail>t.png</Thumbnail>"
         "<Function>2</Function><Mask><AlphaArray Height=\"2\" BitsPerChannel=\"8\" Data=\"a.dat\"/></Mask>"
         "<Content/></CompositeGraphicUnit>"},
        {"from 258 the size is always written", alpha, 16, 258, 0,
         "<CompositeGraphicUnit ID=\"7\" Width=\"4.2\" Height=\"3\"><Thumbnail>t.png</Thumbnail>"
         "<Function>2</Function><Mask><AlphaArray Width=\"5\" Height=\"2\" BitsPerChannel=\"8\" "
         "Data=\"a.dat\"/></Mask><Content/></CompositeGraphicUnit>"},
        {"subset 1 leaves the function out but keeps the alpha array", alpha, 1, 258, 0,
         "<CompositeGraphicUnit ID=\"7\" Width=\"4.2\" Height=\"3\"><Thumbnail>t.png</Thumbnail>"
         "<Mask><AlphaArray Width=\"5\" Height=\"2\" BitsPerChannel=\"8\" Data=\"a.dat\"/></Mask>"
         "<Content/></CompositeGraphicUnit>"},
        {"an alpha array of 32 bits writes back", "<Mask><AlphaArray Width=\"2\" Height=\"2\" BitsPerChannel=\"32\" "
         "Data=\"a.dat\"/></Mask>", 16, 259, 0,
         "<CompositeGraphicUnit ID=\"7\" Width=\"4.2\" Height=\"3\"><Mask><AlphaArray Width=\"2\" Height=\"2\" "
         "BitsPerChannel=\"32\" Data=\"a.dat\"/></Mask><Content/></CompositeGraphicUnit>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh document for each row keeps one write from influencing the next.
        LoadedComposite loaded(c.inside);
        ASSERT_NE(nullptr, loaded.Editor);
        const druxtest::WrittenXML written = loaded.Write(c.subset, c.version);
        EXPECT_EQ(c.code, written.Code);
        EXPECT_EQ(c.expected, written.Text);
    }

    // What cannot be written: a size that is not positive, a depth the
    // format does not know.
    LoadedComposite loaded("<Mask><AlphaArray Width=\"2\" Height=\"2\" BitsPerChannel=\"8\" Data=\"a.dat\"/></Mask>");
    // The changes from here on add up, since nothing is set back between the writes. The members
    // are set directly, past the reader, to reach values for the writer to refuse.
    loaded.Unit->Mask->AlphaArray->BitsPerChannel = 3;
    EXPECT_EQ(kXPLCompositeBadMask, loaded.Write(16, 259).Code);
    // The depth is still 3, so the mask now has two faults. The size error is the one expected,
    // which means the size is checked ahead of the depth.
    loaded.Unit->Mask->AlphaArray->Width = 0;
    EXPECT_EQ(kXPLCompositeBadSize, loaded.Write(16, 259).Code);
    loaded.Editor->SetWidth(0);
    EXPECT_EQ(kXPLCompositeBadSize, loaded.Write(16, 259).Code);
}

// What is written reads back as the same unit.
TEST(CompositeUnitWrite, WrittenUnitReadsBack)
{
    // The alpha width 3 is not the unit's rounded-up 5, and the depth is 4 rather than 8, so
    // values read back cannot be mistaken for those of the other tests.
    LoadedComposite loaded("<Function>2</Function><Mask><AlphaArray Width=\"3\" Height=\"2\" BitsPerChannel=\"4\" "
                           "Data=\"a.dat\"/></Mask>");
    const druxtest::WrittenXML written = loaded.Write(16, 259);
    ASSERT_EQ(0, written.Code);
    // Reading into a second document makes the result depend on the written text alone. The
    // function has to be declared again there, because the unit's text holds just its ID.
    TestDocument test(kXPLVersion1_3);
    auto again = LoadResource(test, ResWith(kCompositeFunction + "<CompositeGraphicUnits>" + written.Text +
                                            "</CompositeGraphicUnits>"));
    auto* unit = dynamic_cast<CXPLCompositeGraphicUnit*>(again->LookupUnit(7, kXPLUnitCompositeGraphicUnit));
    ASSERT_NE(nullptr, unit);
    EXPECT_EQ(4.2, unit->Width);
    EXPECT_EQ(3.0, unit->Height);
    EXPECT_NE(nullptr, unit->Function);
    ASSERT_NE(nullptr, unit->Mask);
    ASSERT_NE(nullptr, unit->Mask->AlphaArray);
    EXPECT_EQ(4u, unit->Mask->AlphaArray->BitsPerChannel);
    EXPECT_EQ(3u, unit->Mask->AlphaArray->Width);
    // The relative a.dat is resolved against the folder of the resource part, giving back the full
    // package path.
    EXPECT_TRUE(unit->Mask->AlphaArray->Data.GetPath() == CUnicodeString(L"/Doc_1/Res/a.dat"));
}

// Makes picture data whose name is a bare extension; the stored part's name ends in it, so png
// leads to Image_7_Thumbnail.png. The length comes from the string, so zero bytes inside would
// count too.
XPLFileData Picture(const wchar_t* extension, const std::string& bytes)
{
    XPLFileData data;
    data.SetName(extension);
    data.Assign(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    return data;
}

// Takes Length bytes instead of looking for a terminator, so binary content compares in full.
std::string FileDataText(const XPLFileData& data)
{
    return std::string(reinterpret_cast<const char*>(data.Data), static_cast<size_t>(data.Length));
}

// One unit goes through the steps in order, and later checks rely on the pictures stored by
// earlier ones.
TEST(CompositeUnitEdit, PicturesAreStoredInTheUnitsFolder)
{
    LoadedComposite loaded("");
    ASSERT_NE(nullptr, loaded.Editor);
    XPLFileData read;
    EXPECT_EQ(kXPLCompositeNoThumbnail, loaded.Unit->ReadThumbnail(&read));
    EXPECT_EQ(kXPLCompositeNoSubstitution, loaded.Unit->ReadSubstitution(&read));

    // The explicit length counts 8 signature bytes and the 10 of " thumbnail". The first escape
    // ends at P, which is not a hexadecimal digit.
    const std::string png("\x89PNG\r\n\x1a\n thumbnail", 18);
    const XPLFileData first = Picture(L"png", png);
    ASSERT_EQ(0, loaded.Editor->SetThumbnail(&first));
    ASSERT_NE(nullptr, loaded.Unit->Thumbnail);
    // The path is built from the resource part's folder, CGU_ with the unit's ID, and a file name
    // that repeats the ID and takes the picture's extension.
    EXPECT_EQ("/Doc_1/Res/CGU_7/Image_7_Thumbnail.png", druxtest::Narrow(loaded.Unit->Thumbnail->GetPath().GetBuffer()));
    EXPECT_EQ(png, loaded.Test.Package.Get(L"/Doc_1/Res/CGU_7/Image_7_Thumbnail.png"));
    ASSERT_EQ(0, loaded.Unit->ReadThumbnail(&read));
    EXPECT_EQ(png, FileDataText(read));
    loaded.Unit->FreeThumbnailData(&read);
    EXPECT_EQ(nullptr, read.Data);

    // A new picture replaces the old part once it is written.
    const XPLFileData second = Picture(L"jpg", "jpeg bytes");
    ASSERT_EQ(0, loaded.Editor->SetThumbnail(&second));
    // The jpg gets a different name from the png, so writing it does not overwrite the old part;
    // that part has to be removed separately. An entry type of 0 means it is gone.
    EXPECT_EQ(0, loaded.Test.Package.GetEntryType(L"/Doc_1/Res/CGU_7/Image_7_Thumbnail.png"));
    ASSERT_EQ(0, loaded.Unit->ReadThumbnail(&read));
    EXPECT_EQ("jpeg bytes", FileDataText(read));

    // A picture that cannot be written leaves the one the unit had.
    loaded.Test.Package.FailWriteCode = 6005;
    const XPLFileData failing = Picture(L"gif", "gif bytes");
    EXPECT_NE(0, loaded.Editor->SetThumbnail(&failing));
    // Writing has to work again for the substitution stored below.
    loaded.Test.Package.FailWriteCode = 0;
    ASSERT_EQ(0, loaded.Unit->ReadThumbnail(&read));
    EXPECT_EQ("jpeg bytes", FileDataText(read));

    const XPLFileData substitute = Picture(L"png", "substitute");
    ASSERT_EQ(0, loaded.Editor->SetSubstitution(&substitute));
    EXPECT_EQ("substitute", loaded.Test.Package.Get(L"/Doc_1/Res/CGU_7/Image_7_Substitution.png"));

    XPLFileData empty;
    EXPECT_EQ(kXPLCompositeBadThumbnail, loaded.Editor->SetThumbnail(&empty));
    EXPECT_EQ(kXPLCompositeBadSubstitution, loaded.Editor->SetSubstitution(nullptr));

    // Both parts are among the unit's parts.
    std::vector<CUnicodeString> paths;
    // The refused calls just above changed nothing: the jpg thumbnail and the png substitution are
    // still the two parts listed.
    loaded.Unit->CollectPartPaths(paths);
    EXPECT_EQ(2u, paths.size());
}

TEST(CompositeUnitEdit, AResourceOfItsOwnInTheUnitsFolder)
{
    LoadedComposite loaded("");
    ASSERT_NE(nullptr, loaded.Editor);
    EXPECT_EQ(nullptr, loaded.Unit->GetResource());
    CXPLSingleResource* own = loaded.Editor->GetOrCreateResource();
    ASSERT_NE(nullptr, own);
    // Asking again returns the resource already made, so a caller need not remember whether one
    // exists.
    EXPECT_EQ(own, loaded.Editor->GetOrCreateResource());
    EXPECT_EQ("/Doc_1/Res/CGU_7/Res_1.xml", druxtest::Narrow(loaded.Unit->Res.GetBuffer()));
    // The base folder is named Res, without the number in Res_1.xml.
    EXPECT_EQ("/Doc_1/Res/CGU_7/Res/", druxtest::Narrow(own->GetBaseLoc().GetBuffer()));
    // The cast gives the address of the interface base, which may differ from the object's own
    // address.
    EXPECT_EQ(static_cast<IXEKResource*>(own), loaded.Unit->GetResourceFace());

    // A second unit's name skips the one handed out.
    CUnicodeString next;
    ASSERT_EQ(0, loaded.Test.Context().RoadMap->MakeResourcePartName(CUnicodeString(L"/Doc_1/Res/CGU_7/"), next));
    EXPECT_EQ("/Doc_1/Res/CGU_7/Res_2.xml", druxtest::Narrow(next.GetBuffer()));
}

// A unit made by hand may get its own resource part before it is placed
// in a part: the own part then looks up what it lacks in the part the unit
// is placed in, as a unit read from that part does.
TEST(CompositeUnitEdit, AnOwnResourceLooksUpThePartTheUnitIsPlacedIn)
{
    LoadedComposite loaded("");
    ASSERT_NE(nullptr, loaded.Unit);
    auto unit = std::make_unique<CXPLCompositeGraphicUnit>();
    unit->ID = 9;
    unit->Width = 10;
    unit->Height = 10;
    ASSERT_EQ(0, unit->SetOwner(loaded.Resource.get()));
    auto* editor = dynamic_cast<CXPLCompositeGraphicUnitEditor*>(unit->GetEditor());
    ASSERT_NE(nullptr, editor);
    CXPLSingleResource* own = editor->GetOrCreateResource();
    ASSERT_NE(nullptr, own);
    // The loaded resource is already the owner, yet function 2 is not found: lookup follows
    // SetResources, not ownership.
    EXPECT_EQ(nullptr, own->FindUnit(2, kXPLUnitFunction));

    ASSERT_EQ(0, editor->SetResources(loaded.Resource.get()));
    EXPECT_NE(nullptr, own->FindUnit(2, kXPLUnitFunction));

    // Placed in another part, it looks there instead.
    auto other = LoadResource(loaded.Test, ResWith("<Functions><Function ID=\"3\" Name=\"g\"><InOutArgs>[a]"
                                                   "</InOutArgs><Expression>[set a 1]</Expression></Function>"
                                                   "</Functions>"),
                              L"/Doc_1/R2.xml");
    ASSERT_EQ(0, editor->SetResources(other.get()));
    EXPECT_NE(nullptr, own->FindUnit(3, kXPLUnitFunction));
    // Function 2 exists in the first resource alone, so missing it shows that the new parent
    // replaces the old one and is not searched in addition to it.
    EXPECT_EQ(nullptr, own->FindUnit(2, kXPLUnitFunction));
}

// A unit moved into another document takes its data parts along, names
// its function by the ID that function has there, and reads its pictures
// from there; saving its parts copies them into the package being written.
TEST(CompositeUnitEdit, MovedToAnotherDocumentWithItsParts)
{
    LoadedComposite loaded("<Function>2</Function><Mask><AlphaArray Width=\"2\" Height=\"2\" BitsPerChannel=\"8\" "
                           "Data=\"a.dat\"/></Mask>");
    ASSERT_NE(nullptr, loaded.Editor);
    // The mask only names a.dat; its bytes must be in the package for the move to have something
    // to copy.
    loaded.Test.Package.Put(L"/Doc_1/Res/a.dat", "abcd", true);
    const XPLFileData thumbnail = Picture(L"png", "thumbnail bytes");
    ASSERT_EQ(0, loaded.Editor->SetThumbnail(&thumbnail));

    TestDocument target(kXPLVersion1_3);
    CXPLIDRemapTable* table = target.Context().SetMaxUnitID(100);
    ASSERT_NE(nullptr, table);
    // The function is entered before the unit is attached, which gives the test the new ID to
    // compare with FunctionID.
    const int64_t function = table->Add(2);
    loaded.Editor->AttachContext(target.Context());
    EXPECT_EQ(function, loaded.Unit->FunctionID);
    EXPECT_NE(7, loaded.Unit->ID);
    EXPECT_EQ(&target.Context(), loaded.Unit->Context);
    EXPECT_EQ("abcd", target.Package.Get(L"/Doc_1/Res/a.dat"));
    // The unit's ID has changed, but the copied part keeps the path made from the old ID 7.
    EXPECT_EQ("thumbnail bytes", target.Package.Get(L"/Doc_1/Res/CGU_7/Image_7_Thumbnail.png"));
    XPLFileData read;
    // The target's copy gets different bytes while the source package keeps the old ones, so the
    // text read tells which package was used.
    target.Package.Put(L"/Doc_1/Res/CGU_7/Image_7_Thumbnail.png", "as stored there", true);
    ASSERT_EQ(0, loaded.Unit->ReadThumbnail(&read));
    EXPECT_EQ("as stored there", FileDataText(read));

    TestDocument saved(kXPLVersion1_3);
    ASSERT_EQ(0, loaded.Editor->SaveContentPart(&saved.Context(), 0));
    EXPECT_EQ("abcd", saved.Package.Get(L"/Doc_1/Res/a.dat"));
    EXPECT_EQ("as stored there", saved.Package.Get(L"/Doc_1/Res/CGU_7/Image_7_Thumbnail.png"));
    // A part that cannot be copied stops the save with its own code.
    TestDocument failing(kXPLVersion1_3);
    failing.Package.FailWriteCode = 6005;
    EXPECT_NE(0, loaded.Editor->SaveContentPart(&failing.Context(), 0));
}

TEST(CompositeUnitEdit, KitFaces)
{
    LoadedComposite loaded("");
    ASSERT_NE(nullptr, loaded.Unit);
    // A static_cast checks nothing at run time, so the type must be the one belonging to the
    // interface ID asked for.
    auto* face = static_cast<IXEKCompositeGraphicUnit*>(loaded.Unit->QueryInterface(kXEKIIDCompositeGraphicUnit));
    ASSERT_NE(nullptr, face);
    EXPECT_EQ(4.2, face->GetWidth());
    EXPECT_EQ(3.0, face->GetHeight());
    EXPECT_EQ(static_cast<IXEKContent*>(loaded.Unit->Content), face->GetContentFace());
    auto* editorFace = static_cast<IXEKCompositeGraphicUnitEditor*>(
        loaded.Unit->QueryInterface(kXEKIIDCompositeGraphicUnitEditor));
    ASSERT_NE(nullptr, editorFace);
    // The editor hands out the same face as the unit, so a client can cross from either one to the
    // other.
    EXPECT_EQ(face, loaded.Editor->QueryInterface(kXEKIIDCompositeGraphicUnit));
    EXPECT_EQ(0, editorFace->SetHeight(6));
    __DK_BOX box{};
    ASSERT_TRUE(loaded.Unit->GetBoundary(nullptr, &box));
    EXPECT_EQ(6.0, box.y1);
    // The boundary kept from before must follow the change made through the editor's face: with a
    // height of 6 its y1 is 6, where a stale one would still say 3.
    EXPECT_EQ(6.0, loaded.Unit->GetCachedBoundary()->y1);
    EXPECT_NE(nullptr, loaded.Unit->QueryInterface(kXEKIIDGraphicUnit));
}

}  // namespace
