// Extension parts: matching a caller's description, taking its texts and
// data, and the content of their "ExtPart" element.
#include <gtest/gtest.h>

#include "DruxTestSupport.h"
#include "drux/core/XEKRecords.h"
#include "drux/core/XPLContainerFile.h"
#include "drux/security/XPLCryptInfo.h"

#include <memory>

namespace {

using namespace druxtest;

__XEK_EXTPARTINFO PartInfo(const wchar_t* partID, const wchar_t* name, const wchar_t* version,
                           const wchar_t* author, const wchar_t* company)
{
    __XEK_EXTPARTINFO info = {};
    info.PartID = partID;
    info.Name = name;
    info.Version = version;
    info.Author = author;
    info.Company = company;
    return info;
}

std::string Content(CXPLExtensionPart& part, const wchar_t* base)
{
    auto* editor = static_cast<CXPLExtensionPartEditor*>(part.GetEditor());
    EXPECT_EQ(5, editor->WriteXML(nullptr));
    const WrittenXML written = WriteXMLText(base, [&](IEosXMLSAXWriter* writer) {
        int rc = writer->StartElement(L"ExtPart", nullptr);
        if (rc == 0)
            rc = editor->WriteXML(writer);
        if (rc == 0)
            rc = writer->EndElement(L"ExtPart", nullptr);
        return rc;
    });
    EXPECT_EQ(0, written.Code);
    return written.Text;
}

TEST(ExtensionPart, MatchesIgnoresCaseInThePartIDOnly)
{
    CXPLExtensionPart part;
    part.SetInfo(PartInfo(L"ReadingData", L"Reading", L"1.0", nullptr, L"Lectra"));
    EXPECT_TRUE(part.Author.IsEmpty());
    const struct {
        __XEK_EXTPARTINFO info;
        bool matches;
    } cases[] = {
        {PartInfo(L"ReadingData", L"Reading", L"1.0", nullptr, L"Lectra"), true},
        {PartInfo(L"READINGDATA", L"Reading", L"1.0", L"", L"Lectra"), true},
        {PartInfo(L"readingdata", L"reading", L"1.0", nullptr, L"Lectra"), false},
        {PartInfo(L"ReadingData", L"Reading", L"1.0", nullptr, L"lectra"), false},
        {PartInfo(L"ReadingData", L"Reading", L"1.0", L"x", L"Lectra"), false},
        {PartInfo(L"ReadingData", L"Reading", nullptr, nullptr, L"Lectra"), false},
        {PartInfo(nullptr, L"Reading", L"1.0", nullptr, L"Lectra"), false},
        {PartInfo(L"ReadingData2", L"Reading", L"1.0", nullptr, L"Lectra"), false},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(cases[i].matches, part.MatchesInfo(cases[i].info)) << i;

    CXPLExtensionPart empty;
    EXPECT_TRUE(empty.MatchesInfo(PartInfo(nullptr, nullptr, nullptr, nullptr, nullptr)));
    EXPECT_TRUE(empty.MatchesInfo(PartInfo(L"", L"", L"", L"", L"")));
}

TEST(ExtensionPart, EveryAttributeIsWrittenAndTheDataPathRelative)
{
    CXPLExtensionPart empty;
    EXPECT_EQ("<ExtPart PartID=\"\" Name=\"\" Version=\"\" Author=\"\" Company=\"\"><Data></Data></ExtPart>",
              Content(empty, L""));

    CXPLExtensionPart part;
    part.SetInfo(PartInfo(L"ReadingData", L"A & B", L"1.0", L"Me", L"Us"));
    part.Data.SetPath(L"/Doc_1/Extension/ReadingData.dat");
    EXPECT_EQ("<ExtPart PartID=\"ReadingData\" Name=\"A &amp; B\" Version=\"1.0\" Author=\"Me\" "
              "Company=\"Us\"><Data>Extension/ReadingData.dat</Data></ExtPart>",
              Content(part, L"/Doc_1/"));
}

TEST(ExtensionPart, SetPartPrefersTheFileOverTheBuffer)
{
    TempDir dir;
    WriteFileBytes(dir.File("notes.xml"), ToBytes("<file/>"));
    const std::wstring file = dir.WFile("notes.xml");
    uint8_t bytes[] = {'<', 'b', '/', '>'};

    __XEK_EXTPARTINFO both = PartInfo(L"ReadingData", L"Reading", L"1.0", nullptr, nullptr);
    both.SourceFile = file.c_str();
    XEKSetTypeName(&both.Data, L"xml");
    both.Data.Length = sizeof bytes;
    both.Data.Data = bytes;

    CXPLExtensionPart part;
    auto* editor = static_cast<CXPLExtensionPartEditor*>(part.GetEditor());
    ASSERT_EQ(0, editor->SetPart(&both));
    EXPECT_EQ(CUnicodeString(L"Reading"), part.Name);
    auto* data = static_cast<CXPLContainerFileEditor*>(part.Data.GetEditor());
    EXPECT_EQ(CUnicodeString(file.c_str()), data->SourceFile);
    EXPECT_TRUE(data->SourceData.IsEmpty());
    XPLFileData read;
    ASSERT_EQ(0, part.Data.ReadData(XPLCryptInfo(), &read));
    EXPECT_EQ("<file/>", std::string(read.Data, read.Data + read.Length));

    // Without a file the part keeps its own copy of the bytes.
    __XEK_EXTPARTINFO buffer = both;
    buffer.SourceFile = nullptr;
    ASSERT_EQ(0, editor->SetPart(&buffer));
    bytes[1] = 'X';
    EXPECT_TRUE(data->SourceFile.IsEmpty());
    ASSERT_EQ(0, part.Data.ReadData(XPLCryptInfo(), &read));
    EXPECT_EQ("<b/>", std::string(read.Data, read.Data + read.Length));

    __XEK_EXTPARTINFO emptyPath = both;
    emptyPath.SourceFile = L"";
    EXPECT_EQ(5, editor->SetPart(&emptyPath));
    __XEK_EXTPARTINFO noBytes = buffer;
    noBytes.Data.Length = 0;
    EXPECT_EQ(5, editor->SetPart(&noBytes));
    EXPECT_EQ(5, editor->SetPart(nullptr));

    RefusingOwner owner;
    CXPLExtensionPart refused;
    refused.Editor = new CXPLExtensionPartEditor(&refused);
    refused.SetOwner(&owner);
    EXPECT_EQ(kXPLExtPartNoDataEditor,
              static_cast<CXPLExtensionPartEditor*>(refused.Editor)->SetPart(&buffer));
}

}  // namespace
