// The package part object: reading a part or its replacement, handing it
// out as a file callback, copying it, and writing a replacement back.
#include <gtest/gtest.h>

#include "DruxTestSupport.h"
#include "drux/core/XEKFileOp.h"
#include "drux/core/XPLContainerFile.h"
#include "drux/text/XPLFileInfo.h"

namespace {

using namespace druxtest;

XPLFileData DataOf(const std::string& bytes, const wchar_t* name = L"data.bin")
{
    XPLFileData data;
    data.SetName(name);
    data.Assign(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    return data;
}

std::string BytesOf(const XPLFileData& data)
{
    return data.Data ? std::string(reinterpret_cast<const char*>(data.Data), static_cast<size_t>(data.Length))
                     : std::string();
}

std::string ReadAll(IXEKCBFileOP* callback)
{
    std::string out;
    char buffer[4];
    for (;;) {
        const int64_t got = callback->Read(buffer, sizeof buffer);
        if (got <= 0)
            break;
        out.append(buffer, static_cast<size_t>(got));
    }
    return out;
}

class ContainerFile : public ::testing::Test {
protected:
    ContainerFile()
    {
        context.SetContainer(&package);
        package.Put(L"/Doc_1/Res/Image_1.png", "package bytes");
        file.Context = &context;
        file.SetPath(L"Res/./Image_1.png");
        file.MakePathAbsolute(CUnicodeString(L"/Doc_1/"));
    }
    CXPLContainerFileEditor* Editor() { return static_cast<CXPLContainerFileEditor*>(file.GetEditor()); }

    FakeContainer package;
    CXPLDocContext context{CUnicodeString(L"")};
    CXPLContainerFile file;
};

TEST(FileData, NamesAreCutAndCopiesOwnTheirBytes)
{
    XPLFileData data = DataOf("abc", L"a-name-of-forty-characters-for-the-test!");
    EXPECT_EQ(31u, std::wcslen(data.Name));
    EXPECT_EQ(std::wstring(L"a-name-of-forty-characters-for-"), data.Name);
    XPLFileData copy = data;
    EXPECT_NE(copy.Data, data.Data);
    EXPECT_EQ("abc", BytesOf(copy));
    data.Clear();
    EXPECT_TRUE(data.IsEmpty());
    EXPECT_EQ(0, data.Length);
    EXPECT_EQ("abc", BytesOf(copy));
    EXPECT_FALSE(data.Assign(nullptr, 4));
}

TEST(FileData, LocalFilesAreReadByPathOnly)
{
    TempDir dir;
    WriteFileBytes(dir.File("cover.jpg"), ToBytes("jpeg"));
    XPLFileData data;
    ASSERT_EQ(0, XPLGetFileInfo(CUnicodeString(dir.WFile("cover.jpg").c_str()), &data));
    EXPECT_EQ("jpeg", BytesOf(data));
    EXPECT_EQ(std::wstring(L"cover.jpg"), data.Name);
    EXPECT_EQ(kXPLFileInfoNoPath, XPLGetFileInfo(CUnicodeString(L""), &data));
    const int missing = XPLGetFileInfo(CUnicodeString(dir.WFile("none").c_str()), &data);
    EXPECT_NE(0, missing);
    EXPECT_NE(1, missing);
    EXPECT_TRUE(data.IsEmpty());
}

TEST_F(ContainerFile, ReadsThePackagePartUntilItIsReplaced)
{
    EXPECT_EQ(CUnicodeString(L"/Doc_1/Res/Image_1.png"), file.GetPath());
    XPLFileData data;
    ASSERT_EQ(0, file.ReadData(XPLCryptInfo(), &data));
    EXPECT_EQ("package bytes", BytesOf(data));
    EXPECT_EQ(std::wstring(L"Image_1.png"), data.Name);
    EXPECT_FALSE(file.HasEditor());

    ASSERT_EQ(0, Editor()->SetSourceData(DataOf("replaced")));
    ASSERT_EQ(0, file.ReadData(XPLCryptInfo(), &data));
    EXPECT_EQ("replaced", BytesOf(data));
    EXPECT_TRUE(file.IsModified());
    EXPECT_TRUE(context.IsInEditSet(&file));

    CXPLContainerFile loose;
    EXPECT_EQ(5, loose.ReadData(XPLCryptInfo(), &data));
    loose.MakePathAbsolute(CUnicodeString(L"/Doc_1/"));
    EXPECT_TRUE(loose.GetPath().IsEmpty());
    loose.SetPath(L"../../../../etc/passwd");
    loose.MakePathAbsolute(CUnicodeString(L"/Doc_1/Res/"));
    EXPECT_EQ(CUnicodeString(L"/etc/passwd"), loose.GetPath());
    CXPLContainerFile missing;
    missing.Context = &context;
    missing.SetPath(L"/none.png");
    EXPECT_EQ(kXDANoEntry, missing.ReadData(XPLCryptInfo(), &data));
}

TEST_F(ContainerFile, ALaterReplacementDropsTheEarlierOne)
{
    TempDir dir;
    WriteFileBytes(dir.File("local.png"), ToBytes("local file"));
    CXPLContainerFileEditor* editor = Editor();
    EXPECT_EQ(5, editor->SetSourceFile(L""));
    EXPECT_EQ(5, editor->SetSourceData(XPLFileData()));
    EXPECT_FALSE(file.IsModified());

    ASSERT_EQ(0, editor->SetSourceFile(dir.WFile("local.png").c_str()));
    XPLFileData data;
    ASSERT_EQ(0, file.ReadData(XPLCryptInfo(), &data));
    EXPECT_EQ("local file", BytesOf(data));
    EXPECT_EQ(std::wstring(L"local.png"), data.Name);

    ASSERT_EQ(0, editor->SetSourceData(DataOf("in memory")));
    EXPECT_TRUE(editor->SourceFile.IsEmpty());
    ASSERT_EQ(0, file.ReadData(XPLCryptInfo(), &data));
    EXPECT_EQ("in memory", BytesOf(data));

    ASSERT_EQ(0, editor->SetSourcePath(CUnicodeString(dir.WFile("local.png").c_str())));
    EXPECT_TRUE(editor->SourceData.IsEmpty());
}

TEST_F(ContainerFile, CallbacksReadTheirOwnCopyAndAreReleasedWithTheObject)
{
    IXEKCBFileOP* packaged = nullptr;
    ASSERT_EQ(0, file.OpenFileOP(XPLCryptInfo(), &packaged));
    EXPECT_TRUE(packaged->IsReadOnly());
    EXPECT_EQ(13, packaged->GetSize());
    EXPECT_EQ("package bytes", ReadAll(packaged));
    EXPECT_EQ(-1, packaged->Write("x", 1));
    EXPECT_EQ(-1, packaged->Seek(0, 3));
    EXPECT_EQ(8, packaged->Seek(8, 0));
    EXPECT_EQ("bytes", ReadAll(packaged));

    ASSERT_EQ(0, Editor()->SetSourceData(DataOf("first")));
    IXEKCBFileOP* replaced = nullptr;
    ASSERT_EQ(0, file.OpenFileOP(XPLCryptInfo(), &replaced));
    // Replacing the data again leaves the callback handed out intact.
    ASSERT_EQ(0, Editor()->SetSourceData(DataOf("second")));
    EXPECT_EQ("first", ReadAll(replaced));
    EXPECT_EQ(2u, file.OpenFileOps.size());

    file.ReleaseFileOP(packaged);
    EXPECT_EQ(1u, file.OpenFileOps.size());
    // A callback that is not the object's is only closed.
    CXEKStream2FileOp foreign(nullptr, false);
    file.ReleaseFileOP(&foreign);
    EXPECT_EQ(1u, file.OpenFileOps.size());

    // A modified part without a replacement has nothing to hand out.
    CXPLContainerFile other;
    other.Context = &context;
    other.SetPath(L"/Doc_1/Res/Image_1.png");
    auto* editor = static_cast<CXPLContainerFileEditor*>(other.GetEditor());
    editor->NotifyChanged();
    IXEKCBFileOP* none = nullptr;
    EXPECT_EQ(kXPLPartOpenNoSource, other.OpenFileOP(XPLCryptInfo(), &none));
    EXPECT_EQ(nullptr, none);
}

TEST_F(ContainerFile, CopiesGoToAnotherPartWithTheSaveRecord)
{
    // Without a target, onto itself.
    ASSERT_EQ(0, Editor()->CopyToPart(0, 0, nullptr, CUnicodeString(L"/ignored")));
    ASSERT_EQ(1u, package.Writes.size());
    EXPECT_EQ(L"/Doc_1/Res/Image_1.png", package.Writes[0].Path);
    EXPECT_EQ((std::vector<int>{2, 255}), package.Writes[0].Codes);
    EXPECT_EQ(CUnicodeString(L"/Doc_1/Res/Image_1.png"), file.GetPath());

    FakeContainer other;
    CXPLDocContext target(CUnicodeString(L""));
    target.SetContainer(&other);
    ASSERT_EQ(0, Editor()->CopyToPart(0, 0, &target, CUnicodeString(L"/Doc_1/Copy.png")));
    EXPECT_EQ("package bytes", other.Get(L"/Doc_1/Copy.png"));
    EXPECT_EQ(CUnicodeString(L"/Doc_1/Copy.png"), file.GetPath());

    // The path moves even when the copy fails.
    EXPECT_EQ(kXDANoEntry, Editor()->CopyToPart(0, 0, &target, CUnicodeString(L"/Doc_1/Again.png")));
    EXPECT_EQ(CUnicodeString(L"/Doc_1/Again.png"), file.GetPath());
}

TEST_F(ContainerFile, AttachingToAnotherDocumentMovesThePartIntoItsFolder)
{
    FakeContainer other;
    CXPLDocContext target(CUnicodeString(L""));
    target.SetContainer(&other);
    XPLAttachRecord record;
    record.Folder = L"/Doc_2/Res_(2)";
    Editor()->AttachContext(target, record);
    EXPECT_EQ(CUnicodeString(L"/Doc_2/Res_(2)/Image_1.png"), file.GetPath());
    EXPECT_EQ("package bytes", other.Get(L"/Doc_2/Res_(2)/Image_1.png"));
    EXPECT_EQ(&target, file.Context);
}

TEST_F(ContainerFile, WriteBackStoresTheReplacementAndEndsTheChange)
{
    CXPLContainerFileEditor* editor = Editor();
    EXPECT_EQ(0, editor->WriteBack(XPLCryptInfo(), XPLCryptInfo()));
    EXPECT_TRUE(package.Writes.empty());

    ASSERT_EQ(0, editor->SetSourceData(DataOf("new image")));
    // Into another package the replacement stays for the document's own.
    FakeContainer target;
    context.SaveTarget = &target;
    ASSERT_EQ(0, editor->WriteBack(XPLCryptInfo(), XPLCryptInfo()));
    EXPECT_EQ("new image", target.Get(L"/Doc_1/Res/Image_1.png"));
    EXPECT_TRUE(file.IsModified());
    EXPECT_EQ("package bytes", package.Get(L"/Doc_1/Res/Image_1.png"));

    context.SaveTarget = nullptr;
    ASSERT_EQ(0, editor->WriteBack(XPLCryptInfo(), XPLCryptInfo()));
    EXPECT_EQ("new image", package.Get(L"/Doc_1/Res/Image_1.png"));
    EXPECT_FALSE(file.IsModified());
    EXPECT_TRUE(editor->SourceData.IsEmpty());
    EXPECT_FALSE(context.IsInEditSet(&file));
}

TEST_F(ContainerFile, RewriteAllCopiesTheUnchangedPartAgain)
{
    CXPLContainerFileEditor* editor = Editor();
    FakeContainer target;
    context.SaveTarget = &target;
    context.SetRewriteAll(true);
    ASSERT_EQ(0, editor->WriteBack(XPLCryptInfo(), XPLCryptInfo()));
    EXPECT_EQ("package bytes", target.Get(L"/Doc_1/Res/Image_1.png"));

    // A part that cannot be read is reported and can be written again later.
    CXPLContainerFile missing;
    missing.Context = &context;
    missing.SetPath(L"/none.png");
    auto* missingEditor = static_cast<CXPLContainerFileEditor*>(missing.GetEditor());
    EXPECT_EQ(kXDANoEntry, missingEditor->WriteBack(XPLCryptInfo(), XPLCryptInfo()));
    CXPLContainerFile unnamed;
    unnamed.Context = &context;
    EXPECT_EQ(kXPLPartWriteNoPath,
              static_cast<CXPLContainerFileEditor*>(unnamed.GetEditor())->WriteBack(XPLCryptInfo(),
                                                                                   XPLCryptInfo()));

    // Without RewriteAll a modified part with nothing in place of its data
    // has nothing to write.
    context.SetRewriteAll(false);
    missingEditor->NotifyChanged();
    EXPECT_EQ(kXPLPartNothingToRewrite, missingEditor->WriteBack(XPLCryptInfo(), XPLCryptInfo()));
}

TEST(ExtensionParts, TheRecordFreesItsPartsAndThePartOwnsItsData)
{
    CXPLDocContext context(CUnicodeString(L""));
    XPL_EXTENSION extension;
    extension.Context = &context;
    extension.ExtParts = new std::vector<CXPLExtensionPart*>();
    auto* part = new CXPLExtensionPart();
    extension.ExtParts->push_back(part);
    extension.ExtParts->push_back(nullptr);
    extension.ExtParts->push_back(new CXPLExtensionPart());
    EXPECT_EQ(14, part->GetObjectKind());
    EXPECT_EQ(15, extension.GetObjectKind());
    EXPECT_EQ(21, part->Data.GetObjectKind());
    ASSERT_EQ(0, part->SetOwner(&extension));
    EXPECT_EQ(part, part->Data.Owner);
    EXPECT_EQ(&context, part->Data.Context);
    EXPECT_NE(nullptr, part->GetEditor());

    XMLSAXValue text;
    text.type = XMLSAXValue::kText;
    text.text = L"Extension/Data.dat";
    EXPECT_EQ(0, XPLConvertText(&part->Data, text));
    EXPECT_EQ(CUnicodeString(L"Extension/Data.dat"), part->Data.GetPath());
    XMLSAXValue number;
    number.type = XMLSAXValue::kInt;
    number.integer = 3;
    EXPECT_EQ(5, XPLConvertText(&part->Data, number));
}

}  // namespace
