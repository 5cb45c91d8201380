// The image unit: drawing pictures kept as package parts (read where they
// lie, or copied out of a decoding stream and kept while small) and as
// local files that replace them; writing the "Image" and "ImageFileCluster"
// elements for each target version; substitute data; and the move of tiny
// pictures' references into another document.
#include <gtest/gtest.h>

#include "../model/ResourceTestSupport.h"
#include "DrawingTestSupport.h"
#include "DruxGen.h"
#include "ImageFixtures.h"
#include "drux/core/XPLFileData.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/pages/images/XPLImage.h"
#include "drux/pages/images/XPLImageEditor.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace imagefixtures;
using modeltest::LoadResource;
using modeltest::TestDocument;
using pagestest::kIdentity;

Bytes SmallPng()
{
    return EncodePng({PNG_COLOR_TYPE_RGB, 8, 2, {}, {}, false});
}

// A PNG padded with zero bytes after its end to the size.
Bytes PaddedPng(size_t size)
{
    Bytes png = SmallPng();
    EXPECT_LT(png.size(), size);
    png.resize(size, 0);
    return png;
}

std::string WriteImage(CXPLImage* image, int32_t version, int* code = nullptr)
{
    auto* editor = dynamic_cast<CXPLImageEditor*>(image->GetEditor());
    EXPECT_NE(nullptr, editor);
    const druxtest::WrittenXML written = druxtest::WriteXMLText(L"/Doc_1/", [&](IEosXMLSAXWriter* writer) {
        writer->StartElement(L"Image", nullptr);
        const int rc = editor->WriteXML(writer, 16, version);
        writer->EndElement(L"Image", nullptr);
        return rc;
    });
    if (code != nullptr)
        *code = written.Code;
    else
        EXPECT_EQ(0, written.Code);
    return written.Text;
}

const std::string kUnits =
    "<Res BaseLoc=\"Res\"><ColorSpaces><ColorSpace ID=\"1\" Type=\"GRAY\" BitsPerComponent=\"8\"/></ColorSpaces>"
    "<Images><ImageFileCluster ID=\"9\" BaseLoc=\"Images.dat\"/>"
    "<Image ID=\"20\" Width=\"13\" Height=\"7\"><Data><ImageFile>a.png</ImageFile></Data></Image>"
    "<Image ID=\"21\" Width=\"4\" Height=\"2\"><Data><ImageFileEx BaseRef=\"9\" Index=\"3\" ColorSpace=\"1\"/>"
    "</Data></Image></Images></Res>";

// A part the package hands out as a memory stream is read where it lies at
// every drawing; a local file set through the editor replaces it, and
// GetImageData hands out whichever is shown.
TEST(ImageUnit, PartsAndReplacingFilesDraw)
{
    TestDocument test(0x103);
    test.Package.Put(L"/Doc_1/Res/a.png", SmallPng());
    auto resource = LoadResource(test, kUnits);
    auto* image = dynamic_cast<CXPLImage*>(resource->LookupUnit(20, 0));
    ASSERT_NE(nullptr, image);
    drawingtest::Output output;
    image->Draw(&output, kIdentity, nullptr);
    image->Draw(&output, kIdentity, nullptr);
    EXPECT_EQ(2u, output.Count("DrawImage"));
    EXPECT_EQ(2, test.Package.Opens[L"/Doc_1/Res/a.png"]);
    EXPECT_EQ(nullptr, image->GetCachedStream());

    XPLFileData data;
    ASSERT_EQ(0, image->GetImageData(&data));
    EXPECT_EQ(std::wstring(L"png"), data.Name);
    EXPECT_EQ(SmallPng(), Bytes(data.Data, data.Data + data.Length));
    const int opened = test.Package.Opens[L"/Doc_1/Res/a.png"];

    // A replacing file, drawn from its path from then on.
    druxtest::TempDir dir;
    const Bytes other = EncodePng({PNG_COLOR_TYPE_GRAY, 8, 1, {}, {}, false});
    std::ofstream(dir.File("other.png"), std::ios::binary).write(reinterpret_cast<const char*>(other.data()),
                                                                   static_cast<std::streamsize>(other.size()));
    auto* editor = dynamic_cast<CXPLImageEditor*>(image->GetEditor());
    ASSERT_EQ(0, editor->SetImageFile(dir.WFile("other.png").c_str()));
    output.Clear();
    image->Draw(&output, kIdentity, nullptr);
    image->Draw(&output, kIdentity, nullptr);
    EXPECT_EQ(2u, output.Count("DrawImage"));
    EXPECT_EQ(opened, test.Package.Opens[L"/Doc_1/Res/a.png"]);
    EXPECT_EQ(druxtest::Text(image->LocalFile), dir.File("other.png"));
    ASSERT_EQ(0, image->GetImageData(&data));
    EXPECT_EQ(other, Bytes(data.Data, data.Data + data.Length));

    // Without a part or file there is nothing to draw or hand out.
    CXPLImage empty;
    empty.Draw(&output, kIdentity, nullptr);
    EXPECT_EQ(kXPLImageNoData, empty.GetImageData(&data));
}

// A part read through the package's decoding (deflating) stream is copied
// into memory; a copy of 900 bytes stays for the next drawing, one of 2000
// bytes is read again.
TEST(ImageUnit, SmallPartsOfDecodingStreamsStayInMemory)
{
    druxtest::TempDir dir;
    druxgen::Book book;
    book.Parts = {{L"/p900.png", PaddedPng(900)}, {L"/p2000.png", PaddedPng(2000)}};
    const std::wstring path = dir.WFile("book.drux");
    ASSERT_EQ("", druxgen::WriteFile(book, path));
    druxtest::ContainerPtr package = druxtest::MakeXDAContainer(dir);
    ASSERT_EQ(0, package->OpenFile(path.c_str(), true));
    CXPLDocContext context(CUnicodeString(L""));
    context.SetContainer(package.get());
    for (const auto& [part, kept] : {std::pair{L"/p900.png", true}, std::pair{L"/p2000.png", false}}) {
        CXPLImage image;
        image.Context = &context;
        auto* data = new CXPLImageFileData();
        data->File.Path = part;
        image.Data.Data = data;
        image.UnitWidth = 3;
        drawingtest::Output output;
        image.Draw(&output, kIdentity, nullptr);
        EXPECT_EQ(kept, image.GetCachedStream() != nullptr) << kept;
        image.Draw(&output, kIdentity, nullptr);
        ASSERT_EQ(2u, output.Count("DrawImage")) << kept;
        EXPECT_EQ(output.CallsNamed("DrawImage")[0].detail, output.CallsNamed("DrawImage")[1].detail);
        EXPECT_EQ(3, output.CallsNamed("DrawImage")[1].numbers[2]);
    }
    context.SetContainer(nullptr);
}

// The element as written: sizes and unit sizes only when they are not
// their defaults (1 within 1e-4), the data of either kind, a tiny picture
// turned into a BMP part when a version-257 document is written as 258,
// and a tiny picture that misses its index refused.
TEST(ImageUnit, WritingTheElement)
{
    TestDocument test(0x103);
    auto resource = LoadResource(test, kUnits);
    auto* file = dynamic_cast<CXPLImage*>(resource->LookupUnit(20, 0));
    auto* tiny = dynamic_cast<CXPLImage*>(resource->LookupUnit(21, 0));
    ASSERT_NE(nullptr, file);
    ASSERT_NE(nullptr, tiny);
    EXPECT_EQ("<Image ID=\"20\" Width=\"13\" Height=\"7\"><Data><ImageFile>Res/a.png</ImageFile></Data></Image>",
              WriteImage(file, 0x103));
    EXPECT_EQ("<Image ID=\"21\" Width=\"4\" Height=\"2\"><Data><ImageFileEx BaseRef=\"9\" Index=\"3\" "
              "ColorSpace=\"1\"/></Data></Image>",
              WriteImage(tiny, 0x103));

    file->UnitWidth = 1.00005;
    file->UnitHeight = 1.0002;
    const std::string sizes = WriteImage(file, 0x103);
    EXPECT_EQ(std::string::npos, sizes.find("UnitWidth")) << sizes;
    EXPECT_NE(std::string::npos, sizes.find("UnitHeight=")) << sizes;

    static_cast<CXPLTinyImageData*>(tiny->Data.Data)->Index = 0;
    int code = 0;
    WriteImage(tiny, 0x103, &code);
    EXPECT_EQ(kXPLImageEditorTinyIncomplete, code);

    // A version-257 document written as 258: the tiny picture becomes an
    // "ImageFile" in the resource's folder, kept for the save.
    TestDocument older(0x101);
    auto olderResource = LoadResource(older, kUnits);
    auto* olderTiny = dynamic_cast<CXPLImage*>(olderResource->LookupUnit(21, 0));
    ASSERT_NE(nullptr, olderTiny);
    EXPECT_EQ("<Image ID=\"21\" Width=\"4\" Height=\"2\"><Data><ImageFile>Res/Image_21.bmp</ImageFile></Data></Image>",
              WriteImage(olderTiny, 0x102));
    auto* editor = dynamic_cast<CXPLImageEditor*>(olderTiny->GetEditor());
    ASSERT_NE(nullptr, editor->GetConvertedData());
    EXPECT_EQ("/Doc_1/Res/Image_21.bmp", druxtest::Text(editor->GetConvertedData()->File.GetPath()));
    // Written as 257 again it stays a tiny picture.
    EXPECT_NE(std::string::npos, WriteImage(olderTiny, 0x101).find("ImageFileEx"));
}

// Substitute data is written as a new part first; the old part goes only
// once the new one is there, so a failing write keeps the old substitute.
TEST(ImageUnit, SubstituteDataIsWrittenBeforeTheOldPartGoes)
{
    TestDocument test(0x103);
    auto resource = LoadResource(test, kUnits);
    auto* image = dynamic_cast<CXPLImage*>(resource->LookupUnit(20, 0));
    auto* editor = dynamic_cast<CXPLImageEditor*>(image->GetEditor());
    XPLFileData data;
    EXPECT_EQ(kXPLImageEditorBadSubstitution, editor->SetSubstitutionData(&data));
    EXPECT_EQ(kXPLImageNoSubstitution, image->GetSubstitutionData(&data));
    const uint8_t bytes[] = {1, 2, 3};
    data.Assign(bytes, 3);
    data.SetName(L"jpg");
    ASSERT_EQ(0, editor->SetSubstitutionData(&data));
    EXPECT_EQ("/Doc_1/Res/Image_20_Substitution.jpg", druxtest::Text(image->Substitution->GetPath()));
    EXPECT_EQ("\x01\x02\x03", test.Package.Get(L"/Doc_1/Res/Image_20_Substitution.jpg"));
    XPLFileData read;
    ASSERT_EQ(0, image->GetSubstitutionData(&read));
    EXPECT_EQ(3, read.Length);

    data.SetName(L"png");
    test.Package.FailWriteCode = 66;
    EXPECT_EQ(66, editor->SetSubstitutionData(&data));
    EXPECT_EQ("/Doc_1/Res/Image_20_Substitution.jpg", druxtest::Text(image->Substitution->GetPath()));
    EXPECT_EQ(1u, test.Package.Entries.count(L"/Doc_1/Res/Image_20_Substitution.jpg"));
    test.Package.FailWriteCode = 0;
    ASSERT_EQ(0, editor->SetSubstitutionData(&data));
    EXPECT_EQ(0u, test.Package.Entries.count(L"/Doc_1/Res/Image_20_Substitution.jpg"));
    EXPECT_EQ(1u, test.Package.Entries.count(L"/Doc_1/Res/Image_20_Substitution.png"));
    EXPECT_NE(std::string::npos, WriteImage(image, 0x103).find("<Substitution>Res/Image_20_Substitution.png"));
}

// A tiny picture moved into another document names its cluster and colour
// space by their IDs there.
TEST(ImageUnit, MovedTinyPicturesFollowTheRemappedIDs)
{
    TestDocument test(0x103);
    auto resource = LoadResource(test, kUnits);
    auto* tiny = dynamic_cast<CXPLImage*>(resource->LookupUnit(21, 0));
    TestDocument target(0x103);
    target.Context().SetMaxUnitID(100);
    CXPLIDRemapTable* table = target.Context().UnitIDs;
    ASSERT_NE(nullptr, table);
    const int64_t cluster = table->Add(9);
    const int64_t space = table->Add(1);
    tiny->GetEditor()->AttachContext(target.Context());
    const auto* data = static_cast<CXPLTinyImageData*>(tiny->Data.Data);
    EXPECT_EQ(cluster, data->BaseRef);
    EXPECT_EQ(space, data->ColorSpace);
    EXPECT_NE(21, tiny->ID);
}

// druxgen's picture units, read back: the PNG part draws as it is, the
// tiny picture from its rebuilt BMP, and both hand out their files.
TEST(ImageUnit, DruxgenPicturesReadAndDraw)
{
    std::vector<druxgen::Book> states;
    const std::string description =
        "imageres Doc_1/Res/Img.xml|.|200|hex:" + [] {
            std::string hex;
            for (uint8_t byte : SmallPng()) {
                static const char kDigits[] = "0123456789ABCDEF";
                hex += kDigits[byte >> 4];
                hex += kDigits[byte & 15];
            }
            return hex;
        }() + "\n";
    ASSERT_EQ("", druxgen::Parse(description, states));
    ASSERT_EQ(1u, states.size());
    const druxgen::Book& book = states.front();
    ASSERT_EQ(1u, book.Resources.size());
    TestDocument test(0x103);
    for (const druxgen::Part& part : book.Parts)
        test.Package.Put(L"/" + part.Path, part.Data);
    Bytes xml;
    ASSERT_EQ("", druxgen::ResourcePartBytes(book.Resources.front(), xml));
    auto resource = LoadResource(test, std::string(xml.begin(), xml.end()), L"/Doc_1/Res/Img.xml");
    EXPECT_TRUE(test.TakeCodes().empty());
    auto* png = dynamic_cast<CXPLImage*>(resource->LookupUnit(202, 0));
    auto* tiny = dynamic_cast<CXPLImage*>(resource->LookupUnit(203, 0));
    ASSERT_NE(nullptr, png);
    ASSERT_NE(nullptr, tiny);
    drawingtest::Output output;
    png->Draw(&output, kIdentity, nullptr);
    tiny->Draw(&output, kIdentity, nullptr);
    EXPECT_EQ(2u, output.Count("DrawImage"));
    XPLFileData data;
    ASSERT_EQ(0, tiny->GetImageData(&data));
    EXPECT_EQ((std::vector<uint32_t>{0xFF282828, 0xFF787878, 0xFFC8C8C8, 0xFFFFFFFF, 0xFF000000, 0xFF505050,
                                     0xFFA0A0A0, 0xFFF0F0F0}),
              Decode(data.Data, static_cast<size_t>(data.Length)));
    ASSERT_EQ(0, png->GetImageData(&data));
    EXPECT_EQ(SmallPng(), Bytes(data.Data, data.Data + data.Length));
}

}  // namespace
