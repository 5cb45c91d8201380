// The security part read through its schema tree from druxgen books: the
// root's checks, the version gates, the encryption segments with their
// lookups, conflicts and edits, and the segments and local security written
// back as the hand-written elements.
#include <gtest/gtest.h>

#include "SecurityPartSupport.h"
#include "drux/security/XPLRightsObject.h"
#include "drux/security/XPLSegments.h"

#include <string>
#include <vector>

namespace {

using sectest::SecurityBook;

// Wraps raw Segment markup in a whole security part. The text is pasted in unescaped, so callers
// pass well-formed XML, and SegID values and ranges reach the reader exactly as given.
std::string PartWithSegments(const std::string& segments, const std::string& method = "Standard")
{
    std::string part = sectest::SecurityPart(
        "<SegmentDescription><SegmentMethod>" + method + "</SegmentMethod><SegmentTable>" + segments +
        "</SegmentTable></SegmentDescription>");
    return part;
}

// Uses EXPECT rather than ASSERT because the function returns a value, and ASSERT only compiles in
// void functions. Callers therefore have to check the result for null themselves. The pointer is
// reached through the book, so the book must stay in scope while it is used.
CXPLSegmentDescription* BookSegmentsOf(const SecurityBook& book)
{
    EXPECT_NE(nullptr, book.Security) << book.Code;
    return book.Security != nullptr ? book.Security->SegmentDescription : nullptr;
}

// In the written form each range is followed by a space, hence "[3-5 ]", and a segment without
// ranges gives "[]".
std::string SegmentRangesText(const CXPLSegment* segment)
{
    return druxtest::Text(segment->FormatPageRanges());
}

TEST(SecurityPart, TheRootAndTheVersionGates)
{
    {
        // The Security element has no ID attribute here. The part is then not available as an
        // object, yet document 0 still answers 1 to IsDocProtected: a security part that fails to
        // load must not make the document look unprotected.
        SecurityBook book(L"1.1", "<Security><DigestMethod>MD5</DigestMethod><EncryptMethod>AES-128-CTR"
                                  "</EncryptMethod><EncryptMode>0</EncryptMode></Security>");
        EXPECT_EQ(nullptr, book.Security);
        EXPECT_TRUE(book.Logged(kXPLDiagMissingAttribute));
        EXPECT_EQ(1, book.File->IsDocProtected(0));
    }
    // The same end hook called on an object built by hand, without a parser. The methods are
    // filled in first so that the unset ID is the only thing left to refuse.
    CXPLSecurity zero(nullptr, CUnicodeString(L"/Sec.xml"), CUnicodeString(sectest::kDocID));
    zero.DigestMethod = L"MD5";
    zero.EncryptMethod = L"AES-128-CTR";
    EXPECT_EQ(kXPLSecurityNoID, zero.OnParsed());
    zero.ID = 3;
    EXPECT_EQ(0, zero.OnParsed());
    // With the ID now valid, emptying the digest method brings out its own code.
    zero.DigestMethod.Empty();
    EXPECT_EQ(kXPLSecurityNoDigestMethod, zero.OnParsed());

    // ExportForAccessibility exists from 1.2 on.
    const std::string rights = "<RightsObject><Permission><ExportForAccessibility/></Permission></RightsObject>";
    const std::string part = sectest::SecurityPart(sectest::LocalElement("h", "h", rights, ""));
    // Under 1.0 and 1.1 the element is logged as unexpected and dropped alone: Permission is
    // dereferenced below for all three versions, so the parent has to survive the skipped child.
    for (const wchar_t* version : {L"1.0", L"1.1", L"1.2"}) {
        SecurityBook book(version, part);
        ASSERT_NE(nullptr, book.Local()) << book.Code;
        const bool known = std::wstring(version) == L"1.2";
        EXPECT_EQ(!known, book.Logged(kXPLDiagUnexpectedElement));
        EXPECT_EQ(known, book.Local()->RightsObject->Permission->ExportForAccessibility != nullptr);
    }
}

TEST(SecurityPart, PageRangesAreReadSwappedAndWrittenBack)
{
    // Text is the attribute as read, Written the ranges formatted back, and Warned whether reading
    // logged a segment warning.
    struct Case {
        const char* Text;
        const char* Written;
        bool Warned;
    };
    // Reversed bounds are swapped, so 9-8 becomes 8-9, but neighbours such as 7 and 8-9 are not
    // merged. Half-open ranges and a nested bracket are dropped without a warning. Page 0 is the
    // one input here that is both kept and warned about.
    const Case cases[] = {
        {"[1-3 7 9-8]", "[1-3 7 8-9 ]", false},
        {"[5-3]", "[3-5 ]", false},
        {"[-4 5-]", "[]", false},
        {"[0-2]", "[0-2 ]", true},
        {"[4 [6] 8]", "[4 8 ]", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        SecurityBook book(L"1.1", PartWithSegments(std::string("<Segment SegID=\"1\" PageRange=\"") + c.Text +
                                                   "\"/>"));
        const CXPLSegmentDescription* segments = BookSegmentsOf(book);
        ASSERT_NE(nullptr, segments);
        const CXPLSegment* segment = segments->SegmentTable.FindSegment(1);
        // The segment must exist even for "[-4 5-]", where no range is left: losing its ranges
        // does not remove it from the table.
        ASSERT_NE(nullptr, segment);
        EXPECT_EQ(c.Written, SegmentRangesText(segment));
        EXPECT_EQ(c.Warned, book.Logged(kXPLSegmentWarning));
    }
}

TEST(SecurityPart, SegmentConflictsAndLookups)
{
    // Each case is judged twice: Warned is for reading, which keeps conflicting segments, and
    // WriteCode is for writing, which refuses the same segments with a specific code.
    struct Case {
        const char* Name;
        const char* Segments;
        bool Warned;
        int WriteCode;
    };
    // In the first case [1-5] and [3] meet on page 3, and the component does not excuse the
    // overlap. Two component segments may share a page as long as their parts differ, and parts
    // are compared without regard to letter case, so a.png and A.PNG are one part.
    const Case cases[] = {
        {"a page segment over a component segment",
         "<Segment SegID=\"1\" PageRange=\"[1-5]\"/>"
         "<Segment SegID=\"2\" PageRange=\"[3]\"><Component>Images/a.png</Component></Segment>",
         true, kXPLSegmentConflict},
        {"component segments of one page naming different parts",
         "<Segment SegID=\"1\" PageRange=\"[3]\"><Component>Images/a.png</Component></Segment>"
         "<Segment SegID=\"2\" PageRange=\"[3]\"><Component>Images/b.png</Component></Segment>",
         false, 0},
        {"component segments naming one part in two letter cases",
         "<Segment SegID=\"1\" PageRange=\"[3]\"><Component>Images/a.png</Component></Segment>"
         "<Segment SegID=\"2\" PageRange=\"[3]\"><Component>IMAGES/A.PNG</Component></Segment>",
         true, kXPLSegmentSharedComponent},
        {"overlapping page segments",
         "<Segment SegID=\"1\" PageRange=\"[1-10]\"/><Segment SegID=\"2\" PageRange=\"[5-20]\"/>", true,
         kXPLSegmentConflict},
        {"components beside two pages", "<Segment SegID=\"1\" PageRange=\"[3-4]\"><Component>x</Component></Segment>",
         true, kXPLSegmentComponentsNotOnePage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SecurityBook book(L"1.1", PartWithSegments(c.Segments));
        const CXPLSegmentDescription* segments = BookSegmentsOf(book);
        ASSERT_NE(nullptr, segments);
        EXPECT_EQ(c.Warned, book.Logged(kXPLSegmentWarning));
        // Starts at -1 so that a code never filled in cannot pass for the expected 0.
        int code = -1;
        sectest::WriteWith([&](IEosXMLSAXWriter* writer) { return segments->WriteXML(writer); }, &code);
        EXPECT_EQ(c.WriteCode, code);
    }

    // Page 3 belongs to component segment 4 and also lies within page segment 5, so a lookup by
    // page and a lookup by part must give different answers for it.
    SecurityBook book(L"1.1", PartWithSegments(
                                  "<Segment SegID=\"4\" PageRange=\"[3]\"><Component>Images/a.png</Component></Segment>"
                                  "<Segment SegID=\"5\" PageRange=\"[2-6]\"/>"));
    CXPLSegmentDescription* segments = BookSegmentsOf(book);
    ASSERT_NE(nullptr, segments);
    int64_t id = -1;
    // Component paths are made absolute against the part's folder; lookups
    // by page pass over component segments.
    EXPECT_EQ(0, segments->GetSegmentIDOfPage(3, &id));
    EXPECT_EQ(5, id);
    // A page outside all segments is not an error code of its own kind: the call returns 1 and
    // sets the ID to 0, overwriting the 5 left by the lookup before.
    EXPECT_EQ(1, segments->GetSegmentIDOfPage(7, &id));
    EXPECT_EQ(0, id);
    EXPECT_EQ(0, segments->GetSegmentIDOfPart(CUnicodeString(L"/Doc_1/Images/a.png"), &id));
    EXPECT_EQ(4, id);
    // Backslashes and letter case are both evened out before comparing, so this finds the same
    // component as the line above.
    EXPECT_EQ(0, segments->GetSegmentIDOfPart(CUnicodeString(L"\\Doc_1\\images\\A.png"), &id));
    EXPECT_EQ(4, id);
    // A path without a leading slash is refused rather than resolved against a folder, although
    // the same path with the slash is found.
    EXPECT_EQ(kXPLSegmentsPathNotAbsolute, segments->GetSegmentIDOfPart(CUnicodeString(L"Doc_1/Images/a.png"), &id));
    EXPECT_EQ(kXPLSegmentsNoComponent, segments->GetSegmentIDOfPart(CUnicodeString(L"/Doc_1/b.png"), &id));
    EXPECT_EQ(0, id);

    // A reference, not a copy: the edits below change the table inside the book, and each step
    // depends on the ones before it.
    CXPLSegmentTable& table = segments->SegmentTable;
    // Pages 2-4 run into segment 5, which holds 2-6.
    EXPECT_EQ(kXPLSegmentTableOverlap, table.AddSegment(2, 4, &id));
    table.RemoveSegment(5);
    // Still refused after segment 5 is gone, because component segment 4 holds page 3. Component
    // segments count in this check although page lookups pass over them.
    EXPECT_EQ(kXPLSegmentTableOverlap, table.AddSegment(2, 4, &id));
    // A single page may coincide with a component segment's page. The new ID is one above the
    // highest in use, and with segment 5 removed that is 4 + 1 = 5, so a removed ID can come back.
    ASSERT_EQ(0, table.AddSegment(3, 3, &id));
    EXPECT_EQ(5, id);
    // Bounds given in reverse are swapped, so the segment holds 7-9, as the formatted text below
    // confirms.
    ASSERT_EQ(0, table.AddSegment(9, 7, &id));
    EXPECT_EQ(6, id);
    // Page 0 is refused outright when editing, while reading it from a file only logs a warning.
    EXPECT_EQ(kXPLSegmentTablePageZero, table.AddSegment(0, 0, &id));
    EXPECT_EQ("[7-9 ]", SegmentRangesText(table.FindSegment(6)));
    // Page 9 is already in this segment's own 7-9. The next call adds 10-12, given in reverse,
    // which touches the old range without sharing a page and is accepted.
    EXPECT_EQ(kXPLSegmentRangeOverlaps, table.FindSegment(6)->AddPageRange(9, 12));
    EXPECT_EQ(0, table.FindSegment(6)->AddPageRange(12, 10));
    // The segment now spans six pages, 7 to 12, and components are only accepted beside exactly
    // one.
    EXPECT_EQ(kXPLSegmentComponentNeedsOnePage, table.FindSegment(6)->AddComponent(CUnicodeString(L"/x")));

    // Numbering in a table without segments starts at 1.
    CXPLSegmentTable empty;
    ASSERT_EQ(0, empty.AddSegment(2, 1, &id));
    EXPECT_EQ(1, id);
}

TEST(SecurityPart, SegmentsAndLocalSecurityWriteBackAsWritten)
{
    // The input is already in the writer's own form, with a space after each range and absolute
    // component paths. Only then can the written text be compared with it character for character.
    const std::string segments =
        "<SegmentDescription><SegmentMethod>Standard</SegmentMethod><SegmentTable>"
        "<Segment SegID=\"1\" PageRange=\"[1-3 5 ]\"/>"
        "<Segment SegID=\"2\" PageRange=\"[4 ]\" EncryptMethod=\"AES-128-CBC\">"
        "<Component>/Doc_1/Res/font.ttf</Component><Component>/Doc_1/Res/b.png</Component></Segment>"
        "</SegmentTable></SegmentDescription>";
    const std::string local =
        sectest::LocalElement("AAAA", "BBBB",
                              "<RightsObject><Permission><View/><Print><Constraint Type=\"[Text Image]\" "
                              "Segment=\"[1 2]\"/><Constraint Segment=\"[2]\"/></Print></Permission></RightsObject>",
                              "");
    SecurityBook book(L"1.1", sectest::SecurityPart(segments + local));
    ASSERT_NE(nullptr, book.Security) << book.Code;
    ASSERT_NE(nullptr, book.Local());
    int code = -1;
    // WriteXML writes only what is inside SegmentDescription, so the lambda opens and closes the
    // element around it. Each step runs only while the code is still 0, and the first failure is
    // what WriteWith reports.
    const std::string written = sectest::WriteWith(
        [&](IEosXMLSAXWriter* writer) {
            int rc = writer->StartElement(L"SegmentDescription", nullptr);
            if (rc == 0)
                rc = book.Security->SegmentDescription->WriteXML(writer);
            if (rc == 0)
                rc = writer->EndElement(L"SegmentDescription", nullptr);
            return rc;
        },
        &code);
    EXPECT_EQ(0, code);
    EXPECT_EQ(segments, written);
    auto* editor = static_cast<CXPLLocalSecurityEditor*>(book.Local()->GetEditor());
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(local, sectest::WriteLocal(editor, 0x101, &code));
    EXPECT_EQ(0, code);

    // A copy keeps the segments but not their keys.
    const uint8_t key[4] = {1, 2, 3, 4};
    // The key goes onto the original before cloning; otherwise a missing key in the copy would
    // prove nothing.
    ASSERT_EQ(0, book.Security->SegmentDescription->SetSegmentKey(2, key, 4));
    std::unique_ptr<CXPLSegmentDescription> copy(book.Security->SegmentDescription->Clone());
    ASSERT_NE(nullptr, copy);
    const uint8_t* held = nullptr;
    int32_t length = -1;
    CUnicodeString method;
    // A segment without a key is still a success: the call returns 0 with a null key and fills in
    // the method. An unknown ID, such as 9 below, returns 1 instead.
    ASSERT_EQ(0, copy->GetSegmentKey(2, &held, &length, &method));
    EXPECT_EQ(nullptr, held);
    EXPECT_EQ(CUnicodeString(L"AES-128-CBC"), method);
    // The original keeps its four key bytes, so cloning leaves the source unchanged.
    ASSERT_EQ(0, book.Security->SegmentDescription->GetSegmentKey(2, &held, &length, &method));
    EXPECT_EQ(4, length);
    EXPECT_EQ(1, copy->GetSegmentKey(9, &held, &length, &method));
    // GetInfo fills a record that has to be released with XPLFreeSegmentInfo, so the components
    // are checked before that call.
    XPLSegmentInfo info;
    ASSERT_EQ(0, copy->SegmentTable.FindSegment(2)->GetInfo(&info));
    EXPECT_EQ(2, info.ComponentCount);
    EXPECT_EQ(std::wstring(L"/Doc_1/Res/b.png"), info.Components[1]);
    XPLFreeSegmentInfo(&info);
}

}  // namespace
