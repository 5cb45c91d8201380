// Editing the annotations of a page: the common editor and its edge cases,
// the list editor (temporary numbers, kinds it refuses, removal by the same
// object with the links of the others cleared), the markup, popup and note
// keys read and written, and the reading SDK's four call sequences
// committed, saved into the book and read back by the kit and by qpdf.
#include "AnnotationTestSupport.h"
#include "PdfAnnotate.h"
#include "TestTempDirectory.h"

#include "pdf/annotations/DLAnnotationEditor.h"
#include "pdf/annotations/DLAnnotationKinds.h"
#include "pdf/annotations/DLAppearanceStream.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using annottest::AnnotatedFile;
using annottest::EditableBook;
using annottest::ListOf;
using pdfdoc::MemoryDoc;

IDPKAnnotationEditor* EditorOf(IDPKAnnotation* annotation)
{
    return annottest::Query<IDPKAnnotationEditor>(annotation, kDPKInterfaceAnnotationEditor);
}

bool EditHas(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A one-page file as AnnotatedFile writes it, with a form stream (an
// appearance of the file) as the object after the others.
std::string FileWithForm(const std::string& annots, const std::vector<std::string>& objects)
{
    pdfgen::Builder file;
    file.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    file.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    file.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots " + annots + " >>");
    file.Stream(4, "<< >>", "");
    for (size_t i = 0; i < objects.size(); ++i)
        file.Object(static_cast<int32_t>(i + 5), objects[i]);
    file.Stream(static_cast<int32_t>(objects.size() + 5), "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] >>",
                "0 0 10 10 re f");
    file.Trailer("/Root 1 0 R");
    file.XRefTable();
    file.StartXRef();
    return file.Bytes();
}

TEST(AnnotationEditors, CommonSettersAndTheirEdgeCases)
{
    MemoryDoc document(AnnotatedFile("[5 0 R 6 0 R 7 0 R 8 0 R]",
                                     {"<< /Subtype /Text /Rect [0 0 10 10] /C [1 0 0] >>",
                                      "<< /Subtype /Highlight /Rect [0 0 10 10] >>", "<< /Subtype /Foo >>",
                                      "<< /Subtype /FileAttachment >>"}));
    ASSERT_EQ(document.Opened(), 1);
    CDLAnnotList* list = ListOf(document);
    ASSERT_EQ(list->GetCount(), 4);
    CDLAnnotation* note = list->GetAnnotation(0);
    IDPKAnnotationEditor* editor = EditorOf(note);
    ASSERT_NE(editor, nullptr);
    // An editor answers as its annotation, and the annotation keeps it.
    EXPECT_EQ(editor->QueryInterface(kDPKInterfaceAnnotation), static_cast<IDPKAnnotation*>(note));
    EXPECT_EQ(EditorOf(note), editor);
    EXPECT_NE(editor->QueryInterface(kDPKInterfaceTextAnnotEditor), nullptr);

    // The editor numbers each kind answers.
    const struct {
        int32_t index;
        std::set<int32_t> answers;
    } kinds[] = {
        {0, {kDPKInterfaceAnnotationEditor, kDPKInterfaceMarkupAnnotEditor, kDPKInterfaceTextAnnotEditor}},
        {1, {kDPKInterfaceAnnotationEditor, kDPKInterfaceMarkupAnnotEditor, kDPKInterfaceTextMarkupAnnotEditor}},
        {2, {kDPKInterfaceAnnotationEditor}},
        {3, {}},
    };
    for (const auto& kind : kinds) {
        for (int32_t id = kDPKInterfaceAnnotationEditor; id <= kDPKInterfaceInkAnnotEditor; ++id) {
            if (id != kDPKInterfaceAnnotListEditor) {
                EXPECT_EQ(list->GetAt(kind.index)->QueryInterface(id) != nullptr, kind.answers.count(id) == 1)
                    << kind.index << " " << id;
            }
        }
    }

    const double five[5] = {0.1, 0.2, 0.3, 0.4, 0.5};
    const struct {
        const char* what;
        void (*change)(IDPKAnnotationEditor*, const double*);
        int32_t colors;
        double width;
        bool marked;
    } cases[] = {
        {"five components keep the colour, marked", [](IDPKAnnotationEditor* e, const double* c) { e->SetColor(5, c); },
         3, 1, true},
        {"two components are stored", [](IDPKAnnotationEditor* e, const double* c) { e->SetColor(2, c); }, 2, 1, true},
        {"no components remove it", [](IDPKAnnotationEditor* e, const double*) { e->SetColor(0, nullptr); }, 0, 1,
         true},
        {"a negative width is 0", [](IDPKAnnotationEditor* e, const double*) { e->SetBorderWidth(-3); }, 0, 0, true},
        {"an appearance is made unmarked",
         [](IDPKAnnotationEditor* e, const double*) {
             IDPKAppearanceStream* first = e->CreateAppearanceStream();
             EXPECT_EQ(e->CreateAppearanceStream(), first);
             EXPECT_EQ(e->GetAppearanceStream(), first);
         },
         0, 0, false},
    };
    for (const auto& c : cases) {
        note->SetState(kDLUnchanged);
        c.change(editor, five);
        EXPECT_EQ(note->GetColor(nullptr), c.colors) << c.what;
        EXPECT_EQ(note->GetBorderWidth(), c.width) << c.what;
        EXPECT_EQ(note->GetState() == kDLModified, c.marked) << c.what;
    }
    // Two components are never written: C keeps what the file had until a
    // colour that can be written replaces it.
    note->SetColor({0.5, 0.5});
    EXPECT_TRUE(EditHas(annottest::SavedText(note), "/C [ 1 0 0 ]") || EditHas(annottest::SavedText(note), "/C [1 0 0]"));
    // A made appearance is dropped without a record.
    editor->DeleteAppearanceStream();
    EXPECT_EQ(note->GetAppearance(), nullptr);
    EXPECT_TRUE(document.Doc().GetChangedObjects().empty());
    // Dash: the argument order is (array, count); nothing removes it.
    const double dash[2] = {3, 1};
    editor->SetBorderDash(dash, 2);
    EXPECT_EQ(note->GetBorderDash(nullptr), 2);
    editor->SetBorderDash(nullptr, 2);
    EXPECT_EQ(note->GetBorderDash(nullptr), 0);
}

TEST(AnnotationEditors, AddGivesTemporaryNumbersAndRefusesKindsWithoutEditors)
{
    MemoryDoc document(AnnotatedFile("[5 0 R]", {"<< /Subtype /Text /Rect [0 0 10 10] >>"}));
    ASSERT_EQ(document.Opened(), 1);
    CDLAnnotList* list = ListOf(document);
    auto* listEditor = annottest::Query<IDPKAnnotListEditor>(list, kDPKInterfaceAnnotListEditor);
    ASSERT_NE(listEditor, nullptr);
    EXPECT_EQ(listEditor->QueryInterface(kDPKInterfaceAnnotList), static_cast<IDPKAnnotList*>(list));
    COLArray* annots = DLArrayOf(list->GetArray());
    for (int32_t refused : {0, 13, 14, 15, 16, 22, -1}) {
        EXPECT_EQ(listEditor->AddAnnotation(refused), nullptr) << refused;
        EXPECT_EQ(annots->GetCount(), 1) << refused;
        EXPECT_EQ(list->GetState(), kDLUnchanged) << refused;
    }
    IDPKAnnotation* first = listEditor->AddAnnotation(kDLAnnotText);
    IDPKAnnotation* second = listEditor->AddAnnotation(kDLAnnotCircle);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(list->GetCount(), 3);
    EXPECT_EQ(annots->GetCount(), 3);
    EXPECT_EQ(list->GetState(), kDLModified);
    const COLObject* one = DLAnnotationOf(first)->GetDictionary().GetObject();
    const COLObject* two = DLAnnotationOf(second)->GetDictionary().GetObject();
    EXPECT_TRUE(one->IsIndirect());
    EXPECT_EQ(one->GetGeneration(), -1);
    EXPECT_NE(one->GetObjectNumber(), two->GetObjectNumber());
    EXPECT_EQ(DLAnnotationOf(first)->GetState(), kDLNew);
    // Only Type is in the new dictionary until the commit.
    EXPECT_EQ(DLDictOf(DLAnnotationOf(first)->GetDictionary())->GetCount(), 1);
    EXPECT_TRUE(DLHasType(DLDictOf(DLAnnotationOf(first)->GetDictionary()), "Annot"));

    EXPECT_EQ(listEditor->RemoveAt(3), -1);
    EXPECT_EQ(listEditor->RemoveAt(-1), -1);
    // A new annotation removed again leaves no record.
    EXPECT_EQ(listEditor->RemoveAt(2), 2);
    EXPECT_EQ(annots->GetCount(), 2);
    EXPECT_TRUE(document.Doc().GetChangedObjects().empty());

    // The commit gives the new dictionary the document's next number.
    const int32_t next = document.Doc().GetNextObjectNumber();
    document.Page(0)->CommitChanges();
    EXPECT_EQ(one->GetObjectNumber(), next);
    EXPECT_EQ(one->GetGeneration(), 0);
    EXPECT_TRUE(EditHas(pdftest::TextOf(DLAnnotationOf(first)->GetDictionary()), "/Subtype /Text"));
}

TEST(AnnotationEditors, RemovalFindsTheSameObjectAndClearsTheLinksToIt)
{
    // Two direct squares, then a note (5) with its popup (6) and an
    // appearance of the file (8), and a reply to the note (7).
    MemoryDoc document(FileWithForm(
        "[<< /Subtype /Square /NM (a) >> << /Subtype /Square /NM (b) >> 5 0 R 6 0 R 7 0 R]",
        {"<< /Subtype /Text /Rect [0 0 10 10] /Popup 6 0 R /AP << /N 8 0 R >> >>",
         "<< /Subtype /Popup /Rect [0 0 10 10] /Parent 5 0 R >>",
         "<< /Subtype /Text /Rect [0 0 10 10] /IRT 5 0 R /RT /Group >>"}));
    ASSERT_EQ(document.Opened(), 1);
    CDLAnnotList* list = ListOf(document);
    ASSERT_EQ(list->GetCount(), 5);
    auto* listEditor = annottest::Query<IDPKAnnotListEditor>(list, kDPKInterfaceAnnotListEditor);
    COLArray* annots = DLArrayOf(list->GetArray());

    // The second of two direct dictionaries is the one removed, also from
    // the array.
    EXPECT_EQ(listEditor->RemoveAt(1), 4);
    ASSERT_EQ(annots->GetCount(), 4);
    EXPECT_EQ(list->GetAt(0)->GetName(), std::wstring(L"a"));
    EXPECT_TRUE(EditHas(pdftest::TextOf(annots->GetAt(0)), "/NM (a)"));
    // Direct dictionaries have no number: nothing is recorded for them,
    // the array (inside the page) changes instead.
    EXPECT_TRUE(document.Doc().GetChangedObjects().empty());
    EXPECT_EQ(list->GetState(), kDLModified);

    CDLAnnotation* note = list->GetAnnotation(1);
    auto* popup = static_cast<CDLPopupAnnotation*>(list->GetAnnotation(2));
    auto* reply = static_cast<CDLMarkupAnnotation*>(list->GetAnnotation(3));
    ASSERT_NE(note->GetAppearance(), nullptr);
    ASSERT_EQ(popup->ParentLink(), note);
    ASSERT_EQ(reply->InReplyToLink(), note);
    const CDPKObjectHandle noteDict = note->GetDictionary();
    EXPECT_EQ(listEditor->RemoveAt(1), 3);
    // The note and its appearance of the file are recorded as deleted, AP
    // leaves the deleted dictionary.
    const std::vector<CDLObjectSlot>& records = document.Doc().GetChangedObjects();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].object.GetObject()->GetObjectNumber(), 5);
    EXPECT_EQ(records[0].state, kDLRemoved);
    EXPECT_EQ(records[1].object.GetObject()->GetObjectNumber(), 8);
    EXPECT_EQ(records[1].state, kDLRemoved);
    EXPECT_FALSE(EditHas(pdftest::TextOf(noteDict), "/AP"));
    // Nothing points at the removed note any more; the reply is saved
    // without IRT and RT at its next save.
    EXPECT_EQ(popup->ParentLink(), nullptr);
    EXPECT_EQ(reply->InReplyToLink(), nullptr);
    EXPECT_EQ(reply->CDLAnnotation::GetState(), kDLModified);
    const std::string saved = annottest::SavedText(reply);
    EXPECT_FALSE(EditHas(saved, "/IRT"));
    EXPECT_FALSE(EditHas(saved, "/RT"));
    EXPECT_FALSE(EditHas(annottest::SavedText(popup), "/Parent"));
}

TEST(AnnotationEditors, RemoveAllClearsTheArrayAndRecordsNoAppearance)
{
    MemoryDoc document(FileWithForm("[5 0 R 6 0 R 9 0 R]",
                                    {"<< /Subtype /Text /Rect [0 0 10 10] /AP << /N 7 0 R >> >>",
                                     "<< /Subtype /Popup /Parent 5 0 R >>"}));
    ASSERT_EQ(document.Opened(), 1);
    CDLAnnotList* list = ListOf(document);
    ASSERT_NE(list->GetAnnotation(0)->GetAppearance(), nullptr);
    annottest::Query<IDPKAnnotListEditor>(list, kDPKInterfaceAnnotListEditor)->RemoveAll();
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(DLArrayOf(list->GetArray())->GetCount(), 0);
    const std::vector<CDLObjectSlot>& records = document.Doc().GetChangedObjects();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].object.GetObject()->GetObjectNumber(), 6);
    EXPECT_EQ(records[1].object.GetObject()->GetObjectNumber(), 5);
}

TEST(AnnotationEditors, MarkupPopupAndNoteKeys)
{
    MemoryDoc document(AnnotatedFile(
        "[5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R 12 0 R]",
        {"<< /Subtype /Text /State (Accepted) /Name /NewParagraph /Open true /T (Ann) /CreationDate (D:2026) "
         "/IT /Hello /CA 0.50004 >>",
         "<< /Subtype /Text /State (Unknown) /Name /Custom /CA 1.00005 /RT /Group >>",
         "<< /Subtype /Text /State (Marked) /StateModel (Review) >>",
         "<< /Subtype /Popup /Parent 99 0 R /Open true >>", "<< /Subtype /Highlight /RT /R /IRT 5 0 R >>",
         "<< /Subtype /Text /State (None) >>", "<< /Subtype /Text /State (Unmarked) >>",
         "<< /Subtype /Text /Name /Zzz >>"}));
    ASSERT_EQ(document.Opened(), 1);
    CDLAnnotList* list = ListOf(document);
    ASSERT_EQ(list->GetCount(), 8);
    auto note = [&](int32_t i) { return static_cast<CDLTextAnnotation*>(list->GetAnnotation(i)); };
    auto* markup = annottest::Query<IDPKMarkupAnnot>(list->GetAt(0), kDPKInterfaceMarkupAnnot);

    // As read.
    const struct {
        int32_t index, icon, state, model;
    } read[] = {{0, kDLIconNewParagraph, kDLStateAccepted, kDLStateModelReview},
                {1, kDLIconNote, kDLStateNone, 0},
                {2, kDLIconNote, kDLStateMarked, kDLStateModelMarked},
                {5, kDLIconNote, kDLStateReviewNone, kDLStateModelReview},
                {6, kDLIconNote, kDLStateUnmarked, kDLStateModelMarked}};
    for (const auto& r : read) {
        EXPECT_EQ(note(r.index)->GetIcon(), r.icon) << r.index;
        EXPECT_EQ(note(r.index)->GetState(), r.state) << r.index;
        EXPECT_EQ(note(r.index)->GetStateModel(), r.model) << r.index;
    }
    EXPECT_EQ(note(0)->GetOpen(), 1);
    EXPECT_STREQ(markup->GetTitle(), L"Ann");
    EXPECT_STREQ(markup->GetCreationDate(), L"D:2026");
    EXPECT_STREQ(markup->GetIntent(), L"Hello");
    EXPECT_DOUBLE_EQ(markup->GetOpacity(), 0.50004);
    EXPECT_EQ(note(1)->GetReplyType(), 1);
    auto* popup = static_cast<CDLPopupAnnotation*>(list->GetAnnotation(3));
    EXPECT_EQ(popup->GetParent(), nullptr);
    EXPECT_EQ(popup->GetOpen(), 1);
    EXPECT_EQ(static_cast<CDLMarkupAnnotation*>(list->GetAnnotation(4))->GetInReplyTo(), list->GetAt(0));

    // As written back.
    const struct {
        int32_t index;
        std::vector<std::string> present, absent;
    } written[] = {
        {0,
         {"/State (Accepted)", "/StateModel (Review)", "/Name /NewParagraph", "/Open true", "/CA 0.50004",
          "/IT /Hello", "/CreationDate (D:2026)"},
         {}},
        // An unknown icon name of the file stays; an opacity within 0.0001
        // of 1 and an RT without IRT go.
        {1, {"/Name /Custom"}, {"/CA", "/RT", "/State"}},
        {2, {"/State (Marked)", "/StateModel (Marked)"}, {}},
        // A popup whose parent is not on the page keeps no Parent.
        {3, {"/Open true"}, {"/Parent"}},
        {4, {"/IRT 5 0 R", "/RT /R"}, {}},
        // "None" and "Unmarked" are written, and read back as themselves.
        {5, {"/State (None)", "/StateModel (Review)"}, {}},
        {6, {"/State (Unmarked)", "/StateModel (Marked)"}, {}},
    };
    for (const auto& w : written) {
        const std::string text = annottest::SavedText(list->GetAnnotation(w.index));
        for (const std::string& part : w.present)
            EXPECT_TRUE(EditHas(text, part)) << w.index << ": " << part << " in " << text;
        for (const std::string& part : w.absent)
            EXPECT_FALSE(EditHas(text, part)) << w.index << ": " << part << " in " << text;
    }

    // Editors: an opacity outside 0..1 changes nothing and marks nothing;
    // a state with a zero argument clears state and model; an icon chosen
    // by an editor replaces an unknown name.
    auto* markupEditor = annottest::Query<IDPKMarkupAnnotEditor>(list->GetAt(0), kDPKInterfaceMarkupAnnotEditor);
    markupEditor->SetOpacity(1.5);
    markupEditor->SetOpacity(-0.1);
    EXPECT_DOUBLE_EQ(markup->GetOpacity(), 0.50004);
    EXPECT_EQ(list->GetAnnotation(0)->GetState(), kDLUnchanged);
    auto* noteEditor = annottest::Query<IDPKTextAnnotEditor>(list->GetAt(2), kDPKInterfaceTextAnnotEditor);
    noteEditor->SetState(7, 0);
    EXPECT_EQ(note(2)->GetState(), kDLStateNone);
    EXPECT_EQ(note(2)->GetStateModel(), 0);
    EXPECT_EQ(list->GetAnnotation(2)->GetState(), kDLModified);
    noteEditor->SetState(6, 1);
    EXPECT_EQ(note(2)->GetStateModel(), kDLStateModelMarked);
    noteEditor->SetState(3, 1);
    EXPECT_EQ(note(2)->GetStateModel(), kDLStateModelReview);
    annottest::Query<IDPKTextAnnotEditor>(list->GetAt(7), kDPKInterfaceTextAnnotEditor)->SetIcon(kDLIconNote);
    EXPECT_FALSE(EditHas(annottest::SavedText(list->GetAnnotation(7)), "/Name"));
    annottest::Query<IDPKTextAnnotEditor>(list->GetAt(7), kDPKInterfaceTextAnnotEditor)->SetIcon(kDLIconInsert);
    EXPECT_TRUE(EditHas(annottest::SavedText(list->GetAnnotation(7)), "/Name /Insert"));
    // A popup set through the editor is written as a reference.
    markupEditor->SetPopup(list->GetAt(3));
    EXPECT_EQ(markup->GetPopup(), list->GetAt(3));
    EXPECT_TRUE(EditHas(annottest::SavedText(list->GetAnnotation(0)), "/Popup 8 0 R"));
    markupEditor->SetReply(1, list->GetAt(2));
    const std::string replied = annottest::SavedText(list->GetAnnotation(0));
    EXPECT_TRUE(EditHas(replied, "/IRT 7 0 R"));
    EXPECT_TRUE(EditHas(replied, "/RT /Group"));
}

// ---- The reading SDK's sequences, saved into the book ----

const lectrapdf::MarkStamp kEditStamp{L"Reader \u4E2D", L"D:20260101120000+08'00'"};

TEST(AnnotationEditors, TheKitSequencesSaveIncrementallyAndReadBack)
{
    // An old note (5) with its popup (6) and a reply (7) to it.
    const std::string original = AnnotatedFile(
        "[5 0 R 6 0 R 7 0 R]",
        {"<< /Type /Annot /Subtype /Text /Rect [10 10 39 35] /Popup 6 0 R /Contents (old) /T (Someone) >>",
         "<< /Type /Annot /Subtype /Popup /Rect [10 10 39 35] /Parent 5 0 R /F 28 >>",
         "<< /Type /Annot /Subtype /Text /Rect [50 10 79 35] /IRT 5 0 R /RT /R /Contents (reply) >>"});
    EditableBook book(original);
    ASSERT_EQ(book.opened, 1);
    IDPKAnnotList* list = book.Page(0)->GetAnnotList();
    ASSERT_NE(list, nullptr);

    // 1. A highlight, a dashed underline and a strike-out.
    const std::vector<double> quad = {100, 150.5, 150.25, 150.5, 100, 140, 150.25, 140};
    const double yellow[3] = {1, 0.8, 0}, blue[3] = {0, 0, 1}, red[3] = {1, 0, 0};
    ASSERT_NE(lectrapdf::AddTextMarkup(list, kDLAnnotHighlight, quad, yellow, {}, kEditStamp), nullptr);
    ASSERT_NE(lectrapdf::AddTextMarkup(list, kDLAnnotUnderline, quad, blue, {3, 2}, kEditStamp), nullptr);
    ASSERT_NE(lectrapdf::AddTextMarkup(list, kDLAnnotStrikeOut, quad, red, {}, kEditStamp), nullptr);
    // 2. A note with its popup; 3. its text changed.
    IDPKAnnotation* note = lectrapdf::AddNote(list, 120, 60, L"first", kEditStamp);
    ASSERT_NE(note, nullptr);
    lectrapdf::ChangeNote(note, L"second \U0001F600", L"D:20260102080000+08'00'");
    // 4. The old note and its popup deleted.
    EXPECT_EQ(lectrapdf::DeleteAnnotation(list, 0), 6);
    ASSERT_EQ(book.doc.Save(1), 1);

    const std::string saved = book.file.Bytes();
    ASSERT_GT(saved.size(), original.size());
    EXPECT_EQ(saved.compare(0, original.size(), original), 0) << "the book's bytes are a prefix of the saved file";

    MemoryDoc again(saved);
    ASSERT_EQ(again.Opened(), 1);
    EXPECT_FALSE(again.Doc().GetParser()->WasRepaired());
    CDLAnnotList* read = ListOf(again);
    ASSERT_EQ(read->GetCount(), 6);
    const int32_t subtypes[] = {kDLAnnotText, kDLAnnotHighlight, kDLAnnotUnderline, kDLAnnotStrikeOut, kDLAnnotText,
                                kDLAnnotPopup};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(read->GetAt(i)->GetSubtype(), subtypes[i]) << i;
    // The reply lost its link to the deleted note.
    auto* reply = annottest::Query<IDPKMarkupAnnot>(read->GetAt(0), kDPKInterfaceMarkupAnnot);
    EXPECT_EQ(reply->GetInReplyTo(), nullptr);
    EXPECT_FALSE(DLDictOf(DLAnnotationOf(read->GetAt(0))->GetDictionary())->Get("IRT").HasValue());
    EXPECT_FALSE(DLDictOf(DLAnnotationOf(read->GetAt(0))->GetDictionary())->Get("RT").HasValue());
    EXPECT_STREQ(read->GetAt(0)->GetContents(), L"reply");
    // The marks: quads, colours, widths, dashes, flags, titles, dates.
    const struct {
        int32_t index;
        const double* color;
        double width;
        int32_t dashes;
        // How far the rectangle reaches past the quads (a line's width).
        double margin;
    } marks[] = {{1, yellow, 5, 0, 0}, {2, blue, 1, 2, 1}, {3, red, 1, 0, 1}};
    for (const auto& m : marks) {
        IDPKAnnotation* mark = read->GetAt(m.index);
        const double* quads = nullptr;
        ASSERT_EQ(annottest::Query<IDPKTextMarkupAnnot>(mark, kDPKInterfaceTextMarkupAnnot)->GetQuadPoints(&quads), 1u);
        for (int32_t k = 0; k < 8; ++k)
            EXPECT_DOUBLE_EQ(quads[k], quad[size_t(k)]) << m.index;
        const double* color = nullptr;
        ASSERT_EQ(mark->GetColor(&color), 3);
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_DOUBLE_EQ(color[k], m.color[k]);
        EXPECT_EQ(mark->GetBorderWidth(), m.width);
        EXPECT_EQ(mark->GetBorderDash(nullptr), m.dashes);
        EXPECT_EQ(mark->GetFlags(), 4);
        DPKBox rect;
        mark->GetRect(&rect);
        EXPECT_EQ(rect.left, 100 - m.margin);
        EXPECT_EQ(rect.top, 150.5 + m.margin);
        auto* stamp = annottest::Query<IDPKMarkupAnnot>(mark, kDPKInterfaceMarkupAnnot);
        EXPECT_STREQ(stamp->GetTitle(), kEditStamp.author.c_str());
        EXPECT_STREQ(stamp->GetCreationDate(), kEditStamp.date.c_str());
        EXPECT_NE(DLAnnotationOf(mark)->GetAppearance(), nullptr);
    }
    // The note and its popup, linked both ways.
    IDPKAnnotation* newNote = read->GetAt(4);
    IDPKAnnotation* newPopup = read->GetAt(5);
    EXPECT_STREQ(newNote->GetContents(), L"second \U0001F600");
    EXPECT_STREQ(newNote->GetModificationDate(), L"D:20260102080000+08'00'");
    EXPECT_EQ(annottest::Query<IDPKMarkupAnnot>(newNote, kDPKInterfaceMarkupAnnot)->GetPopup(), newPopup);
    EXPECT_EQ(annottest::Query<IDPKPopupAnnot>(newPopup, kDPKInterfacePopupAnnot)->GetParent(), newNote);
    EXPECT_EQ(annottest::Query<IDPKPopupAnnot>(newPopup, kDPKInterfacePopupAnnot)->GetOpen(), 0);
    EXPECT_EQ(newPopup->GetFlags(), 28);
    DPKBox box;
    newNote->GetRect(&box);
    EXPECT_EQ(box.right - box.left, 29);
    EXPECT_EQ(box.top - box.bottom, 25);
    EXPECT_EQ(box.left, 120);
    EXPECT_EQ(box.bottom, 60);

    // qpdf: the file is sound, and the new dictionaries hold the keys set.
    const std::string output = annottest::QpdfCheckedJson(saved, L"annotedit");
    for (const char* part : {"\"/Subtype\": \"/Highlight\"", "\"/Subtype\": \"/Underline\"",
                             "\"/Subtype\": \"/StrikeOut\"", "\"/QuadPoints\": [", "\"/C\": [", "\"/T\": \"",
                             "\"/Popup\": \"", "\"/Parent\": \"", "D:20260101120000+08'00'"})
        EXPECT_TRUE(EditHas(output, part)) << part;
}

// The appearances the sequences build, line for line.
TEST(AnnotationEditors, TheKitSequencesWriteTheReadersAppearances)
{
    MemoryDoc document(AnnotatedFile("[]", {}));
    ASSERT_EQ(document.Opened(), 1);
    CDLAnnotList* list = ListOf(document);
    const std::vector<double> quad = {100, 200.5, 150.25, 200.5, 100, 190, 150.25, 190};
    const double yellow[3] = {1, 0.8, 0}, blue[3] = {0, 0, 1}, red[3] = {1, 0, 0};
    auto content = [](IDPKAnnotation* annotation) {
        return annotation ? DLAnnotationOf(annotation)->GetAppearance()->GetContent() : std::string();
    };
    EXPECT_EQ(content(lectrapdf::AddTextMarkup(list, kDLAnnotHighlight, quad, yellow, {}, kEditStamp)),
              "q\n/OrvelGS_0 gs\n1 0.8 0 rg\n100 200.5 m\n150.25 200.5 l\n150.25 190 l\n100 190 l\nh\nf\nQ\n");
    EXPECT_EQ(content(lectrapdf::AddTextMarkup(list, kDLAnnotUnderline, quad, blue, {8, 4}, kEditStamp)),
              "q\n1 w\n0 0 1 RG\n[ 8 4] 0 d\n100 190 m\n150.25 190 l\nS\nQ\n");
    EXPECT_EQ(content(lectrapdf::AddTextMarkup(list, kDLAnnotStrikeOut, quad, blue, {8, 4}, kEditStamp)),
              "q\n1 w\n0 0 1 RG\n[ 8 4] 0 d\n100 195.25 m\n150.25 195.25 l\nS\nQ\n");
    EXPECT_EQ(content(lectrapdf::AddStroke(list, {{10, 10}, {20, 15}, {30, 12}}, 2, red, kEditStamp)),
              "2 w\n1 0 0 RG\n10 10 m\n20 15 l\n30 12 l\nS\n");
}

// Annotations added to two documents on two threads: their temporary
// numbers never meet, and each document numbers its own at the commit.
TEST(AnnotationEditThreads, TwoDocumentsNumberTheirNewAnnotationsApart)
{
    constexpr int32_t kEach = 200;
    const std::string bytes = AnnotatedFile("[]", {});
    std::vector<int32_t> temporary[2];
    std::vector<int32_t> final[2];
    int32_t next[2] = {0, 0};
    // Both documents are open before either adds, so that the adding
    // overlaps.
    std::atomic<int32_t> ready{0};
    auto run = [&](int32_t which) {
        MemoryDoc document(bytes);
        ++ready;
        while (ready.load() < 2)
            std::this_thread::yield();
        if (document.Opened() != 1)
            return;
        next[which] = document.Doc().GetNextObjectNumber();
        CDLAnnotList* list = ListOf(document);
        std::vector<CDLAnnotation*> added;
        for (int32_t i = 0; i < kEach; ++i) {
            CDLAnnotation* annotation = list->AddAnnotation(kDLAnnotHighlight);
            temporary[which].push_back(annotation->GetDictionary().GetObject()->GetObjectNumber());
            added.push_back(annotation);
        }
        document.Page(0)->CommitChanges();
        for (CDLAnnotation* annotation : added)
            final[which].push_back(annotation->GetDictionary().GetObject()->GetObjectNumber());
    };
    std::thread first(run, 0), second(run, 1);
    first.join();
    second.join();
    std::set<int32_t> seen;
    for (const auto& numbers : temporary)
        seen.insert(numbers.begin(), numbers.end());
    EXPECT_EQ(seen.size(), size_t(2 * kEach));
    for (int32_t which = 0; which < 2; ++which) {
        ASSERT_EQ(final[which].size(), size_t(kEach));
        for (int32_t i = 0; i < kEach; ++i)
            EXPECT_EQ(final[which][size_t(i)], next[which] + i);
    }
}

}  // namespace
