// Annotations: reading and its checks, the kit's faces, the editor's date
// stamp (from a fixed clock), the written "Annot" element per subset, and
// the signature ID carried into another document.
#include <gtest/gtest.h>

#include "../model/ResourceTestSupport.h"
#include "DruxGen.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/pages/XPLAnnotation.h"
#include "drux/pages/XPLAudio.h"
#include "drux/pages/XPLPageRecords.h"

#include <ctime>
#include <memory>
#include <string>

namespace {

using druxtest::Narrow;
using modeltest::LoadResource;
using modeltest::ResWith;
using modeltest::TestDocument;

// 2024-03-05 09:07:02 UTC.
int64_t AnnotationTestMorning()
{
    // 1709596800 is midnight of that day. The remaining 32822 seconds are 9 h, 7 min and 2 s, so
    // every part of the time needs a leading zero in the stamp.
    return 1709629622;
}

// 2023-12-31 23:59:59 UTC.
int64_t AnnotationTestYearEnd()
{
    // One second before 2024 begins in UTC. A stamp made in local time anywhere east of UTC would
    // already show the next year.
    return 1704067199;
}

// The clock of the date stamp fixed for one test.
class FixedAnnotationClock {
public:
    // Installing a clock returns the one it replaces, and the destructor puts that one back.
    // Nested guards therefore have to end in reverse order, as locals do. Otherwise an inner clock
    // would be left installed for later tests.
    explicit FixedAnnotationClock(XPLAnnotationClock clock) : m_previous(XPLSetAnnotationClock(clock)) {}
    ~FixedAnnotationClock() { XPLSetAnnotationClock(m_previous); }
    // A copy would restore the same previous clock a second time, possibly over one installed
    // since.
    FixedAnnotationClock(const FixedAnnotationClock&) = delete;
    FixedAnnotationClock& operator=(const FixedAnnotationClock&) = delete;

private:
    XPLAnnotationClock m_previous;
};

// An audio unit (the carrier of the annotation) in a resource part; the
// attributes whose value is "(empty)" are written empty.
std::string AnnotatedAudio(const druxgen::Annotation& annotation, int64_t id = 5)
{
    // The default ID 5 is the one LoadedAnnotation looks up. A test that passes another ID gets a
    // null Unit there.
    druxgen::MediaUnit audio;
    audio.ID = std::to_wstring(id);
    audio.Type = L"audio/mpeg";
    audio.IconType = L"Speaker";
    audio.File = L"Sound.mp3";
    druxgen::Element unit = druxgen::AudioElement(audio);
    druxgen::AddAnnotation(unit, annotation);
    // The placeholder is cleared only after the element is built, so the attribute stays in the
    // list with an empty value instead of going missing. The loop takes the unit's first child to
    // be the annotation, so nothing may be added to the unit before it.
    for (auto& attribute : unit.Children.front().Attributes) {
        if (attribute.second == L"(empty)")
            attribute.second.clear();
    }
    druxgen::ResourcePart part;
    part.Collections = {druxgen::Element{L"Media", {}, L"", {unit}}};
    druxgen::Bytes bytes;
    // The empty string means success here, and any other text is shown by the failed expectation.
    EXPECT_EQ("", druxgen::ResourcePartBytes(part, bytes));
    return std::string(bytes.begin(), bytes.end());
}

// The base case that the tests copy and then change in one or two fields. Its date in 2020 is
// neither of the fixed clock's dates, so an unwanted new stamp on a loaded annotation would show.
druxgen::Annotation Stamp()
{
    druxgen::Annotation annotation;
    annotation.Type = L"Stamp";
    annotation.Creator = L"Ann";
    annotation.Flag = L"18";  // printable and bit 4
    annotation.LastModDate = L"2020-01-02T03:04:05";
    annotation.Remark = L"checked";
    annotation.Associate = L"a1";
    annotation.CustomInfomation = L"c1";
    annotation.Signature = L"42";
    return annotation;
}

// The annotation's element as its unit's editor wraps it.
druxtest::WrittenXML WriteAnnot(CXPLAnnotation& annotation, uint32_t subset)
{
    // WriteXML adds only attributes and children to an element that is already open, so the
    // "Annot" element is opened and closed around it. The element is closed even when the write
    // fails, and the editor's code is then passed on as the result.
    auto* editor = static_cast<CXPLAnnotationEditor*>(annotation.GetEditor());
    EXPECT_NE(nullptr, editor);
    return druxtest::WriteXMLText(L"/Doc_1/Res/", [&](IEosXMLSAXWriter* writer) {
        writer->StartElement(L"Annot", nullptr);
        const int rc = editor->WriteXML(writer, subset, 0x103);
        writer->EndElement(L"Annot", nullptr);
        return rc;
    });
}

// Loads a resource part and finds its audio unit and annotation. Unit and Annotation are borrowed
// from Resource and must not be used after this object is gone. Test is declared before Resource
// so that the document outlives the resource loaded with it.
struct LoadedAnnotation {
    TestDocument Test{0x103};
    std::unique_ptr<CXPLSingleResource> Resource;
    CXPLAudio* Unit = nullptr;
    CXPLAnnotation* Annotation = nullptr;
    std::vector<int64_t> Codes;

    explicit LoadedAnnotation(const std::string& xml)
    {
        Resource = LoadResource(Test, xml);
        // Taken straight after loading, so the list holds the codes of reading and none from later
        // steps of a test.
        Codes = Test.TakeCodes();
        Unit = dynamic_cast<CXPLAudio*>(Resource->LookupUnit(5, 0));
        // Null both when the unit was not found and when the reader dropped its annotation. A test
        // that expects a dropped annotation has to check Unit first to tell the two apart.
        Annotation = Unit != nullptr ? Unit->Annotation : nullptr;
    }
};

TEST(Annotation, ReadingChecksTheCreatorBeforeTheDateAndTheFacesAnswerTheFields)
{
    // Both attributes are required: present but empty, the check finds them.
    druxgen::Annotation noCreator = Stamp();
    noCreator.Creator = L"(empty)";
    druxgen::Annotation noDate = Stamp();
    noDate.LastModDate = L"(empty)";
    // Copied from noCreator, so both attributes are empty. The expected code is then the creator's
    // 1261, not the date's 1260.
    druxgen::Annotation neither = noCreator;
    neither.LastModDate = L"(empty)";
    for (const auto& [name, annotation, code] :
         {std::tuple{"no creator", noCreator, 1261}, std::tuple{"no date", noDate, 1260},
          std::tuple{"neither", neither, 1261}}) {
        // The annotation is dropped, the unit kept.
        LoadedAnnotation loaded(AnnotatedAudio(annotation));
        // Without this check, a unit that failed to load altogether would also pass as a dropped
        // annotation.
        ASSERT_NE(nullptr, loaded.Unit) << name;
        EXPECT_EQ(nullptr, loaded.Annotation) << name;
        EXPECT_NE(std::find(loaded.Codes.begin(), loaded.Codes.end(), code), loaded.Codes.end())
            << name << ::testing::PrintToString(loaded.Codes);
    }

    LoadedAnnotation loaded(AnnotatedAudio(Stamp()));
    ASSERT_NE(nullptr, loaded.Annotation);
    IXEKAnnotation* face = static_cast<IXEKAnnotation*>(loaded.Annotation->QueryInterface(kXEKIIDAnnotation));
    ASSERT_NE(nullptr, face);
    EXPECT_EQ(kXPLAnnotStamp, face->GetType());
    EXPECT_EQ("Ann", Narrow(face->GetCreator()));
    EXPECT_EQ("2020-01-02T03:04:05", Narrow(face->GetLastModDate()));
    EXPECT_EQ("checked", Narrow(face->GetRemark()));
    EXPECT_EQ(42, face->GetSignatureID());
    EXPECT_EQ(0, face->IsHidden());
    // The flags are 18, that is 2 + 16: printable and bit 4 are set, and hidden is not.
    EXPECT_EQ(1, face->IsPrintable());
    EXPECT_EQ(1, face->GetFlagBit4());
    // The editor answers both faces.
    auto* editor = static_cast<IXEKAnnotationEditor*>(loaded.Annotation->QueryInterface(kXEKIIDAnnotationEditor));
    ASSERT_NE(nullptr, editor);
    // The editor hands out the very face the annotation gave, not a second object.
    EXPECT_EQ(face, editor->QueryInterface(kXEKIIDAnnotation));
    // A signature ID belongs to stamps only.
    loaded.Annotation->Type = kXPLAnnotLink;
    EXPECT_EQ(0, face->GetSignatureID());
}

TEST(Annotation, ContentChangesStampTheDateInUTCAndFlagChangesDoNot)
{
    FixedAnnotationClock clock(&AnnotationTestMorning);
    CXPLAnnotation annotation;
    auto* editor = static_cast<CXPLAnnotationEditor*>(annotation.GetEditor());
    ASSERT_NE(nullptr, editor);
    // A new annotation cannot be written before it has a type and a date.
    EXPECT_EQ(kXPLAnnotWriteBadType, WriteAnnot(annotation, 16).Code);

    // The date is still empty at this point, so any stamping by a flag change would be visible in
    // it.
    EXPECT_EQ(0, editor->SetHidden(true));
    EXPECT_TRUE(annotation.LastModDate.IsEmpty());
    EXPECT_TRUE(annotation.Has(kXPLAnnotHidden));

    EXPECT_EQ(0, editor->SetRemark(L"seen"));
    EXPECT_EQ("2024-03-05T09:07:02", Narrow(annotation.LastModDate.GetBuffer()));

    // Saves the morning clock as its previous one. The new time is earlier than the stamp already
    // present, which shows that a change takes whatever the clock says and does not keep the later
    // date.
    FixedAnnotationClock later(&AnnotationTestYearEnd);
    EXPECT_EQ(0, editor->SetType(kXPLAnnotNote));
    EXPECT_EQ("2023-12-31T23:59:59", Narrow(annotation.LastModDate.GetBuffer()));
    // Years keep four digits at least, and grow beyond them.
    EXPECT_EQ("0001-01-01T00:00:00", Narrow(XPLFormatAnnotationDate(-62135596800).GetBuffer()));
    // 253402300800 is the second after 9999-12-31T23:59:59. The value in the line above lies
    // 719162 days of 86400 seconds before 1970, which gives the first second of year 1.
    EXPECT_EQ("10000-01-01T00:00:00", Narrow(XPLFormatAnnotationDate(253402300800).GetBuffer()));

    // A signature needs a stamp and an ID.
    EXPECT_EQ(1, editor->SetSignatureID(7));
    EXPECT_EQ(nullptr, annotation.Galleries);
    editor->SetType(kXPLAnnotStamp);
    // Zero is what GetSignatureID answers when there is no signature, so it cannot be set as one.
    // The next call succeeds and creates Galleries on demand.
    EXPECT_EQ(1, editor->SetSignatureID(0));
    EXPECT_EQ(0, editor->SetSignatureID(7));
    ASSERT_NE(nullptr, annotation.Galleries);
    EXPECT_EQ(7, annotation.GetSignatureID());
}

TEST(Annotation, TheWrittenElementFollowsTheTypeAndTheSubset)
{
    LoadedAnnotation stamp(AnnotatedAudio(Stamp()));
    ASSERT_NE(nullptr, stamp.Annotation);
    druxgen::Annotation attached = Stamp();
    attached.Type = L"Attachment";
    // Cleared so that the attachment's Galleries element holds the file alone.
    attached.Signature.clear();
    attached.Attachment = L"Files/notes.txt";
    LoadedAnnotation attachment(AnnotatedAudio(attached));
    ASSERT_NE(nullptr, attachment.Annotation);

    const std::string head = "<Annot Type=\"Stamp\" Creator=\"Ann\" Flag=\"18\" LastModDate=\"2020-01-02T03:04:05\">"
                             "<Remark>checked</Remark>";
    const std::string attachedHead =
        "<Annot Type=\"Attachment\" Creator=\"Ann\" Flag=\"18\" LastModDate=\"2020-01-02T03:04:05\">"
        "<Remark>checked</Remark>";
    // These two elements are kept apart from the heads because the archival subset 1 leaves them
    // out, while subsets 2 and 16 write them after the remark.
    const std::string rest = "<Associate>a1</Associate><CustomInfomation>c1</CustomInfomation>";
    // The signature goes into all three subsets, the attached file only into the full one, 16.
    // Where nothing is left to put in Galleries, the element is left out altogether, as in the
    // last two rows. The pointers belong to the two loaded objects above, which must outlive the
    // table.
    struct {
        const char* name;
        CXPLAnnotation* annotation;
        uint32_t subset;
        std::string xml;
    } const cases[] = {
        {"a stamp, full", stamp.Annotation, 16, head + rest + "<Galleries><Signature>42</Signature></Galleries></Annot>"},
        {"a stamp, archival", stamp.Annotation, 1, head + "<Galleries><Signature>42</Signature></Galleries></Annot>"},
        {"a stamp, print", stamp.Annotation, 2, head + rest + "<Galleries><Signature>42</Signature></Galleries></Annot>"},
        {"an attachment, full", attachment.Annotation, 16,
         attachedHead + rest + "<Galleries><Attachment>Files/notes.txt</Attachment></Galleries></Annot>"},
        {"an attachment, archival", attachment.Annotation, 1, attachedHead + "</Annot>"},
        {"an attachment, print", attachment.Annotation, 2, attachedHead + rest + "</Annot>"},
    };
    for (const auto& c : cases) {
        const druxtest::WrittenXML written = WriteAnnot(*c.annotation, c.subset);
        EXPECT_EQ(0, written.Code) << c.name;
        EXPECT_EQ(c.xml, written.Text) << c.name;
    }
}

TEST(Annotation, AnUnknownTypeStopsTheUnitsWriteAndAWrittenAnnotationReadsBack)
{
    druxgen::Annotation odd = Stamp();
    odd.Type = L"Sticker";  // a word the reader does not know reads as type 0
    LoadedAnnotation unknown(AnnotatedAudio(odd));
    ASSERT_NE(nullptr, unknown.Annotation);
    // Set directly, because the reader gives 0 for an unknown word. With 5 the writer has a type
    // it cannot write.
    unknown.Annotation->Type = 5;
    auto* unitEditor = static_cast<CXPLAudioEditor*>(unknown.Unit->GetEditor());
    ASSERT_NE(nullptr, unitEditor);
    // The write starts at the audio unit, so the annotation's code has to come up through the
    // unit's WriteXML unchanged.
    const druxtest::WrittenXML failed = druxtest::WriteXMLText(L"/", [&](IEosXMLSAXWriter* writer) {
        return unitEditor->WriteXML(writer, 16, 0x103);
    });
    EXPECT_EQ(kXPLAnnotWriteBadType, failed.Code);

    // The whole unit written and read back keeps its annotation.
    LoadedAnnotation stamp(AnnotatedAudio(Stamp()));
    auto* editor = static_cast<CXPLAudioEditor*>(stamp.Unit->GetEditor());
    const druxtest::WrittenXML written = druxtest::WriteXMLText(L"/Doc_1/", [&](IEosXMLSAXWriter* writer) {
        writer->StartElement(L"Audio", nullptr);
        const int rc = editor->WriteXML(writer, 16, 0x103);
        writer->EndElement(L"Audio", nullptr);
        return rc;
    });
    // Stops here on a failed write, since partial text would make the reading below fail for a
    // misleading reason.
    ASSERT_EQ(0, written.Code);
    // The unit keeps its ID 5 in the written text, which is how LoadedAnnotation finds it again.
    LoadedAnnotation again(ResWith("<Media>" + written.Text + "</Media>", "."));
    ASSERT_NE(nullptr, again.Annotation) << written.Text;
    EXPECT_EQ(kXPLAnnotStamp, again.Annotation->Type);
    EXPECT_EQ(42, again.Annotation->GetSignatureID());
    EXPECT_EQ("2020-01-02T03:04:05", Narrow(again.Annotation->LastModDate.GetBuffer()));
    EXPECT_EQ(18u, again.Annotation->Flags);
}

TEST(Annotation, AStampsSignatureFollowsTheRemapTableIntoAnotherDocument)
{
    LoadedAnnotation source(AnnotatedAudio(Stamp()));
    ASSERT_NE(nullptr, source.Unit);
    TestDocument target(0x103);
    // New IDs are handed out above this maximum, so the first one is 101.
    target.Context().SetMaxUnitID(100);
    target.Context().UnitIDs->Add(42);  // the signature becomes 101
    auto* editor = static_cast<CXPLAudioEditor*>(source.Unit->GetEditor());
    // Attaching changes the source unit and its annotation in place, so the new IDs are read from
    // the same objects below. The signature is renumbered first and takes 101, which leaves 102
    // for the unit.
    editor->AttachContext(target.Context());
    EXPECT_EQ(101, source.Annotation->GetSignatureID());
    // The unit itself took a new ID, after the signature's.
    EXPECT_EQ(102, source.Unit->ID);
}

}  // namespace
