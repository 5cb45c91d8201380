// The PDF document: the header check and its version, opening encrypted
// files with their passwords and the permissions they grant, the file
// identifier and information, the page cache and the render request.
#include "DocumentTestSupport.h"
#include "EncryptedFixtures.h"

#include "pdf/parser/PDFParser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using pdfdoc::MemoryDoc;
using pdffile::Bytes;
using pdffile::Length;

// Builds a file of one page that the tests recognise by the right edge of its box, 200. The junk
// goes before the header, and the four objects are written before the trailer, the table and the
// pointer to it.
std::string OnePageFile(std::string_view version = "1.7", std::string_view junk = "")
{
    pdfgen::Builder file(version, junk);
    file.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    file.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    file.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>");
    file.Object(4, "<< /Title (Plain) /Author (Me) >>");
    // The two identifier strings have different lengths, 2 and 3 bytes, so a mix-up of the two
    // shows in the lengths alone.
    file.Trailer("/Root 1 0 R /Info 4 0 R /ID [<0102> <A0B0C0>]");
    file.XRefTable();
    file.StartXRef();
    return file.Bytes();
}

TEST(PdfDocument, HeaderPositionAndVersion)
{
    // The last row is the edge of the header search: after 1018 bytes of junk the header is still
    // found, while the next test puts it after 1019 and gets version 0.0.
    const struct {
        std::string version;
        size_t junk;
        int32_t major;
        int32_t minor;
    } cases[] = {
        {"1.7", 0, 1, 7},
        {"1.5", 0, 1, 5},
        {"2.0", 0, 2, 0},
        {"1.4", 700, 1, 4},
        {"1.4", 1018, 1, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version + " after " + std::to_string(c.junk));
        MemoryDoc document(OnePageFile(c.version, std::string(c.junk, 'j')));
        ASSERT_EQ(document.Opened(), 1);
        // Neither -1 is a possible answer, so a value that GetVersion leaves unset fails the
        // comparison.
        int32_t major = -1, minor = -1;
        document.Doc().GetVersion(&major, &minor);
        EXPECT_EQ(major, c.major);
        EXPECT_EQ(minor, c.minor);
        // Offsets count from the header, so the page is found after junk.
        EXPECT_EQ(document.Doc().GetParser()->GetHeaderPosition(), static_cast<int32_t>(c.junk));
        // GetPage counts from 1, unlike the catalogue's own calls, which count from 0.
        IDPKPage* page = document.Doc().GetPage(1);
        ASSERT_NE(page, nullptr);
        DPKBox box;
        ASSERT_EQ(page->GetBox(kDPKBoxVisible, &box), 1);
        EXPECT_EQ(box.right, 200);
    }
}

TEST(PdfDocument, DamagedOrMissingHeaderStillOpens)
{
    // A version that cannot be read, a header too far in or none at all:
    // the file is read as it is (from its header, else from its first
    // byte), its version 0.0, and its objects found by the repair scan
    // where the offsets of its table do not lead to them.
    const std::string plain = OnePageFile("1.4");
    // Taking away the first line moves the objects to lower offsets than the table gives, so the
    // table no longer leads to them. Renaming the header swaps four characters for four, so there
    // the offsets stay true. With 1019 bytes in front, the table counts from a header that is not
    // accepted, and its offsets are 1019 too small.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"version 1.x", OnePageFile("1.x")},
        {"version 0.9", OnePageFile("0.9")},
        {"header after 1019 bytes", OnePageFile("1.4", std::string(1019, 'j'))},
        {"no header", plain.substr(plain.find('\n') + 1)},
        {"header renamed", "%XYZ" + plain.substr(4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryDoc document(c.bytes);
        ASSERT_EQ(document.Opened(), 1);
        int32_t major = -1, minor = -1;
        document.Doc().GetVersion(&major, &minor);
        EXPECT_EQ(major, 0);
        EXPECT_EQ(minor, 0);
        // The position is 0 in every row, also where a header stands 1019 bytes in, because the
        // file is then read from its first byte.
        EXPECT_EQ(document.Doc().GetParser()->GetHeaderPosition(), 0);
        IDPKPage* page = document.Doc().GetPage(1);
        ASSERT_NE(page, nullptr);
        DPKBox box;
        ASSERT_EQ(page->GetBox(kDPKBoxVisible, &box), 1);
        EXPECT_EQ(box.right, 200);
    }
}

TEST(PdfDocument, PlainFileAnswersItsPermissionsInformationAndIdentifier)
{
    MemoryDoc document(OnePageFile());
    ASSERT_EQ(document.Opened(), 1);
    CDLDoc& doc = document.Doc();
    // The answers for a file without encryption are not uniform: printing and copying are granted,
    // modifying and assembling are not, and the owner still counts as authenticated. One flag
    // cannot be worked out from another.
    EXPECT_EQ(doc.IsEncrypted(), 0);
    EXPECT_EQ(doc.CanPrint(), 1);
    EXPECT_EQ(doc.CanCopy(), 1);
    EXPECT_EQ(doc.CanModify(), 0);
    EXPECT_EQ(doc.CanAssemble(), 0);
    EXPECT_EQ(doc.IsOwnerAuthenticated(), 1);
    EXPECT_EQ(doc.GetPageCount(), 1);
    // Page numbers just outside 1 to GetPageCount give null, here 0 and 2 around the single page.
    EXPECT_EQ(doc.GetPage(0), nullptr);
    EXPECT_EQ(doc.GetPage(2), nullptr);

    const CPDFDocInfo* info = nullptr;
    ASSERT_EQ(doc.GetDocInfo(&info), 1);
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->fields[CPDFDocInfo::kTitle].get(), L"Plain");
    EXPECT_STREQ(info->fields[CPDFDocInfo::kAuthor].get(), L"Me");
    // An entry the file lacks leaves its field null, not an empty string, so readers of the fields
    // have to test for null first.
    EXPECT_EQ(info->fields[CPDFDocInfo::kSubject], nullptr);
    // A second request hands out the same record, so a pointer got earlier still matches a later
    // one.
    const CPDFDocInfo* again = nullptr;
    doc.GetDocInfo(&again);
    EXPECT_EQ(again, info);

    int32_t firstLength = 0, secondLength = 0;
    // The identifier is read in two calls: null buffers ask for the lengths, then buffers of those
    // sizes receive the bytes. Checking the last byte of each, 0x02 and 0xC0, shows that the
    // strings were copied to their ends.
    ASSERT_EQ(doc.GetFileID(nullptr, &firstLength, nullptr, &secondLength), 1);
    EXPECT_EQ(firstLength, 2);
    EXPECT_EQ(secondLength, 3);
    uint8_t first[2], second[3];
    ASSERT_EQ(doc.GetFileID(first, &firstLength, second, &secondLength), 1);
    EXPECT_EQ(first[1], 0x02);
    EXPECT_EQ(second[2], 0xC0);
}

TEST(PdfDocument, BrokenFilesFailToOpen)
{
    // The rows fail at different depths: no bytes, no PDF structure, a well-formed file whose Root
    // has the wrong type, and a proper catalogue over a page tree whose Count is a string.
    const std::string cases[] = {
        "",
        "not a pdf at all",
        // No catalogue: Root is a page tree.
        [] {
            pdfgen::Builder file;
            file.Object(1, "<< /Type /Pages /Kids [] /Count 0 >>");
            file.Trailer("/Root 1 0 R");
            file.XRefTable();
            file.StartXRef();
            return file.Bytes();
        }(),
        // A Count that is not an integer.
        pdfdoc::TreeFile("<< /Type /Pages /Kids [] /Count (one) >>", {}),
    };
    for (const std::string& bytes : cases) {
        MemoryDoc document(bytes);
        // A document that failed to open can still be asked: it has no pages and gives null for
        // page 1.
        EXPECT_EQ(document.Opened(), 0);
        EXPECT_EQ(document.Doc().GetPageCount(), 0);
        EXPECT_EQ(document.Doc().GetPage(1), nullptr);
    }
    // One object takes both calls, so a failed Open may be followed by another. A null path is
    // refused like a file that does not exist.
    CDLDoc missing;
    EXPECT_EQ(missing.Open(pdfdoc::FixturePath("pdf/no-such-file.pdf").c_str(), nullptr, 0), 0);
    EXPECT_EQ(missing.Open(nullptr, nullptr, 0), 0);
}

TEST(PdfDocument, EncryptedFixturesOpenWithEitherPasswordAndRefuseOthers)
{
    for (const pdffile::EncryptedFixture& f : pdffile::EncryptedFixtures()) {
        SCOPED_TRACE(f.name);
        const std::wstring path = pdfdoc::FixturePath("pdf/" + f.name + ".pdf");
        std::string keys[2];
        // The order matters: index 0 is the user password and index 1 the owner password, so the
        // loop variable is also the expected answer of IsOwnerAuthenticated.
        const std::string* passwords[] = {&f.user, &f.owner};
        for (int owner = 0; owner < 2; ++owner) {
            CDLDoc doc;
            ASSERT_EQ(doc.Open(path.c_str(), Bytes(*passwords[owner]), Length(*passwords[owner])), 1);
            EXPECT_EQ(doc.IsEncrypted(), 1);
            EXPECT_EQ(doc.IsOwnerAuthenticated(), owner);
            EXPECT_EQ(doc.GetPageCount(), f.pages);
            for (int32_t n = 1; n <= f.pages; ++n)
                EXPECT_NE(doc.GetPage(n), nullptr) << n;
            // The keys are kept from both rounds because either password has to lead to the same
            // file key, the one recorded with the fixture.
            keys[owner] = pdffile::ToHex(doc.GetParser()->GetFileKey(), doc.GetParser()->GetFileKeyLength());
        }
        EXPECT_EQ(keys[0], f.key);
        EXPECT_EQ(keys[1], f.key);

        CDLDoc wrong;
        const std::string bad = "not-the-password";
        EXPECT_EQ(wrong.Open(path.c_str(), Bytes(bad), Length(bad)), 0);
        // Encryption is reported even though the open was refused, so a caller can tell that a
        // password is needed.
        EXPECT_EQ(wrong.IsEncrypted(), 1);
        EXPECT_EQ(wrong.GetPageCount(), 0);
        EXPECT_EQ(wrong.IsOwnerAuthenticated(), 0);
        // Without a password only an empty user password opens.
        CDLDoc none;
        EXPECT_EQ(none.Open(path.c_str(), nullptr, 0), f.user.empty() ? 1 : 0);
        EXPECT_EQ(none.IsEncrypted(), 1);
    }
}

// Over a caller's file operation an encrypted file opens only with its key:
// with an empty user password, or with the password given.
TEST(PdfDocument, EncryptedFileOverAFileOperationNeedsItsPassword)
{
    // The same file stands in two rows, refused without a password and opened with one, so the
    // password alone decides the result.
    const struct {
        std::string name;
        std::string password;
        int32_t opened;
    } cases[] = {
        {"enc_r3_empty_user", "", 1},
        {"enc_r3_rc4_128", "", 0},
        {"enc_r3_rc4_128", "user", 1},
        {"enc_r6_utf8_password", "owner", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " with '" + c.password + "'");
        pdfgen::MemoryFile file(pdffile::LoadFixture("pdf/" + c.name + ".pdf"));
        CDLDoc doc;
        // An empty password in the table selects the call that takes none, and any other goes
        // through the call with a password. Both entry points are covered this way.
        const int32_t opened = c.password.empty() ? doc.OpenFileOp(&file, 0, 0)
                                                  : doc.OpenFileOpWithPassword(&file, Bytes(c.password),
                                                                               Length(c.password));
        EXPECT_EQ(opened, c.opened);
        // This stands before the early continue, so it also holds for the row that is refused.
        EXPECT_EQ(doc.IsEncrypted(), 1);
        if (!opened)
            continue;
        // The information decrypts with the key.
        const CPDFDocInfo* info = nullptr;
        ASSERT_EQ(doc.GetDocInfo(&info), 1);
        EXPECT_STREQ(info->fields[CPDFDocInfo::kTitle].get(), L"Three pages");
    }
}

TEST(PdfDocument, PermissionsOfEncryptedFiles)
{
    // In two's complement -3904 ends in the bits 0000 1100 0000, which leaves the bits for
    // printing, modifying, copying and assembling clear. -4 clears just the two lowest bits, so
    // all four rights are granted.
    const struct {
        std::string name;
        int32_t print, copy, modify, assemble;
    } cases[] = {
        {"enc_r3_deny_all", 0, 0, 0, 0},   // P = -3904
        {"enc_r3_rc4_128", 1, 1, 1, 1},    // P = -4
        {"enc_r6_aes_256", 1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDLDoc doc;
        // The user password is used on purpose: the answers then come from the file's permissions,
        // as the zero from IsOwnerAuthenticated at the end confirms.
        ASSERT_EQ(doc.Open(pdfdoc::FixturePath("pdf/" + c.name + ".pdf").c_str(), Bytes("user"), 4), 1);
        EXPECT_EQ(doc.CanPrint(), c.print);
        EXPECT_EQ(doc.CanCopy(), c.copy);
        EXPECT_EQ(doc.CanModify(), c.modify);
        EXPECT_EQ(doc.CanAssemble(), c.assemble);
        EXPECT_EQ(doc.IsOwnerAuthenticated(), 0);
    }
}

TEST(PdfDocument, CorpusFileOpensWithBothPasswords)
{
    const std::filesystem::path path = std::filesystem::path(LECTRA_PDF_CORPUS) / "libreoffice-writer-password.pdf";
    // The corpus is optional, so a machine without it skips the test and does not fail it.
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no corpus at " << path;
    const std::wstring wide = path.wstring();
    const std::string passwords[] = {"openpassword", "permissionpassword"};
    // As with the fixtures, the index picks the password and is the expected owner answer: 0 for
    // the first, 1 for the second.
    for (int owner = 0; owner < 2; ++owner) {
        CDLDoc doc;
        ASSERT_EQ(doc.Open(wide.c_str(), Bytes(passwords[owner]), Length(passwords[owner])), 1);
        EXPECT_EQ(doc.IsOwnerAuthenticated(), owner);
        ASSERT_GT(doc.GetPageCount(), 0);
        EXPECT_NE(doc.GetPage(1), nullptr);
    }
    CDLDoc refused;
    EXPECT_EQ(refused.Open(wide.c_str(), nullptr, 0), 0);
    EXPECT_EQ(refused.IsEncrypted(), 1);
}

std::string FivePageFile()
{
    // TreeFile numbers the list from 3, so the five pages become objects 3 to 7 and the stream
    // pushed last becomes object 8, the one each page names as its Contents. Adding a page here
    // would shift that number.
    std::vector<std::string> pages;
    for (int i = 0; i < 5; ++i)
        pages.push_back(pdfdoc::PageBody("/Contents 8 0 R /Resources << >>"));
    pages.push_back("<< /Length 0 >>\nstream\n\nendstream");
    return pdfdoc::TreeFile("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R] /Count 5 >>", pages);
}

DPKRenderRequest Request(int32_t page)
{
    DPKRenderRequest request;
    request.pageNumber = page;
    request.area = DPKBox{0, 792, 612, 0};
    return request;
}

TEST(PdfDocument, PageCacheKeepsTheNewestPagesUpToItsLimit)
{
    MemoryDoc document(FivePageFile());
    ASSERT_EQ(document.Opened(), 1);
    CDLDoc& doc = document.Doc();
    // Limits of 101 and -1 are refused with 0. The 3 set next is therefore the first one to take
    // effect.
    EXPECT_EQ(doc.SetPageCacheLimit(101), 0);
    EXPECT_EQ(doc.SetPageCacheLimit(-1), 0);
    ASSERT_EQ(doc.SetPageCacheLimit(3), 1);
    for (int32_t n = 1; n <= 5; ++n) {
        const DPKRenderRequest request = Request(n);
        EXPECT_EQ(doc.RenderPage(&request, nullptr), kDPKRenderDone);
        // Mode 0 gives the page back without asking for it to be unloaded, which the checks after
        // the loop depend on.
        doc.ReleasePage(doc.GetPage(n), 0);
    }
    std::vector<int32_t> cached;
    // GetIndex counts from 0, so one is added to compare with page numbers. The order is newest
    // first: after pages 1 to 5 with a limit of 3 the cache holds 5, 4, 3.
    for (CDLPage* page : doc.GetCachedPages())
        cached.push_back(page->GetIndex() + 1);
    EXPECT_EQ(cached, (std::vector<int32_t>{5, 4, 3}));
    // Pages pushed out of the cache lose their content but stay loaded as objects, since they were
    // released with mode 0. Indexes 0 and 1 are pages 1 and 2, the two that were pushed out.
    for (int32_t index = 0; index < 5; ++index) {
        CDLPage* page = document.Catalog()->FindLoadedPage(index);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->IsContentLoaded(), index >= 2) << index;
    }
    // Pages released with a non-zero mode leave when the cache lets them go.
    for (int32_t n = 3; n <= 5; ++n)
        doc.ReleasePage(doc.GetPage(n), 1);
    // A limit of 0 is valid and empties the cache at once, which is what lets the three marked
    // pages go.
    ASSERT_EQ(doc.SetPageCacheLimit(0), 1);
    EXPECT_TRUE(doc.GetCachedPages().empty());
    for (int32_t index = 2; index < 5; ++index)
        EXPECT_EQ(document.Catalog()->FindLoadedPage(index), nullptr);
    // A page outside the cache released with a non-zero mode goes at once;
    // asking again makes it anew.
    doc.ReleasePage(doc.GetPage(1), 1);
    EXPECT_EQ(document.Catalog()->FindLoadedPage(0), nullptr);
    EXPECT_NE(doc.GetPage(1), nullptr);
}

TEST(PdfDocument, RenderRequestWithoutAreaDrawsNothing)
{
    MemoryDoc document(FivePageFile());
    ASSERT_EQ(document.Opened(), 1);
    DPKRenderRequest request = Request(2);
    // A box one unit wide and high counts as nothing to draw. The request is still answered as
    // done, but page 2, index 1 in the catalogue, is not even loaded.
    request.area = DPKBox{0, 1, 1, 0};
    EXPECT_EQ(document.Doc().RenderPage(&request, nullptr), kDPKRenderDone);
    EXPECT_TRUE(document.Doc().GetCachedPages().empty());
    EXPECT_EQ(document.Catalog()->FindLoadedPage(1), nullptr);
    // Page 9 of five is answered the same way with a full-sized area, so kDPKRenderDone does not
    // prove that a page was drawn.
    request.pageNumber = 9;
    request.area = DPKBox{0, 792, 612, 0};
    EXPECT_EQ(document.Doc().RenderPage(&request, nullptr), kDPKRenderDone);
    EXPECT_TRUE(document.Doc().GetCachedPages().empty());
}

}  // namespace
