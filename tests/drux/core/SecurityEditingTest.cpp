// The security editor on books written by druxgen: what a first password
// makes, segments added by page, packages that cannot hold a password
// security, removing the protection, signatures of a 1.0 package, removing
// segments, and a save refused for missing passwords.
#include <gtest/gtest.h>

#include "DocumentTestSupport.h"
#include "DruxGenSecurity.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocInfo.h"
#include "drux/core/XPLMainEntry.h"
#include "foundation/EosStream.h"
#include "package/xda/XDAContainer.h"
#include "drux/security/XPLLocalSecurity.h"
#include "drux/security/XPLRightsObject.h"
#include "drux/security/XPLSecurity.h"
#include "drux/security/XPLSecurityEditor.h"
#include "drux/security/XPLSegments.h"
#include "drux/security/XPLSignature.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "support/WholeFile.h"

namespace {

using namespace druxtest;
using Bytes = std::vector<uint8_t>;

// Each wide character of the path is cut to one char, which holds as long as the path is plain
// ASCII.
Bytes FileBytesOf(const std::wstring& path)
{
    std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary);
    return testsupport::ReadWholeStream<Bytes>(in);
}

// A failed read and an empty part both come back as an empty string. The removal test relies on
// this to see that a part is gone, so a caller that needs the text must check that it isn't empty.
std::string PartText(CXPLDocContext* context, const wchar_t* path)
{
    uint8_t* bytes = nullptr;
    int64_t size = 0;
    // A successful read hands over a buffer made with new[], which is this function's to free. On
    // failure the function returns before it looks at the buffer.
    if (context->ReadPartBytes(CUnicodeString(path), XPLCryptInfo(), &bytes, &size, true) != 0)
        return std::string();
    std::string text(reinterpret_cast<char*>(bytes), static_cast<size_t>(size));
    delete[] bytes;
    return text;
}

// Makes a book with two segments, segment 1 on page 2 and segment 2 on pages 4 to 5, where the one
// permission names segment 1. Tests with 2 or 3 pages get segment 2 as well, though its pages lie
// past the end of the book.
std::wstring ProtectedPaged(KitSession& kit, int pages, const std::string& name = "book.drux")
{
    const std::wstring path = kit.Book(PagedBook(pages), name);
    druxgen::Protection protection;
    protection.OwnerPassword = L"owner";
    protection.UserPassword = L"user";
    protection.Segments = {{2, 2, {}}, {4, 5, {}}};
    protection.Permissions = {{1, 1, 0xFFFF}};
    // EXPECT and not ASSERT, because gtest's ASSERT macros need a function that returns void.
    // After a failure the path is still returned and the caller's opening checks take over.
    EXPECT_EQ("", druxgen::ProtectFile(path, protection, 0));
    return path;
}

// The pending descriptor of an open document, after BeginEdit.
CXPLSecurityEditor* PendingEditor(CXPLDocument* doc)
{
    auto* editor = static_cast<CXPLSecurityEditor*>(doc->Context->Security->GetEditor());
    if (editor == nullptr || editor->BeginEdit() != 0)
        return nullptr;
    // The editor is fetched again because BeginEdit makes GetSecurity() answer a second, pending
    // descriptor, while the Security field keeps the document's own. Edits made through the first
    // editor would miss the pending one.
    return static_cast<CXPLSecurityEditor*>(doc->Context->GetSecurity()->GetEditor());
}

TEST(SecurityEditing, AFirstPasswordMakesTheDefaultMethods)
{
    KitSession kit;
    const std::wstring path = ProtectedPaged(kit, 5);
    OpenedBookFile opened(path, L"owner");
    ASSERT_EQ(0, opened.OpenCode);
    // Read from the field and not through GetSecurity(), so that this pointer stays on the
    // document's own descriptor once editing begins below.
    const CXPLSecurity* security = opened.Doc->Context->Security;
    EXPECT_EQ(CUnicodeString(L"SHA-1"), security->DigestMethod);
    EXPECT_EQ(CUnicodeString(L"AES-128-CTR"), security->EncryptMethod);
    EXPECT_EQ(0, security->EncryptMode);
    EXPECT_NE(0, security->ID);
    ASSERT_NE(nullptr, security->LocalSecurity);
    EXPECT_EQ(CUnicodeString(L"Standard"), security->LocalSecurity->PwdMethod);
    EXPECT_EQ(CUnicodeString(L"Standard"), security->LocalSecurity->CKEncryptMethod);
    ASSERT_NE(nullptr, security->SegmentDescription);
    EXPECT_EQ(CUnicodeString(L"Standard"), security->SegmentDescription->SegmentMethod);
    EXPECT_EQ(CUnicodeString(L"/Doc_1/Sec.xml"), security->GetPartPath());
    EXPECT_EQ(CUnicodeString(L"/Doc_1/Sec.xml"), opened.File->MainEntry->GetSecDescription(0));

    // A segment added from page 3 back to 1 covers pages 1 to 3 under the
    // next ID.
    CXPLSecurityEditor* editor = PendingEditor(opened.Doc);
    ASSERT_NE(nullptr, editor);
    CXPLSecurity* pending = opened.Doc->Context->GetSecurity();
    ASSERT_NE(security, pending);
    int64_t id = 0;
    // Pages count from 1, so a range that starts at page 0 is refused with 5.
    EXPECT_EQ(5, editor->AddSegment(0, 1, &id));
    EXPECT_EQ(kXPLSegmentTableOverlap, editor->AddSegment(3, 1, &id));  // page 2 is segment 1's
    // Taking segment 1 away frees page 2, the page that made the same range overlap. The identical
    // call then succeeds.
    ASSERT_EQ(0, editor->RemoveSegment(1));
    ASSERT_EQ(0, editor->AddSegment(3, 1, &id));
    // The freed ID 1 is not handed out again: segment 2 is still there, and the new segment
    // becomes 3.
    EXPECT_EQ(3, id);
    const XPLPageRange* ranges = nullptr;
    int32_t count = 0;
    ASSERT_EQ(0, pending->GetSegmentPageRanges(3, &ranges, &count));
    ASSERT_EQ(1, count);
    // The ends were given as 3 and 1 and are stored in ascending order.
    EXPECT_EQ(1u, ranges[0].First);
    EXPECT_EQ(3u, ranges[0].Last);
    // The document's own descriptor reads on unchanged.
    EXPECT_EQ(1, security->GetSegmentIDOfPage(2));
    // 0 stands for a page in no segment. The pending descriptor has page 1 in segment 3 by now, so
    // this also shows that the two descriptors share no segment table.
    EXPECT_EQ(0, security->GetSegmentIDOfPage(1));
}

TEST(SecurityEditing, APackageOfSubsetAHoldsNoPasswordSecurity)
{
    KitSession kit;
    druxgen::Book book = PagedBook(1);
    book.Subset = L"DRUX_A";
    const std::wstring path = kit.Book(book);
    druxgen::Protection protection;
    protection.OwnerPassword = L"owner";
    protection.UserPassword = L"user";
    EXPECT_EQ("cannot set the passwords", druxgen::ProtectFile(path, protection, 0));

    OpenedBookFile opened(path, nullptr);
    ASSERT_EQ(0, opened.OpenCode);
    // The book has no descriptor after the refusal above, so one is built by hand to reach the
    // editor's own subset check without druxgen in between.
    auto* security = new CXPLSecurity(opened.Doc->Context, CUnicodeString(L"/Doc_1/Sec.xml"),
                                      opened.File->MainEntry->GetDocInfo(0)->DocID, 7, kXPLAccessOwner);
    opened.File->MainEntry->GetDocBody(0)->SetSecurity(security);
    auto* editor = static_cast<CXPLSecurityEditor*>(security->GetEditor());
    EXPECT_EQ(kXPLSecurityEditSubset, editor->SetAdminPassword(L"owner"));
    EXPECT_EQ(kXPLSecurityEditSubset, editor->SetPermission(0, 1, 0xFFFF));
    // Both calls were refused before any password data was made.
    EXPECT_EQ(nullptr, security->LocalSecurity);
}

TEST(SecurityEditing, RemovingTheProtectionOfAnUnsignedBookDeletesItsPart)
{
    KitSession kit;
    const std::wstring path = ProtectedPaged(kit, 2);
    OpenedBookFile opened(path, L"owner");
    ASSERT_EQ(0, opened.OpenCode);
    CXPLDocContext* context = opened.Doc->Context;
    CXPLSecurityEditor* editor = PendingEditor(opened.Doc);
    ASSERT_NE(nullptr, editor);
    ASSERT_EQ(0, editor->RemoveProtection());
    // The removal shows in the pending descriptor at once. The document's own descriptor and the
    // part in the package keep the protection until SavePart.
    EXPECT_FALSE(context->GetSecurity()->IsProtected());
    EXPECT_TRUE(context->Security->IsProtected());
    ASSERT_FALSE(PartText(context, L"/Doc_1/Sec.xml").empty());
    ASSERT_EQ(0, editor->SavePart(0, context->Version));
    EXPECT_TRUE(PartText(context, L"/Doc_1/Sec.xml").empty());
    // Saving again removes nothing that is not there.
    ASSERT_EQ(0, editor->RemoveProtection());
    // The second removal counts as a change too, so the save below has work to do and meets a part
    // that is already deleted.
    ASSERT_TRUE(editor->IsModified());
    EXPECT_EQ(0, editor->SavePart(0, context->Version));
}

TEST(SecurityEditing, AFormatOnePackageWritesNoSignatures)
{
    KitSession kit;
    druxgen::Book book = PagedBook(1);
    book.Version = L"1.0";
    const std::wstring path = kit.Book(book);
    OpenedBookFile opened(path, nullptr);
    ASSERT_EQ(0, opened.OpenCode);
    CXPLDocContext* context = opened.Doc->Context;
    // 256 is 0x100, format 1.0, and 257 in the loop below is 0x101, format 1.1.
    ASSERT_EQ(256, context->Version);
    auto* security = new CXPLSecurity(context, CUnicodeString(L"/Doc_1/Sec.xml"),
                                      opened.File->MainEntry->GetDocInfo(0)->DocID, 7, kXPLAccessOwner);
    opened.File->MainEntry->GetDocBody(0)->SetSecurity(security);
    auto* editor = static_cast<CXPLSecurityEditor*>(security->GetEditor());
    ASSERT_EQ(0, editor->SetDigestMethod(2));
    ASSERT_EQ(0, editor->SetEncryptMethod(4));
    auto* signature = new CXPLSignature();
    signature->SetOwner(security);
    auto* signer = static_cast<CXPLSignatureEditor*>(signature->GetEditor());
    // The part's path is given relative to the folder in the last argument. Together they make
    // /Doc_1/Signature/Signature_1.xml, the path looked up at the end.
    ASSERT_EQ(0, signer->SetSignature(1, 1, 1, CUnicodeString(L"Signature/Signature_1.xml"), CUnicodeString(L"/Doc_1/")));
    ASSERT_EQ(0, editor->AddSignature(signature));
    EXPECT_EQ(5, editor->AddSignature(nullptr));

    // The part holds the signature's element only from 1.1 on, and no
    // signature part is written for 1.0.
    for (const int32_t version : {256, 257}) {
        IEosStream* made = nullptr;
        ASSERT_EQ(kEosOK, CreateEosStream(&made, kEosKindDynamicMemory, nullptr, kEosModeWrite));
        // The result is kept and checked after the stream is released, since the expected code
        // differs by version.
        const int rc = editor->WriteXML(made, 0, version);
        uint8_t* bytes = nullptr;
        int64_t length = 0;
        // The stream was made for writing and has to be opened again for reading before its bytes
        // can be fetched.
        made->Open(kEosModeRead);
        ReadEosStreamToBuffer(made, &bytes, &length);
        const std::string text(reinterpret_cast<char*>(bytes), static_cast<size_t>(length));
        delete[] bytes;
        ReleaseEosStream(&made);
        if (version == 256) {
            EXPECT_EQ(0, rc);
            EXPECT_EQ(std::string::npos, text.find("<Signature")) << text;
        } else {
            // A signature that never signed has no values to write.
            EXPECT_EQ(kXPLSignNotDigest, rc);
        }
    }
    EXPECT_NE(2, context->Container->GetEntryType(L"/Doc_1/Signature/Signature_1.xml"));
}

TEST(SecurityEditing, SegmentsAreRemovedWhetherOrNotAPermissionNamedThem)
{
    KitSession kit;
    const std::wstring path = ProtectedPaged(kit, 5);
    OpenedBookFile opened(path, L"owner");
    ASSERT_EQ(0, opened.OpenCode);
    CXPLSecurityEditor* editor = PendingEditor(opened.Doc);
    ASSERT_NE(nullptr, editor);
    CXPLSecurity* pending = opened.Doc->Context->GetSecurity();
    // Clears the modified state first, so that IsModified below speaks for the removal alone.
    editor->EndChange();
    // Segment 2 is named by no permission: removed, and a change.
    EXPECT_EQ(0, editor->RemoveSegment(2));
    EXPECT_TRUE(editor->IsModified());
    EXPECT_EQ(nullptr, pending->GetSegmentTable()->FindSegment(2));
    // Segment 1 is named by View: removed with its constraint.
    EXPECT_EQ(0, editor->RemoveSegment(1));
    // Starts at -1 so that the 0 expected below must have been written by GetPermission.
    int32_t bits = -1;
    EXPECT_EQ(0, pending->GetPermission(1, 1, &bits));
    EXPECT_EQ(0, bits);
    // An ID that is no longer in the table has its own code, while 0, which is no segment's ID, is
    // refused as a bad argument with 5.
    EXPECT_EQ(kXPLSecurityEditRemoveNoSegment, editor->RemoveSegment(1));
    EXPECT_EQ(5, editor->RemoveSegment(0));
}

TEST(SecurityEditing, ASaveRefusedForMissingPasswordsLeavesThePackageAsItWas)
{
    KitSession kit;
    const std::wstring path = ProtectedPaged(kit, 3);
    // Taken before the book is opened and compared after the inner block has closed it, so that
    // anything written on closing would show as well.
    const Bytes before = FileBytesOf(path);
    {
        OpenedBookFile opened(path, L"owner");
        ASSERT_EQ(0, opened.OpenCode);
        CXPLDocContext* context = opened.Doc->Context;
        const std::string part = PartText(context, L"/Doc_1/Sec.xml");
        CXPLSecurityEditor* editor = PendingEditor(opened.Doc);
        ASSERT_NE(nullptr, editor);
        // New rights need both passwords again: the rights data they are
        // bound to changes.
        ASSERT_EQ(0, editor->SetPermission(0, 4, 0xFFFF));
        // The refusal must come before the part is touched. The comparison with the text read
        // earlier checks that.
        EXPECT_EQ(kXPLLocalEditorPasswordsNeeded, editor->SavePart(0, context->Version));
        EXPECT_EQ(part, PartText(context, L"/Doc_1/Sec.xml"));
        // Only the user's password: refused as well.
        ASSERT_EQ(0, editor->SetUserPassword(L"user"));
        EXPECT_EQ(kXPLLocalEditorPasswordsNeeded, editor->SavePart(0, context->Version));
        EXPECT_EQ(part, PartText(context, L"/Doc_1/Sec.xml"));
    }
    EXPECT_EQ(before, FileBytesOf(path));
}

}  // namespace
