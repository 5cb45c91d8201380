// The annotations of a page: the list built from "Annots", the class of
// every subtype, the common fields read and written back, the links between
// annotations, hit tests, commits into the document's change records, and
// the kinds of an interactive form's fields.
#include "AnnotationTestSupport.h"

#include "pdf/annotations/DLAnnotationKinds.h"
#include "pdf/annotations/DLAppearanceStream.h"
#include "pdf/annotations/DLFormFields.h"
#include "pdf/document/DLNames.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using annottest::AnnotatedFile;
using annottest::ListOf;
using pdfdoc::MemoryDoc;

// AnnotatedFile numbers its objects from 5, so 5 is the bare number 17, 6 a dictionary without
// Subtype, 7 the /Foo, 8 the note and 9 the popup, while no object 42 exists. Of the seven entries
// 5, 6 and 42 are dropped; 7, 8, the direct highlight and 9 stay, in that order.
TEST(AnnotationList, SkipsWhatIsNoAnnotationAndKeepsTheOrder)
{
    MemoryDoc document(AnnotatedFile(
        "[5 0 R 6 0 R 7 0 R 8 0 R << /Subtype /Highlight /Rect [1 2 3 4] >> 9 0 R 42 0 R]",
        {"17", "<< /Rect [0 0 1 1] >>", "<< /Subtype /Foo /Contents (kept) >>", "<< /Subtype /Text >>",
         "<< /Subtype /Popup >>"}));
    ASSERT_EQ(document.Opened(), 1);
    CDLAnnotList* list = ListOf(document);
    ASSERT_NE(list, nullptr);
    // The loop below calls through GetAt without a null check, so a wrong count has to end the
    // test here.
    ASSERT_EQ(list->GetCount(), 4);
    // A Subtype that is present but not known, like /Foo, is kept as an unknown annotation. Only a
    // missing Subtype drops the entry.
    const int32_t subtypes[] = {kDLAnnotUnknown, kDLAnnotText, kDLAnnotHighlight, kDLAnnotPopup};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(list->GetAt(i)->GetSubtype(), subtypes[i]) << i;
    EXPECT_STREQ(list->GetAt(0)->GetContents(), L"kept");
    // The valid indexes are 0 to 3; one past the end answers null.
    EXPECT_EQ(list->GetAt(4), nullptr);
    EXPECT_EQ(list->IndexOf(list->GetAt(2)), 2);
    EXPECT_EQ(list->IndexOf(nullptr), -1);
    // The array itself is left as it was.
    EXPECT_EQ(DLArrayOf(list->GetArray())->GetCount(), 7);
    // The cast gives the address of the IDPKAnnotList part of the object, which under multiple
    // inheritance can differ from the address of the list itself.
    EXPECT_EQ(list->QueryInterface(kDPKInterfaceAnnotList), static_cast<IDPKAnnotList*>(list));
    EXPECT_EQ(list->QueryInterface(kDPKInterfaceAnnotation), nullptr);
}

// Three tables run in parallel here: names, the objects made from them, and expected. An entry
// added to one must be added at the same position in the other.
TEST(AnnotationList, EverySubtypeHasItsClassAndInterfaces)
{
    // The order matters: the name at index i must have the subtype code i + 1, so Text is 1 and
    // Popup is 2. The lower-case "text" stands last because it has no code and would shift the
    // names after it.
    const char* names[] = {"Text",      "Popup",   "Link",           "FreeText", "Highlight", "Underline",
                           "Squiggly",  "StrikeOut", "Caret",        "Stamp",    "Ink",       "Line",
                           "FileAttachment", "Sound", "Movie",       "Screen",   "Watermark", "Polygon",
                           "PolyLine",  "Square",  "Circle",         "text"};
    std::string annots = "[";
    std::vector<std::string> objects;
    for (size_t i = 0; i < std::size(names); ++i) {
        // The first name becomes object 5, so the 22 names give the references "5 0 R" to "26 0
        // R".
        annots += std::to_string(i + 5) + " 0 R ";
        objects.push_back(std::string("<< /Subtype /") + names[i] + " >>");
    }
    MemoryDoc document(AnnotatedFile(annots + "]", objects));
    ASSERT_EQ(document.Opened(), 1);
    CDLAnnotList* list = ListOf(document);
    ASSERT_EQ(list->GetCount(), int32_t(std::size(names)));
    // The kind interface of each code, and whether it is a markup kind.
    const struct {
        // Here -1 marks a name that must come out as unknown. It equals no interface number, so
        // the loop over the ids then expects null for each.
        int32_t kind;
        bool markup;
    } expected[] = {
        {kDPKInterfaceTextAnnot, true},        {kDPKInterfacePopupAnnot, false},
        {kDPKInterfaceLinkAnnot, false},       {kDPKInterfaceFreeTextAnnot, true},
        {kDPKInterfaceTextMarkupAnnot, true},  {kDPKInterfaceTextMarkupAnnot, true},
        {kDPKInterfaceTextMarkupAnnot, true},  {kDPKInterfaceTextMarkupAnnot, true},
        {kDPKInterfaceCaretAnnot, true},       {kDPKInterfaceStampAnnot, true},
        {kDPKInterfaceInkAnnot, true},         {kDPKInterfaceLineAnnot, true},
        {kDPKInterfaceFileAttAnnot, true},     {kDPKInterfaceSoundAnnot, true},
        {kDPKInterfaceMovieAnnot, false},      {kDPKInterfaceScreenAnnot, false},
        {kDPKInterfaceWatermarkAnnot, false},  {kDPKInterfacePolyAnnot, true},
        {kDPKInterfacePolyAnnot, true},        {kDPKInterfaceRectAnnot, true},
        {kDPKInterfaceRectAnnot, true},        {-1, false},
    };
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        IDPKAnnotation* annotation = list->GetAt(i);
        // Names match exactly: "text" is no Text.
        EXPECT_EQ(annotation->GetSubtype(), expected[i].kind < 0 ? kDLAnnotUnknown : i + 1) << names[i];
        // The base interface must be the very pointer that GetAt returned, also for the unknown
        // kind.
        EXPECT_EQ(annotation->QueryInterface(kDPKInterfaceAnnotation), annotation) << names[i];
        EXPECT_EQ(annotation->QueryInterface(kDPKInterfaceMarkupAnnot) != nullptr, expected[i].markup) << names[i];
        // This walks the interface numbers between the markup one and the line one. An annotation
        // has to answer its own kind and refuse the others, so a highlight that also answered as a
        // rectangle would fail here.
        for (int32_t id = kDPKInterfaceMarkupAnnot + 1; id <= kDPKInterfaceLineAnnot; ++id)
            EXPECT_EQ(annotation->QueryInterface(id) != nullptr, id == expected[i].kind) << names[i] << " " << id;
        EXPECT_EQ(annotation->QueryInterface(kDPKInterfaceAnnotList), nullptr);
    }
}

TEST(AnnotationList, LinksMatchTheSameObjectNeverANumber)
{
    // 5 is a note with its popup 6 and a reply 7; 8 replies to an annotation
    // of another page. The direct note's Popup is a dictionary written in
    // place that is in no list: direct dictionaries all carry number 0, so
    // only the same object may match.
    MemoryDoc document(AnnotatedFile(
        "[<< /Subtype /Text /Popup << /Subtype /Popup >> >> 5 0 R 6 0 R 7 0 R 8 0 R << /Subtype /Square >> 10 0 R]",
        {"<< /Subtype /Text /Popup 6 0 R >>", "<< /Subtype /Popup /Parent 5 0 R >>",
         "<< /Subtype /Text /IRT 5 0 R >>", "<< /Subtype /Text /IRT 9 0 R >>", "<< /Subtype /Text >>",
         "<< /Subtype /Text /Popup 6 0 R >>"}));
    ASSERT_EQ(document.Opened(), 1);
    // The list indexes are not the object numbers: 0 is the direct note, 1 to 4 are objects 5 to
    // 8, 5 is the direct square and 6 is object 10. Object 9 exists in the file but not in Annots.
    CDLAnnotList* list = ListOf(document);
    ASSERT_EQ(list->GetCount(), 7);
    // The cast is not checked at run time, so this may be used only with indexes that hold a
    // markup kind. Index 2 is the popup and is cast to its own class instead.
    auto markup = [&](int32_t i) { return static_cast<CDLMarkupAnnotation*>(list->GetAnnotation(i)); };
    // Matching by number would look for 0 here and find a direct entry of the list, such as this
    // note itself or the square.
    EXPECT_EQ(markup(0)->GetPopup(), nullptr);
    EXPECT_EQ(markup(1)->GetPopup(), list->GetAnnotation(2));
    EXPECT_EQ(static_cast<CDLPopupAnnotation*>(list->GetAnnotation(2))->GetParent(), list->GetAnnotation(1));
    EXPECT_EQ(markup(3)->GetInReplyTo(), list->GetAnnotation(1));
    // IRT names object 9, which is a real note but not an entry of this list, so no link is made.
    EXPECT_EQ(markup(4)->GetInReplyTo(), nullptr);
    // The square has no Popup key at all, and being number 0 it must not pick up the direct popup
    // of the first note either.
    EXPECT_EQ(markup(5)->GetPopup(), nullptr);
    // Two notes sharing a popup both keep it; its parent is the one it names.
    EXPECT_EQ(markup(6)->GetPopup(), list->GetAnnotation(2));
    EXPECT_EQ(static_cast<CDLPopupAnnotation*>(list->GetAnnotation(2))->GetParent(), list->GetAnnotation(1));
}

TEST(AnnotationList, CommonFieldsAsRead)
{
    MemoryDoc document(AnnotatedFile(
        "[5 0 R 6 0 R 7 0 R 8 0 R]",
        {"<< /Subtype /Text /Rect [100 200 50 20] /Border [0 0 0] /F 4 /C [1 0.5 0] /Contents <FEFF4E2D> "
         "/NM (n1) /M (D:20240101120000Z) >>",
         // Border is not read beside a BS dictionary, also by a kind that
         // keeps its border in Border.
         "<< /Subtype /Highlight /BS << /W 4 >> /Border [0 0 2 [3 1]] >>",
         "<< /Subtype /Ink /BS << /W 3 /S /D /D [2] >> /Border [0 0 5] >>",
         "<< /Subtype /Link /Rect [0 0 10 10] /Border [1 1 2 [3 /x]] /C [1 0] >>"}));
    ASSERT_EQ(document.Opened(), 1);
    CDLAnnotList* list = ListOf(document);
    ASSERT_EQ(list->GetCount(), 4);
    IDPKAnnotation* note = list->GetAt(0);
    DPKBox rect;
    note->GetRect(&rect);
    // The four numbers are taken in file order as left, bottom, right and top. They are not
    // sorted, although left 100 is greater than right 50.
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.bottom, 200);
    EXPECT_EQ(rect.right, 50);
    EXPECT_EQ(rect.top, 20);
    // The third number of Border is the width. A written 0 has to stay apart from the width 1 that
    // stands for a missing border.
    EXPECT_EQ(note->GetBorderWidth(), 0);
    EXPECT_EQ(note->GetFlags(), 4);
    const double* components = nullptr;
    // The result is the number of components, and the pointer is set to their values.
    ASSERT_EQ(note->GetColor(&components), 3);
    EXPECT_EQ(components[1], 0.5);
    // The bytes FE FF mark UTF-16 with the high byte first, so 4E 2D is a single character.
    EXPECT_STREQ(note->GetContents(), L"\u4E2D");
    EXPECT_STREQ(note->GetName(), L"n1");
    EXPECT_STREQ(note->GetModificationDate(), L"D:20240101120000Z");

    // The highlight has width 4 in BS and width 2 in Border, yet answers 1. It does not take its
    // width from BS, and the presence of BS keeps Border from being read, so the default remains.
    EXPECT_EQ(list->GetAt(1)->GetBorderWidth(), 1);
    // The pointer argument may be null when only the count is wanted.
    EXPECT_EQ(list->GetAt(1)->GetBorderDash(nullptr), 0);
    // The ink annotation does take its border from BS: width 3 and dash 2, not the 5 of Border.
    EXPECT_EQ(list->GetAt(2)->GetBorderWidth(), 3);
    const double* dashes = nullptr;
    ASSERT_EQ(list->GetAt(2)->GetBorderDash(&dashes), 1);
    EXPECT_EQ(dashes[0], 2);
    // A dash array with a name is no dash; a colour of two components none.
    EXPECT_EQ(list->GetAt(3)->GetBorderWidth(), 2);
    // The bad dash array does not spoil the width before it, which is still 2. The variable still
    // points at the dash of the ink annotation, so the null check after this call shows that the
    // call resets it.
    EXPECT_EQ(list->GetAt(3)->GetBorderDash(&dashes), 0);
    EXPECT_EQ(dashes, nullptr);
    EXPECT_EQ(list->GetAt(3)->GetColor(&components), 0);
}

TEST(AnnotationList, SaveWritesTheCommonFieldsBack)
{
    MemoryDoc document(AnnotatedFile(
        "[5 0 R 6 0 R 7 0 R 8 0 R 9 0 R]",
        {"<< /Subtype /Text /Rect [100 200 50 20] /Border [0 0 0] /C [1 0] /F 4 >>",
         "<< /Subtype /PolyLine /Rect [0 0 10 10] /BS << /W 1.00005 /S /S >> /Contents () >>",
         "<< /Subtype /Ink /BS << /W 3 >> >>", "<< /Subtype /Foo /Rect [1 1 2 2] /Border [0 0 2] >>",
         "<< /Subtype /Underline /Border [0 0 1.00005] /M (old) >>"}));
    ASSERT_EQ(document.Opened(), 1);
    CDLAnnotList* list = ListOf(document);
    ASSERT_EQ(list->GetCount(), 5);
    // Save writes the fields into the dictionary, and TextOf turns that dictionary into file text.
    // The expected strings therefore also fix the writer's format: keys in alphabetical order and
    // reals with six decimals.
    auto saved = [&](int32_t i) {
        list->GetAnnotation(i)->Save();
        return pdftest::TextOf(list->GetAnnotation(i)->GetDictionary());
    };
    // The rectangle is written back in its own order; width 0 is no
    // default width; a colour of two components is removed.
    EXPECT_EQ(saved(0), "5 0 obj\r<</Border [ 0.000000 0.000000 0.000000 ] /F 4 /Rect [ 100.000000 200.000000 "
                        "50.000000 20.000000 ] /Subtype /Text \r>>\rendobj\r");
    // A width within 0.0001 of 1 and no dash removes BS; an empty contents
    // is written as an empty text string.
    list->GetAnnotation(1)->SetContents(std::wstring(L"A") + wchar_t(0x1F600));
    // The length 29 is given because the text holds zero bytes, at which a plain C string would
    // end: 21 characters up to the bracket and 8 bytes of contents. Those are FE FF, 00 41 for A,
    // and the surrogate pair D8 3D DE 00 for 1F600, where 3D is the equals sign. The literal is
    // split after \x00 because the A would otherwise be read as another hex digit.
    EXPECT_EQ(saved(1), std::string("6 0 obj\r<</Contents (\xFE\xFF\x00" "A\xD8=\xDE\x00", 29) +
                            ")/Rect [ 0.000000 0.000000 10.000000 10.000000 ] /Subtype /PolyLine \r>>\rendobj\r");
    list->GetAnnotation(1)->SetContents(std::wstring());
    EXPECT_NE(saved(1).find("/Contents (\xFE\xFF)"), std::string::npos);
    // Width 3 is not the default, so BS stays, and without a dash it holds only W.
    EXPECT_NE(saved(2).find("/BS <</W 3.000000 \r>>\r"), std::string::npos);
    // The unknown kind keeps its own Subtype and its border.
    EXPECT_EQ(saved(3), "8 0 obj\r<</Border [ 0.000000 0.000000 2.000000 ] /Rect [ 1.000000 1.000000 2.000000 "
                        "2.000000 ] /Subtype /Foo \r>>\rendobj\r");
    // This kind writes its border to Border, which is kept at 1.00005, although the same width
    // made the polyline lose its BS. The empty dash set here is written as an empty fourth
    // element, unlike the three numbers of the first note, which has no dash. In the date a
    // character outside ASCII becomes a question mark.
    CDLAnnotation* underline = list->GetAnnotation(4);
    underline->SetModificationDate(std::wstring(L"D:2024\u00E9"));
    underline->SetBorderDash(std::vector<double>{});
    EXPECT_NE(saved(4).find("/Border [ 0.000000 0.000000 1.000050 [ ] ] /M (D:2024?)"), std::string::npos);
}

TEST(AnnotationList, HitTestPointTakesTheSubtypeAndATolerance)
{
    // The second link has left 100 and right 50. Even widened by 3 it would need x to be at least
    // 97 and at most 53, so none of the points tried at the end can be inside, though their y of
    // 100 lies between 20 and 200.
    MemoryDoc document(AnnotatedFile("[5 0 R 6 0 R]", {"<< /Subtype /Link /Rect [10 20 30 40] >>",
                                                       "<< /Subtype /Link /Rect [100 200 50 20] >>"}));
    ASSERT_EQ(document.Opened(), 1);
    CDLAnnotList* list = ListOf(document);
    const CDLAnnotation* link = list->GetAnnotation(0);
    const struct {
        double x, y;
        int32_t subtype;
        // The tolerance widens the rectangle on each side. With 3, the link [10 20 30 40] reaches
        // from 7 to 33 across and from 17 to 43 upwards, so (33, 17) is just inside and 33.5 is
        // outside. The edges themselves count as inside.
        double tolerance;
        bool hit;
    } cases[] = {
        {10, 20, kDLAnnotLink, 0, true},   {30, 40, kDLAnnotLink, 0, true},  {30.5, 40, kDLAnnotLink, 0, false},
        {33, 17, kDLAnnotLink, 3, true},   {33.5, 30, kDLAnnotLink, 3, false}, {20, 30, kDLAnnotText, 0, false},
    };
    for (const auto& c : cases) {
        DPKBox box;
        // On a hit the box receives the annotation's own rectangle, not the widened one: its right
        // side stays 30 in the case with tolerance 3 too.
        EXPECT_EQ(link->HitTestPoint(c.x, c.y, &box, c.subtype, c.tolerance), c.hit) << c.x << " " << c.y;
        if (c.hit) {
            EXPECT_EQ(box.right, 30);
        }
    }
    // A rectangle that is not normalised contains no point.
    for (double x : {50.0, 75.0, 100.0})
        EXPECT_FALSE(list->GetAnnotation(1)->HitTestPoint(x, 100, nullptr, kDLAnnotLink, 3));
}

TEST(AnnotationList, CommitRecordsChangesAndRewritesWhatHoldsDirectAnnotations)
{
    MemoryDoc document(AnnotatedFile("[5 0 R << /Subtype /Square /Rect [0 0 1 1] >>]",
                                     {"<< /Subtype /Text /Rect [0 0 1 1] >>"}));
    ASSERT_EQ(document.Opened(), 1);
    CDLPage* page = document.Page(0);
    CDLAnnotList* list = ListOf(document);
    ASSERT_EQ(list->GetCount(), 2);
    // Hiding changes nothing of the file.
    list->GetAt(0)->SetVisible(0);
    page->CommitChanges();
    EXPECT_TRUE(document.Doc().GetChangedObjects().empty());

    // A commit records an annotation that has been marked, and this one is an object of its own.
    // So only object 5 is recorded and the page that refers to it stays unchanged.
    list->GetAnnotation(0)->MarkModified();
    page->CommitChanges();
    ASSERT_EQ(document.Doc().GetChangedObjects().size(), 1u);
    EXPECT_EQ(document.Doc().GetChangedObjects()[0].object.GetObject()->GetObjectNumber(), 5);
    EXPECT_EQ(document.Doc().GetChangedObjects()[0].state, kDLModified);
    EXPECT_EQ(page->GetState(), kDLUnchanged);

    // A changed annotation written in place inside the page's Annots makes
    // the page itself written again, with the changed dictionary in it.
    document.Doc().ClearChangedObjects();
    list->GetAnnotation(1)->SetColor({0, 0, 1});
    list->GetAnnotation(1)->MarkModified();
    page->CommitChanges();
    EXPECT_EQ(page->GetState(), kDLModified);
    const std::vector<CDLObjectSlot>& records = document.Doc().GetChangedObjects();
    ASSERT_EQ(records.size(), 2u);
    // Object 3 is the page. The square has no object number under which it could be written alone,
    // so its new colour must appear in the text of the page.
    EXPECT_EQ(records[1].object.GetObject()->GetObjectNumber(), 3);
    EXPECT_NE(pdftest::TextOf(records[1].object).find("/C [ 0.000000 0.000000 1.000000 ]"), std::string::npos);
}

TEST(AnnotationList, FormFieldKinds)
{
    CPDFParser parser;
    // The result and the kind say different things. A field whose FT is missing or is a string
    // gives result 1 and no kind, while a name that is not one of the four gives result 0.
    const struct {
        const char* field;
        int32_t result;
        int32_t kind;
    } fields[] = {
        {"<< /FT /Btn >>", 1, kDLFieldButton}, {"<< /FT /Tx >>", 1, kDLFieldText},
        {"<< /FT /Ch >>", 1, kDLFieldChoice},  {"<< /FT /Sig >>", 1, kDLFieldSignature},
        {"<< /FT (Tx) >>", 1, -1},             {"<< >>", 1, -1},
        {"<< /FT /Foo >>", 0, -1},
    };
    for (const auto& f : fields) {
        // The kind starts at -1, the value also expected when none is found, so an old value
        // cannot pass for a result.
        int32_t kind = -1;
        EXPECT_EQ(DLGetFormFieldType(&kind, annottest::Value(parser, f.field)), f.result) << f.field;
        EXPECT_EQ(kind, f.kind) << f.field;
    }
    int32_t kind = -1;
    EXPECT_EQ(DLGetFormFieldType(&kind, CDPKObjectHandle()), 0);

    // The same vector goes through all three calls, so the final comparison also shows that the
    // first two left no entry in it.
    std::vector<int32_t> kinds;
    EXPECT_EQ(DLCollectFormFields(kinds, CDPKObjectHandle::Null()), 0);
    EXPECT_EQ(DLCollectFormFields(kinds, annottest::Value(parser, "<< >>")), 1);
    // The number 12 is no dictionary and is passed over without an entry. /Foo does get an entry,
    // as unknown, and does not make the whole call fail, although DLGetFormFieldType answers 0 for
    // it.
    EXPECT_EQ(DLCollectFormFields(
                  kinds, annottest::Value(parser, "<< /Fields [<< /FT /Tx >> 12 << /FT /Foo >> << /FT /Btn >>] >>")),
              1);
    EXPECT_EQ(kinds, (std::vector<int32_t>{kDLFieldText, kDLFieldUnknown, kDLFieldButton}));
}

}  // namespace
