// Rights, permissions and constraints read from security parts of each
// format version, changed, and written back; the canonical rights text of
// the writer against the DOM serialiser's.
#include <gtest/gtest.h>

#include "SecurityPartSupport.h"
#include "package/xml/XMLDOM.h"
#include "package/xml/XMLText.h"
#include "drux/security/XPLRightsObject.h"

#include <memory>
#include <string>

namespace {

using sectest::SecurityBook;

// A local security whose rights hold the permission elements given.
std::string PartWithPermissions(const std::string& permissions)
{
    // The hashes "h" and the missing key text are enough for the part to be parsed. No password is
    // checked on these books, just the rights are read.
    return sectest::SecurityPart(sectest::LocalElement(
        "h", "h", "<RightsObject><Permission>" + permissions + "</Permission></RightsObject>", ""));
}

CXPLPermissions* RightsPermissionsOf(const SecurityBook& book)
{
    // Reports a missing local security and returns null instead of stopping, so callers assert on
    // the result before using it. The pointer leads into the book's own objects and is to be used
    // while the book lives.
    CXPLLocalSecurity* local = book.Local();
    EXPECT_NE(nullptr, local) << book.Code;
    return local != nullptr ? local->RightsObject->Permission : nullptr;
}

int32_t RightsBits(const CXPLPermissions* permissions, int64_t segment, int32_t kind)
{
    // Starts at -1, which no test expects, so a call that left it unset could not pass for "no
    // rights". Of the kinds used here, 1 is View, 2 Play, 3 Print and 5 Edit.
    int32_t bits = -1;
    EXPECT_EQ(0, permissions->GetPermission(segment, kind, &bits));
    return bits;
}

// The Permission element as the rights object writes it.
std::string WriteRights(const CXPLRightsObject* rights, int32_t version, int* code)
{
    return sectest::WriteWith([&](IEosXMLSAXWriter* writer) { return rights->WriteXML(writer, 0, version); },
                              code);
}

TEST(Rights, TargetsReadByVersion)
{
    struct Case {
        const wchar_t* Version;
        const char* Type;
        // Text is 0x1, Form 0x40, body content 0x100 and form data 0x200. "[Text Form]" in 1.1
        // thus gives 0x1 + 0x100 + 0x40 + 0x200 = 0x341, and "[Form]" in 1.2 stays at 0x40. A
        // constraint without Type covers all targets, 0xFFFF.
        int32_t Bits;
    };
    // Up to 1.1 text-like targets add the body content and forms the form
    // data; unknown names are ignored, letter case is not.
    const Case cases[] = {
        {L"1.1", " Type=\"[Text Form]\"", 0x341},
        {L"1.1", " Type=\"[Form]\"", 0x240},
        {L"1.1", " Type=\"[Text]\"", 0x101},
        {L"1.2", " Type=\"[text IMAGE Other]\"", 0x5},
        {L"1.2", " Type=\"[Form]\"", 0x40},
        {L"1.2", " Type=\"[Nothing]\"", 0},
        {L"1.2", "", 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Type));
        SecurityBook book(c.Version, PartWithPermissions(std::string("<Print><Constraint") + c.Type +
                                                          " Segment=\"[3 4]\"/></Print>"));
        const CXPLPermissions* permissions = RightsPermissionsOf(book);
        ASSERT_NE(nullptr, permissions);
        EXPECT_EQ(c.Bits, RightsBits(permissions, 3, 3));
        EXPECT_EQ(c.Bits, RightsBits(permissions, 4, 3));
        EXPECT_EQ(0, RightsBits(permissions, 5, 3));
        // Segment 0 asks whether the permission is there at all: it answers 0xFFFF even for
        // "[Nothing]", whose own segments get 0. An absent permission (kind 5) and an unknown kind
        // (11) both read as 0 without an error.
        EXPECT_EQ(0xFFFF, RightsBits(permissions, 0, 3));
        EXPECT_EQ(0, RightsBits(permissions, 0, 5));
        EXPECT_EQ(0, RightsBits(permissions, 3, 11));
    }
}

TEST(Rights, OldPermissionsFoldIntoViewAndEditUpToOnePointOne)
{
    const std::string permissions = "<Play><Constraint Type=\"[Media]\" Segment=\"[2]\"/></Play>"
                                    "<Annotate><Constraint Segment=\"[4]\"/></Annotate>"
                                    "<Fill><Constraint Type=\"[Form]\" Segment=\"[3]\"/></Fill>";
    {
        SecurityBook book(L"1.1", PartWithPermissions(permissions));
        const CXPLPermissions* read = RightsPermissionsOf(book);
        ASSERT_NE(nullptr, read);
        // Play's segment gets a View constraint without targets.
        ASSERT_NE(nullptr, read->View);
        EXPECT_EQ(0, RightsBits(read, 2, 1));
        // Annotate has no Type, yet it folds into Edit as the single bit 0x20 and not as 0xFFFF.
        // Fill's Form target arrives there as form data, 0x200.
        EXPECT_EQ(0x20, RightsBits(read, 4, 5));
        EXPECT_EQ(0x200, RightsBits(read, 3, 5));
        // Folding does not take Play away: it keeps its Media bit 0x8, with the body content 0x100
        // added as for other text-like targets.
        EXPECT_EQ(0x108, RightsBits(read, 2, 2));
    }
    {
        SecurityBook book(L"1.2", PartWithPermissions(permissions));
        const CXPLPermissions* read = RightsPermissionsOf(book);
        ASSERT_NE(nullptr, read);
        // In 1.2 the same elements create neither View nor Edit, and Play reads as the bare 0x8.
        EXPECT_EQ(nullptr, read->View);
        EXPECT_EQ(nullptr, read->Edit);
        EXPECT_EQ(0x8, RightsBits(read, 2, 2));
    }
}

TEST(Rights, SettingAndRemovingPermissions)
{
    CXPLPermissions permissions;
    ASSERT_EQ(0, permissions.SetPermission(7, 5, 0x20));
    ASSERT_EQ(0, permissions.SetPermission(8, 5, 0x1));
    // A second constraint naming segment 7 adds its targets.
    permissions.Edit->Constraints->back()->SegmentIDs.push_back(7);
    // Replaces the 0x1 of the constraint made for segment 8, which now names 8 and 7. Segment 7
    // collects 0x20 from its own constraint and 0x100 from this one, 0x120 together.
    permissions.Edit->Constraints->back()->Targets = 0x100;
    EXPECT_EQ(0x120, RightsBits(&permissions, 7, 5));
    EXPECT_EQ(0xFFFF, RightsBits(&permissions, 0, 5));

    // Setting a segment replaces what it had.
    ASSERT_EQ(0, permissions.SetPermission(7, 5, 0x4));
    EXPECT_EQ(0x4, RightsBits(&permissions, 7, 5));
    // Segment 7 was taken out of the shared constraint, which goes on serving segment 8 with its
    // 0x100.
    EXPECT_EQ(0x100, RightsBits(&permissions, 8, 5));

    ASSERT_EQ(0, permissions.SetPermission(4, 3, 0x1));
    ASSERT_NE(nullptr, permissions.Print);
    // Zero bits remove the segment, and Print goes with its last constraint. Pointers to a
    // permission must not be kept across such a call.
    ASSERT_EQ(0, permissions.SetPermission(4, 3, 0));
    EXPECT_EQ(nullptr, permissions.Print);

    // Segment 0: the whole document, or no permission at all.
    ASSERT_EQ(0, permissions.SetPermission(0, 5, 0x1));
    // Edit still had constraints for segments 7 and 8. Granting segment 0 clears them, since a
    // permission without constraints holds for the whole document.
    ASSERT_NE(nullptr, permissions.Edit);
    EXPECT_FALSE(permissions.Edit->HasConstraints());
    ASSERT_EQ(0, permissions.SetPermission(0, 5, 0));
    EXPECT_EQ(nullptr, permissions.Edit);
    // Setting an unknown kind fails with 1, whereas reading one succeeds with 0 bits.
    EXPECT_EQ(1, permissions.SetPermission(1, 11, 1));

    ASSERT_EQ(0, permissions.SetPermission(3, 1, 0x1));
    ASSERT_EQ(0, permissions.SetPermission(3, 3, 0x1));
    EXPECT_EQ(0, permissions.RemoveSegment(3));
    // Passes only when the constraint list is empty. The View object itself stays, unlike Print
    // above, and is used again below. A second RemoveSegment finds nothing and answers 1.
    EXPECT_EQ(nullptr, permissions.View->Constraints->empty() ? nullptr : permissions.View);
    EXPECT_EQ(1, permissions.RemoveSegment(3));
    // Segment 0 stands for the whole document, so a constraint may not name it.
    EXPECT_EQ(kXPLPermissionSegmentZero, permissions.View->AddConstraint(0, 1));
}

TEST(Rights, WritersKeepWhatTheVersionCanWrite)
{
    const std::string permissions = "<View><Constraint Type=\"[Text Form]\" Segment=\"[1 2]\"/></View>"
                                    "<Play><Constraint Type=\"[Media]\" Segment=\"[3]\"/></Play>"
                                    "<Print/>"
                                    "<Fill><Constraint Type=\"[Form]\" Segment=\"[4]\"/></Fill>";
    SecurityBook book(L"1.1", PartWithPermissions(permissions));
    ASSERT_NE(nullptr, book.Local());
    CXPLRightsObject* rights = book.Local()->RightsObject;
    // The folded Play and Fill constraints go to View (no targets) and Edit
    // (form data), which 1.1 cannot name.
    int code = -1;
    WriteRights(rights, 0x101, &code);
    EXPECT_EQ(kXPLConstraintNoTargets, code);
    // The folded Play constraint is the last one in View. The list holds raw pointers, so the
    // object is deleted before its entry is popped; this lets the writer get as far as Edit, the
    // next thing it refuses.
    delete rights->Permission->View->Constraints->back();
    rights->Permission->View->Constraints->pop_back();
    WriteRights(rights, 0x101, &code);
    EXPECT_EQ(kXPLConstraintNoTargetName, code);
    delete rights->Permission->Edit;
    // Cleared so that the writes below do not follow a pointer to the deleted object.
    rights->Permission->Edit = nullptr;

    // View's targets were read as 0x341, but 1.1 writes Text and Form alone; the added 0x100 and
    // 0x200 come back on reading.
    EXPECT_EQ("<Permission><View><Constraint Type=\"[Text Form]\" Segment=\"[1 2]\"/></View>"
              "<Play><Constraint Type=\"[Media]\" Segment=\"[3]\"/></Play><Print/>"
              "<Fill><Constraint Type=\"[Form]\" Segment=\"[4]\"/></Fill></Permission>",
              WriteRights(rights, 0x101, &code));
    EXPECT_EQ(0, code);
    // 1.2 drops Play and Fill and names the new targets only.
    EXPECT_EQ("<Permission><View><Constraint Type=\"[BodyContent FormData]\" Segment=\"[1 2]\"/></View>"
              "<Print/></Permission>",
              WriteRights(rights, 0x102, &code));
    // Leaving out Play and Fill is no error. From the same 0x341, 1.2 names 0x100 and 0x200 as
    // BodyContent and FormData and leaves Text and Form unnamed.
    EXPECT_EQ(0, code);
}

TEST(Rights, TheDOMSerialiserAndTheCanonicalWriterAgree)
{
    // Attributes in any order; the writer sorts them, the serialiser too.
    const std::string rights =
        "<RightsObject><Permission>"
        "<View><Constraint Segment=\"[1 2]\" Type=\"[Text]\"/></View>"
        "<Print><Constraint Segment=\"[3]\"/><Constraint Type=\"[Annotation]\" Segment=\"[4]\"/></Print>"
        "<Export/></Permission></RightsObject>";
    SecurityBook book(L"1.1", sectest::SecurityPart(sectest::LocalElement("h", "h", rights, "")));
    CXPLLocalSecurity* local = book.Local();
    ASSERT_NE(nullptr, local);
    // Keeps the comparison below from passing on two empty results. The rights data is available
    // although no password was checked.
    ASSERT_FALSE(local->GetRightsData().empty());
    auto* editor = static_cast<CXPLLocalSecurityEditor*>(local->GetEditor());
    ASSERT_NE(nullptr, editor);
    std::vector<uint8_t> canonical;
    ASSERT_EQ(0, editor->CanonicalRights(0, 0x101, canonical));
    EXPECT_EQ(local->GetRightsData(), canonical);
    // The fixed text catches a mistake that both sides might share. In this form attributes follow
    // the element name without a blank, are sorted by name, and empty elements get an end tag.
    const std::wstring expected =
        L"<RightsObject><Permission><View><ConstraintSegment=\"[1 2]\"Type=\"[Text]\"></Constraint></View>"
        L"<Print><ConstraintSegment=\"[3]\"></Constraint><ConstraintSegment=\"[4]\"Type=\"[Annotation]\">"
        L"</Constraint></Print><Export></Export></Permission></RightsObject>";
    EXPECT_EQ(expected, WidenUTF16LE(canonical.data(), canonical.size()).GetBuffer());

    // Text content and attribute values are taken as they stand, unescaped.
    const std::string xml = "<a z=\"&amp;1\" b=\"2\"><c>x&lt;y</c><d/></a>";
    std::unique_ptr<CXMLDOMDocument> dom(CXMLDOMDocument::LoadFromBuffer(
        reinterpret_cast<const uint8_t*>(xml.data()), static_cast<uint32_t>(xml.size())));
    ASSERT_NE(nullptr, dom);
    CXMLDOMNode root;
    ASSERT_EQ(0, dom->GetRootElement(&root));
    std::wstring text;
    // The source has z before b and the result b before z. "&amp;1" becomes "&1" and "&lt;"
    // becomes "<", so the output is text to compare or hash and cannot be parsed as XML again.
    ASSERT_EQ(0, XPLSerializeElement(root, text));
    EXPECT_EQ(L"<ab=\"2\"z=\"&1\"><c>x<y</c><d></d></a>", text);
}

}  // namespace
