// The document information through the kit: the IXEKDocInfo getters and
// IXEKDocInfoEditor setters, the cover part, copying its parts into another
// package, and what its writer puts out per format version.
#include <gtest/gtest.h>

#include "DruxTestSupport.h"
#include "drux/core/XPLDocInfo.h"
#include "drux/core/XPLRoadMap.h"

#include <memory>

namespace {

using namespace druxtest;

// The content the information's editor writes, with the writer's base
// folder.
std::string WrittenInfo(CXPLDocInfo& info, int32_t version, const wchar_t* base = L"")
{
    auto* editor = static_cast<CXPLDocInfoEditor*>(info.GetEditor());
    const WrittenXML written = WriteXMLText(base, [&](IEosXMLSAXWriter* writer) {
        return editor->WriteXML(writer, 16, version, false);
    });
    EXPECT_EQ(0, written.Code);
    return written.Text;
}

// The text of an element, "" when it is missing.
std::string ElementText(const std::string& xml, const std::string& name)
{
    const size_t start = xml.find("<" + name + ">");
    if (start == std::string::npos)
        return "";
    const size_t from = start + name.size() + 2;
    return xml.substr(from, xml.find("</" + name + ">", from) - from);
}

// 32 upper-case hexadecimal digits.
bool IsDocIDText(const std::string& text)
{
    return text.size() == 32 &&
           text.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

TEST(DocInfoWriting, VersionsDecideWhichElementsAreWritten)
{
    struct Case {
        int32_t version;
        bool revision, modDate, modifier, custom;
    };
    const Case cases[] = {
        {256, false, true, false, false},
        {257, false, true, false, true},
        {258, false, false, true, true},
        {259, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        CXPLDocInfo info;
        info.DocID = L"0123456789ABCDEF0123456789ABCDEF";
        info.ModDate = L"2022-02-02";
        auto* editor = static_cast<CXPLDocInfoEditor*>(info.GetEditor());
        ASSERT_EQ(0, editor->SetModifierInfo(L"Editor", L"2023", L"1", nullptr));
        ASSERT_EQ(0, editor->AddCustomInfo(L"", L"skipped"));
        ASSERT_EQ(0, editor->AddCustomInfo(L"kept", L""));
        const std::string xml = WrittenInfo(info, c.version);
        EXPECT_EQ("0123456789ABCDEF0123456789ABCDEF", ElementText(xml, "DocID"));
        EXPECT_EQ(c.revision, xml.find("<RevisionID>") != std::string::npos) << xml;
        EXPECT_EQ(c.modDate, xml.find("<ModDate>2022-02-02</ModDate>") != std::string::npos) << xml;
        EXPECT_EQ(c.modifier, xml.find("<ModifierInfo>") != std::string::npos) << xml;
        EXPECT_EQ(c.custom, xml.find("<CustomInfo ItemName=\"kept\" ItemValue=\"\"/>") != std::string::npos)
            << xml;
        EXPECT_EQ(std::string::npos, xml.find("skipped"));
        if (c.revision) {
            // The revision is new at every write and never the DocID.
            const std::string revision = ElementText(xml, "RevisionID");
            EXPECT_EQ(32u, revision.size());
            EXPECT_NE(info.DocID, CUnicodeString(Wide(revision).c_str()));
            EXPECT_EQ(revision, Text(info.RevisionID));
        }

        // A document without DocID takes the new one, and its first write has
        // no RevisionID.
        CXPLDocInfo fresh;
        const std::string first = WrittenInfo(fresh, c.version);
        EXPECT_TRUE(IsDocIDText(Text(fresh.DocID))) << Text(fresh.DocID);
        EXPECT_EQ(std::string::npos, first.find("<RevisionID>"));
        EXPECT_EQ(fresh.DocID, fresh.RevisionID);
    }
}

TEST(DocInfoWriting, PathsLoseTheWritersFolderOnlyWhenTheyStartWithIt)
{
    CXPLDocInfo info;
    info.DocID = L"A";
    info.Cover = L"/Doc_1/cover.png";
    info.Metadata = L"/Meta/meta.xml";
    const std::string xml = WrittenInfo(info, 259, L"/Doc_1/");
    EXPECT_EQ("cover.png", ElementText(xml, "Cover"));
    EXPECT_EQ("/Meta/meta.xml", ElementText(xml, "Metadata"));
}

TEST(DocInfoKit, GettersHandOutTheModelsTexts)
{
    CXPLDocInfo info;
    IXEKDocInfo* face = &info;
    uint8_t bytes[16];
    std::memset(bytes, 0xEE, sizeof bytes);
    EXPECT_EQ(nullptr, face->GetDocID());
    EXPECT_EQ(kXPLDocInfoNoDocID, face->GetDocIDBytes(bytes));
    EXPECT_EQ(kXPLDocInfoNoRevisionID, face->GetRevisionIDBytes(bytes));
    EXPECT_EQ(0xEE, bytes[0]);
    __XEK_DOCCREATORINFO creator = {};
    EXPECT_EQ(1, face->GetCreatorInfo(&creator));
    __XEK_DOCMODIFIERINFO modifier = {};
    EXPECT_EQ(1, face->GetModifierInfo(&modifier));
    __XEK_DATABUFFER cover = {};
    EXPECT_EQ(kXPLDocInfoNoCover, face->GetCover(&cover));

    info.DocID = L"0aFF";
    info.RevisionID = L"0123456789ABCDEF0123456789ABCDEF77";
    ASSERT_EQ(0, face->GetDocIDBytes(bytes));
    EXPECT_EQ(0x0A, bytes[0]);
    EXPECT_EQ(0xFF, bytes[1]);
    EXPECT_EQ(0x00, bytes[2]);
    EXPECT_EQ(0x00, bytes[15]);
    ASSERT_EQ(0, face->GetRevisionIDBytes(bytes));
    EXPECT_EQ(0x01, bytes[0]);
    EXPECT_EQ(0xEF, bytes[15]);

    auto* editor = static_cast<IXEKDocInfoEditor*>(face->QueryInterface(kXEKIIDDocInfoEditor));
    ASSERT_NE(nullptr, editor);
    __XEK_DOCCREATORINFO in = {L"Maker", nullptr, L"2", nullptr};
    ASSERT_EQ(0, editor->SetCreatorInfo(&in));
    ASSERT_EQ(0, face->GetCreatorInfo(&creator));
    EXPECT_EQ("Maker (null) 2 (null)", Str(creator.Creator) + " " + Str(creator.CreationDate) + " " +
                                           Str(creator.Version) + " " + Str(creator.CreatorID));
    EXPECT_EQ(5, editor->SetCreatorInfo(nullptr));
    ASSERT_EQ(0, editor->RemoveCreatorInfo());
    EXPECT_EQ(1, face->GetCreatorInfo(&creator));
    __XEK_DOCMODIFIERINFO changed = {L"Editor", L"2024", nullptr, L"E-1"};
    ASSERT_EQ(0, editor->SetModifierInfo(&changed));
    ASSERT_EQ(0, face->GetModifierInfo(&modifier));
    EXPECT_EQ("E-1", Str(modifier.ModifierID));
    ASSERT_EQ(0, editor->RemoveModifierInfo());
    EXPECT_EQ(1, face->GetModifierInfo(&modifier));
    ASSERT_EQ(0, editor->SetModDate(L"2025"));
    EXPECT_EQ("2025", Str(face->GetModDate()));
    ASSERT_EQ(0, editor->SetTitle(nullptr));
    EXPECT_EQ(nullptr, face->GetTitle());

    // A renewed DocID is new random text, and the revision follows it.
    ASSERT_EQ(0, editor->RenewDocID());
    const std::string renewed = Str(face->GetDocID());
    EXPECT_TRUE(IsDocIDText(renewed)) << renewed;
    EXPECT_EQ(renewed, Str(face->GetRevisionID()));
    EXPECT_TRUE(info.IsDocIDRenewed());
    ASSERT_EQ(0, editor->RenewDocID());
    EXPECT_NE(renewed, Str(face->GetDocID()));
}

TEST(DocInfoKit, CustomItemsAreAddressedByIndexBelowTheCount)
{
    CXPLDocInfo info;
    auto* editor = static_cast<IXEKDocInfoEditor*>(info.QueryInterface(kXEKIIDDocInfoEditor));
    ASSERT_NE(nullptr, editor);
    __XEK_DOCCUSTOMINFO item = {L"a", L"1"};
    EXPECT_EQ(5, info.GetCustomInfo(0, &item));
    EXPECT_EQ(5, editor->SetCustomInfo(0, &item));
    EXPECT_EQ(5, editor->RemoveCustomInfo(0));
    ASSERT_EQ(0, editor->AddCustomInfo(&item));
    __XEK_DOCCUSTOMINFO b = {L"b", nullptr};
    ASSERT_EQ(0, editor->AddCustomInfo(&b));
    __XEK_DOCCUSTOMINFO c = {L"c", L"3"};
    ASSERT_EQ(0, editor->AddCustomInfo(&c));
    EXPECT_EQ(5, editor->AddCustomInfo(nullptr));
    ASSERT_EQ(3, info.GetCustomInfoCount());
    __XEK_DOCCUSTOMINFO out = {};
    EXPECT_EQ(5, info.GetCustomInfo(3, &out));
    EXPECT_EQ(5, info.GetCustomInfo(-1, &out));
    EXPECT_EQ(5, editor->SetCustomInfo(3, &c));
    EXPECT_EQ(5, editor->RemoveCustomInfo(3));

    __XEK_DOCCUSTOMINFO renamed = {L"B", L"2"};
    ASSERT_EQ(0, editor->SetCustomInfo(1, &renamed));
    ASSERT_EQ(0, editor->RemoveCustomInfo(0));
    std::string items;
    for (int32_t i = 0; i < info.GetCustomInfoCount(); ++i) {
        ASSERT_EQ(0, info.GetCustomInfo(i, &out));
        items += Str(out.ItemName) + "=" + Str(out.ItemValue) + ";";
    }
    EXPECT_EQ("B=2;c=3;", items);
}

TEST(DocInfoKit, TheFacesAnswerTheirIdentifiers)
{
    CXPLDocInfo info;
    EXPECT_EQ(static_cast<void*>(&info), info.QueryInterface(kXEKSelf));
    EXPECT_EQ(static_cast<IXEKDocInfo*>(&info), info.QueryInterface(kXEKIIDDocInfo));
    EXPECT_EQ(nullptr, info.QueryInterface(kXEKIIDDoc));
    auto* editor = static_cast<IXEKDocInfoEditor*>(info.QueryInterface(kXEKIIDDocInfoEditor));
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(editor, info.QueryInterface(kXEKIIDDocInfoEditor));
    EXPECT_EQ(editor, editor->QueryInterface(kXEKIIDDocInfoEditor));
    EXPECT_EQ(static_cast<IXEKDocInfo*>(&info), editor->QueryInterface(kXEKIIDDocInfo));
    EXPECT_EQ(static_cast<void*>(&info), editor->QueryInterface(kXEKSelf));
    EXPECT_EQ(nullptr, editor->QueryInterface(kXEKIIDBaseUnit));

    RefusingOwner owner;
    CXPLDocInfo refused;
    refused.SetOwner(&owner);
    EXPECT_EQ(nullptr, refused.QueryInterface(kXEKIIDDocInfoEditor));
}

class DocInfoCover : public ::testing::Test {
protected:
    void SetUp() override
    {
        context.SetContainer(&package);
        info.Context = &context;
        info.DocID = L"ID";
        editor = static_cast<IXEKDocInfoEditor*>(info.QueryInterface(kXEKIIDDocInfoEditor));
        ASSERT_NE(nullptr, editor);
    }

    __XEK_DATABUFFER Buffer(const char* type, std::vector<uint8_t>& bytes)
    {
        __XEK_DATABUFFER buffer = {};
        XEKSetTypeName(&buffer, Wide(type).c_str());
        buffer.Length = static_cast<int64_t>(bytes.size());
        buffer.Data = bytes.data();
        return buffer;
    }

    FakeContainer package;
    CXPLDocContext context{CUnicodeString(L"")};
    CXPLDocInfo info;
    IXEKDocInfoEditor* editor = nullptr;
};

TEST_F(DocInfoCover, ASecondCoverTakesTheNextFreeName)
{
    std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF};
    __XEK_DATABUFFER buffer = Buffer("jpg", jpeg);
    ASSERT_EQ(0, editor->SetCover(&buffer));
    EXPECT_EQ("/DocInfoIDCover.jpg", Text(info.Cover));
    ASSERT_EQ(1u, package.Writes.size());
    EXPECT_EQ((std::vector<int>{2, 255}), package.Writes[0].Codes);

    __XEK_DATABUFFER read = {};
    ASSERT_EQ(0, info.GetCover(&read));
    EXPECT_EQ(std::wstring(L"jpg"), read.TypeName);
    EXPECT_EQ(Bytes(jpeg), Bytes(read.Data, read.Data + read.Length));
    info.FreeCover(&read);

    // The first name stays handed out, although its part is gone.
    ASSERT_EQ(0, editor->SetCover(&buffer));
    EXPECT_EQ("/DocInfoIDCover(2).jpg", Text(info.Cover));
    EXPECT_EQ(0u, package.Entries.count(L"/DocInfoIDCover.jpg"));
    EXPECT_EQ(1u, package.Entries.count(L"/DocInfoIDCover(2).jpg"));

    std::vector<uint8_t> png = {0x89, 'P'};
    __XEK_DATABUFFER plain = Buffer("", png);
    ASSERT_EQ(0, editor->SetCover(&plain));
    EXPECT_EQ("/DocInfoIDCover", Text(info.Cover));

    ASSERT_EQ(0, editor->RemoveCover());
    EXPECT_TRUE(info.Cover.IsEmpty());
    EXPECT_EQ(0u, package.Entries.count(L"/DocInfoIDCover"));
    EXPECT_EQ(kXPLDocInfoNoCover, info.GetCover(&read));
}

TEST_F(DocInfoCover, ACoverThatCannotBeStoredLeavesTheOldOne)
{
    std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF};
    __XEK_DATABUFFER buffer = Buffer("jpg", jpeg);
    __XEK_DATABUFFER empty = Buffer("jpg", jpeg);
    empty.Length = 0;
    EXPECT_EQ(kXPLDocInfoCoverRefused, editor->SetCover(&empty));
    EXPECT_EQ(kXPLDocInfoCoverRefused, editor->SetCover(nullptr));
    CXPLDocInfo detached;
    EXPECT_EQ(kXPLDocInfoCoverRefused,
              static_cast<CXPLDocInfoEditor*>(detached.GetEditor())->SetCover(&buffer));

    ASSERT_EQ(0, editor->SetCover(&buffer));
    package.FailWriteCode = 1;
    EXPECT_EQ(kXPLDocInfoCoverWrite, editor->SetCover(&buffer));
    EXPECT_EQ("/DocInfoIDCover.jpg", Text(info.Cover));
    EXPECT_EQ(1u, package.Entries.count(L"/DocInfoIDCover.jpg"));
}

TEST_F(DocInfoCover, CopyPartsTakesTheCoverAndMetadataThatExist)
{
    package.Put(L"/DocInfo/cover.png", std::string("PNG"));
    info.Cover = L"/DocInfo/cover.png";
    info.Metadata = L"/Meta/missing.xml";
    auto* model = static_cast<CXPLDocInfoEditor*>(info.GetEditor());
    FakeContainer target;
    EXPECT_EQ(5, model->CopyParts(nullptr, &target));
    EXPECT_EQ(5, model->CopyParts(&package, nullptr));
    ASSERT_EQ(0, model->CopyParts(&package, &target));
    ASSERT_EQ(1u, target.Writes.size());
    EXPECT_EQ(L"/DocInfo/cover.png", target.Writes[0].Path);
    EXPECT_EQ((std::vector<int>{2, 255}), target.Writes[0].Codes);
    EXPECT_EQ("PNG", target.Get(L"/DocInfo/cover.png"));

    package.Put(L"/Meta/missing.xml", std::string("<m/>"));
    ASSERT_EQ(0, model->CopyParts(&package, &target));
    EXPECT_EQ("<m/>", target.Get(L"/Meta/missing.xml"));
}

}  // namespace
