// The document toolkit on books written by druxgen: extension data stored,
// updated and removed in the stored document part (its "ExtPart" elements
// checked in the book read again), form data through a recording form data
// access, the codes of its edge cases, and the rights: a document whose
// rights forbid editing gives no toolkit and no editor, and a protected
// book is rewritten by its commit.
#include <gtest/gtest.h>

#include "DruxGenSecurity.h"
#include "EditingTestSupport.h"
#include "drux/core/XEKDRUXFileEditor.h"
#include "drux/core/XPLDRUXFileEditor.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocumentToolkit.h"
#include "drux/core/XPLRoadMap.h"
#include "drux/interactive/XPLForms.h"
#include "package/xml/XMLDOM.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace druxtest;

// Returns the toolkit's implementation, or null for a null document or one that grants no toolkit.
// QueryInterface gives an untyped pointer, so it is first cast to the interface that was asked for
// and then down to the class; a direct cast to the class could give a wrong address.
CXPLDocumentToolkit* ToolkitOf(IXEKDoc* document)
{
    auto* face = document != nullptr ? static_cast<IXEKDocToolkit*>(document->QueryInterface(kXEKIIDDocToolkit))
                                     : nullptr;
    return face != nullptr ? static_cast<CXPLDocumentToolkit*>(face) : nullptr;
}

// The info borrows its strings and data and copies nothing, so the arguments must outlive it. A
// temporary string passed as data would leave Data.Data dangling. The const_cast is there because
// the field's type is not const.
__XEK_EXTPARTINFO ToolkitExt(const wchar_t* partID, const wchar_t* version, const std::string& data)
{
    __XEK_EXTPARTINFO info{};
    info.PartID = partID;
    info.Name = L"Notes";
    info.Version = version;
    info.Author = L"Reader";
    info.Company = L"Lectra";
    info.Data.Data = reinterpret_cast<uint8_t*>(const_cast<char*>(data.data()));
    info.Data.Length = static_cast<int64_t>(data.size());
    return info;
}

// The stored part's text, as the package holds it now.
std::string ToolkitStored(CXPLDocument* document, const CUnicodeString& path)
{
    uint8_t* bytes = nullptr;
    int64_t size = 0;
    // A part that cannot be read gives "(none)", so a missing part and an empty one look different
    // in a failed comparison.
    if (document->Context->ReadPartBytes(path, XPLCryptInfo(), &bytes, &size, true) != 0)
        return "(none)";
    std::string text(reinterpret_cast<char*>(bytes), static_cast<size_t>(size));
    // The buffer belongs to the caller and is deleted once the text has been copied from it.
    delete[] bytes;
    return text;
}

// The "ExtPart" elements of the stored document part: PartID, Version and
// the number of their "Data" children.
std::vector<std::string> ToolkitExtParts(CXPLDocument* document)
{
    // Stays empty when the part does not parse, has no root or has no "Extension" element, so a
    // document without extensions simply gives an empty list.
    std::vector<std::string> parts;
    const std::string text = ToolkitStored(document, document->PartPath);
    std::unique_ptr<CXMLDOMDocument> dom(
        CXMLDOMDocument::LoadFromBuffer(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size())));
    CXMLDOMNode root;
    CXMLDOMNode list;
    if (dom == nullptr || dom->GetRootElement(&root) != 0 ||
        root.GetChildElement(CUnicodeString(L"Extension"), &list, 1) != 0)
        return parts;
    CXMLDOMNode part;
    if (list.GetFirstChildElement(&part) != 0)
        return parts;
    do {
        CUnicodeString id;
        CUnicodeString version;
        part.GetAttribute(CUnicodeString(L"PartID"), id);
        part.GetAttribute(CUnicodeString(L"Version"), version);
        int data = 0;
        CXMLDOMNode child;
        // Child positions count from 1, so data + 1 asks for the next "Data" each time. The first
        // position that is not found ends the loop with data holding the number found.
        while (part.GetChildElement(CUnicodeString(L"Data"), &child, data + 1) == 0)
            ++data;
        // One string for each element, such as "alpha/2/2" for PartID alpha, version 2 and two
        // "Data" children.
        parts.push_back(Text(id) + "/" + Text(version) + "/" + std::to_string(data));
    } while (part.GetNextSiblingElement(&part) == 0);
    return parts;
}

TEST(DocumentToolkit, ExtensionDataInTheStoredDocumentPart)
{
    EditedBook book(SquaresBook(1));
    ASSERT_EQ(0, book.OpenCode);
    CXPLDocumentToolkit* toolkit = ToolkitOf(book.Face);
    ASSERT_NE(nullptr, toolkit);
    // A second query gives the same toolkit, so changes made through one pointer are seen through
    // the other.
    EXPECT_EQ(toolkit, ToolkitOf(book.Face));
    // The document, its editor and its toolkit lead to one another: the toolkit answers a query
    // for either of the other two with the very same object.
    EXPECT_EQ(static_cast<void*>(book.Face), toolkit->QueryInterface(kXEKIIDDoc));
    EXPECT_EQ(static_cast<void*>(static_cast<IXEKDocEditor*>(book.Editor)), toolkit->QueryInterface(kXEKIIDDocEditor));

    // Nothing changed yet: nothing is committed.
    const Bytes untouched = book.FileBytes();
    // With nothing changed, Save reports success and leaves the file as it is, byte for byte.
    EXPECT_EQ(0, toolkit->Save(1, 0));
    EXPECT_EQ(untouched, book.FileBytes());

    // Named strings, because the infos below keep pointers into them until the last step has run.
    const std::string first = "<a/>";
    const std::string second = "<b/>";
    const std::string third = "<c/>";
    // The steps run in order on one book, each starting from what the one before it left. A run
    // gives 0 when the step did what was expected.
    struct Step {
        const char* what;
        std::function<int()> run;
        std::vector<std::string> parts;  // the stored "ExtPart" elements afterwards
    };
    const __XEK_EXTPARTINFO a1 = ToolkitExt(L"Alpha", L"1", first);
    // Differs from a1 in the case of its PartID and in its data. Case does not count as a
    // difference, so this is still the same part with the same details.
    const __XEK_EXTPARTINFO a1Again = ToolkitExt(L"ALPHA", L"1", second);
    const __XEK_EXTPARTINFO a2 = ToolkitExt(L"alpha", L"2", second);
    const __XEK_EXTPARTINFO b1 = ToolkitExt(L"Beta", L"1", third);
    const __XEK_EXTPARTINFO c1 = ToolkitExt(L"Gamma", L"1", third);
    // Declared before the steps because the second one fills it through a reference while it runs.
    std::string documentPart;
    const Step steps[] = {
        {"a new part", [&] { return toolkit->SetExtensionData(&a1); }, {"Alpha/1/1"}},
        {"the same info: only the data", [&] {
             // Taken just before the call and not while the table is built, so that it holds the
             // document part as the first step left it.
             documentPart = ToolkitStored(book.Doc, book.Doc->PartPath);
             return toolkit->SetExtensionData(&a1Again);
         }, {"Alpha/1/1"}},
        // A changed version updates the same element, which gains a second
        // "Data" (readers keep the first).
        {"a changed version", [&] { return toolkit->SetExtensionData(&a2); }, {"alpha/2/2"}},
        {"two more", [&] {
             // Stops at the first call that fails and passes its code on, so a failing Beta is not
             // hidden by a successful Gamma.
             const int rc = toolkit->SetExtensionData(&b1);
             return rc != 0 ? rc : toolkit->SetExtensionData(&c1);
         }, {"alpha/2/2", "Beta/1/1", "Gamma/1/1"}},
        {"an unknown part", [&] { return toolkit->RemoveExtensionData(L"Delta") == 5 ? 0 : 1; },
         {"alpha/2/2", "Beta/1/1", "Gamma/1/1"}},
        {"the second of three", [&] { return toolkit->RemoveExtensionData(L"BETA"); }, {"alpha/2/2", "Gamma/1/1"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(0, step.run());
        EXPECT_EQ(step.parts, ToolkitExtParts(book.Doc));
        // The step is recognised by its text, so a changed description must be changed here too,
        // or this check is skipped without notice. New data alone goes to the data part and leaves
        // the document part untouched.
        if (std::string(step.what) == "the same info: only the data") {
            EXPECT_EQ(documentPart, ToolkitStored(book.Doc, book.Doc->PartPath));
        }
    }
    // The data part keeps the name it got from the first spelling, Alpha, although the element now
    // says alpha. It holds the data given last.
    EXPECT_EQ(second, ToolkitStored(book.Doc, CUnicodeString(L"/Doc_1/Extension/Alpha.dat")));
    EXPECT_TRUE(toolkit->Changed());

    // Committed and read again, the document lists what the stored part
    // says.
    const int32_t blocks = book.Blocks();
    ASSERT_EQ(0, toolkit->Save(1, 0));
    // An incremental save adds one block to the file instead of writing it anew.
    EXPECT_EQ(blocks + 1, book.Blocks());
    book.Reopen();
    ASSERT_EQ(0, book.OpenCode);
    EXPECT_EQ((std::vector<std::string>{"alpha/2/2", "Gamma/1/1"}), ToolkitExtParts(book.Doc));
    // The document's own list, read afresh, must agree with the two stored elements: Beta is gone
    // and nothing is listed twice.
    ASSERT_EQ(2u, book.Face->GetExtensionCount());
    __XEK_EXTPARTINFO read{};
    read.PartID = L"Alpha";
    ASSERT_EQ(0, book.Face->GetExtensionByID(&read));
    // The element has two "Data" children, yet the data read back is what was stored last.
    EXPECT_EQ(second, std::string(read.Data.Data, read.Data.Data + read.Data.Length));
    EXPECT_EQ("2", Str(read.Version));
    book.Face->FreeExtensionData(&read);
}

// A form data access that records what it is asked and names a data part
// "<form>_Data.xml" for a form that has none.
class RecordingFormData : public IXPLFormDataAccess {
public:
    explicit RecordingFormData(CXPLDocContext* context) : m_context(context) {}

    int LoadFormData(CXPLForm* form, bool* madePath) override
    {
        *madePath = false;
        Calls.push_back("load " + Text(form->Name));
        // A form that already has a data part keeps it and leaves madePath false. Otherwise a name
        // is made and madePath tells the caller that the form has a new path, which still has to
        // be written to the forms part.
        if (form->FormData.GetPath().IsEmpty()) {
            CUnicodeString path;
            if (m_context->RoadMap->MakeFormDataPartName(form->Name, false, path) != 0)
                return 1;
            form->FormData.SetPath(path.GetBuffer());
            *madePath = true;
        }
        return 0;
    }
    // A form counts as changed once it has some text. Looking up an unknown form adds an empty
    // entry, which still reads as unchanged.
    bool IsChanged(CXPLForm* form) override { return !Texts[form].empty(); }
    int Save(CXPLForm* form, CXPLDocContext* context, const CUnicodeString& path) override
    {
        Calls.push_back("save " + Text(path));
        // The wrapper element marks text written by this class, so the test can recognise it in
        // the book when it is read again.
        const std::string bytes = "<data>" + Texts[form] + "</data>";
        return context->WritePartBytes(path, reinterpret_cast<const uint8_t*>(bytes.data()),
                                       static_cast<int64_t>(bytes.size()), XPLCryptInfo(), 2);
    }
    int SetNodeText(CXPLForm* form, const CUnicodeString& nodePath, const CUnicodeString& text) override
    {
        Calls.push_back("text " + Text(nodePath) + "=" + Text(text));
        // Field texts are added to what is there, while SetValue replaces the whole text of the
        // form.
        Texts[form] += Text(text);
        return 0;
    }
    int SetValue(CXPLForm* form, CXPLDocContext*, const uint8_t* bytes, int64_t length) override
    {
        Calls.push_back("value " + std::to_string(length));
        Texts[form] = std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
        return 0;
    }

    std::vector<std::string> Calls;
    // Keyed by the address of the form, so the forms must stay alive while the recorder is in use.
    std::map<CXPLForm*, std::string> Texts;

private:
    CXPLDocContext* m_context;
};

TEST(DocumentToolkit, FormDataThroughTheFormsModel)
{
    druxgen::Book stored = SquaresBook(1);
    // The path is relative to the document's folder, so it names the part stored below as
    // Doc_1/Forms.xml.
    stored.Documents[0].Forms = L"Forms.xml";
    const std::string forms = "<Forms><Form ID=\"7\" Name=\"order\"/><Form ID=\"8\" Name=\"survey\"/></Forms>";
    stored.Parts.push_back({L"Doc_1/Forms.xml", Bytes(forms.begin(), forms.end())});
    EditedBook book(stored);
    ASSERT_EQ(0, book.OpenCode);
    CXPLDocumentToolkit* toolkit = ToolkitOf(book.Face);
    ASSERT_NE(nullptr, toolkit);
    // The document has no forms model yet.
    EXPECT_EQ(kXPLToolkitFieldNoForms, toolkit->SetFormFieldText(L"order:/a", L"x"));
    // Each of the two calls has its own code for a missing forms model, so a caller can tell which
    // one was refused.
    EXPECT_EQ(kXPLToolkitDataNoForms, toolkit->SetFormData(0, nullptr, 0));

    // The forms as the forms model would give them.
    CXPLForms* set = book.Editor->GetForms();
    set->Forms = new std::vector<CXPLForm*>();
    for (const wchar_t* name : {L"order", L"survey"}) {
        auto* form = new CXPLForm();
        form->Name = name;
        // Each form is tied to the set that lists it. The names and their order match the stored
        // forms part, which the calls below update.
        form->SetOwner(set);
        set->Forms->push_back(form);
    }
    RecordingFormData access(book.Doc->Context);
    // From here on the toolkit's form calls reach the recorder, so what it notes is what the
    // toolkit asked for.
    toolkit->FormData = &access;

    struct Case {
        const wchar_t* path;
        int expected;
    };
    // A field is addressed as the form's name, a colon and the path of the node. No colon, no
    // name, no path and an unknown form each give 5; "survey:/answers/first" has every part and is
    // passed on.
    const Case cases[] = {
        {L"order", 5}, {L":/a", 5}, {L"order:", 5}, {L"nothing:/a", 5}, {L"survey:/answers/first", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.path));
        EXPECT_EQ(c.expected, toolkit->SetFormFieldText(c.path, L"yes"));
    }
    // The two forms have the indexes 0 and 1, so 2 is the first past the end.
    EXPECT_EQ(5, toolkit->SetFormData(2, nullptr, 0));
    const std::string value = "<order>3</order>";
    EXPECT_EQ(0, toolkit->SetFormData(0, reinterpret_cast<const uint8_t*>(value.data()),
                                      static_cast<int64_t>(value.size())));
    // The refused calls have left no trace, so they were turned down before the form data was
    // asked. Each accepted call loads the form's data first and then changes it. The value is 16
    // bytes long: 7 for the opening tag, 1 for the digit and 8 for the closing tag.
    EXPECT_EQ((std::vector<std::string>{"load survey", "text /answers/first=yes", "load order", "value 16"}),
              access.Calls);
    // The stored forms part names the new data parts of both forms.
    const std::string written = ToolkitStored(book.Doc, CUnicodeString(L"/Doc_1/Forms.xml"));
    EXPECT_NE(std::string::npos, written.find("<FormData>/Doc_1/survey_Data.xml</FormData>")) << written;
    EXPECT_NE(std::string::npos, written.find("<FormData>/Doc_1/order_Data.xml</FormData>")) << written;
    // The path has to come after the form it belongs to; a "FormData" element placed before the
    // "order" form would fail here.
    EXPECT_LT(written.find("Name=\"order\""), written.find("order_Data.xml"));

    // Save writes the changed data of both and commits.
    access.Calls.clear();
    ASSERT_EQ(0, toolkit->Save(1, 0));
    // The forms are saved in the order of the forms list, order before survey, although survey was
    // changed first.
    EXPECT_EQ((std::vector<std::string>{"save /Doc_1/order_Data.xml", "save /Doc_1/survey_Data.xml"}), access.Calls);
    book.Reopen();
    ASSERT_EQ(0, book.OpenCode);
    // After the reopening the text comes from the committed book: the value given to SetFormData
    // inside the recorder's wrapper.
    EXPECT_EQ("<data><order>3</order></data>", ToolkitStored(book.Doc, CUnicodeString(L"/Doc_1/order_Data.xml")));
}

TEST(DocumentToolkit, AnASubsetDocumentHasNoFormData)
{
    druxgen::Book stored = SquaresBook(1);
    // The subset is declared by the book as a whole, not by the document or the form.
    stored.Subset = L"DRUX_A";
    EditedBook book(stored);
    ASSERT_EQ(0, book.OpenCode);
    CXPLDocumentToolkit* toolkit = ToolkitOf(book.Face);
    ASSERT_NE(nullptr, toolkit);
    // An empty form, with no name and no data part, is enough, since the expected code is the one
    // for the subset.
    CXPLForm form;
    EXPECT_EQ(kXPLToolkitFormSubsetA, toolkit->EnsureFormDataPart(&form));
}

// Two passwords for one book: the owner's gives the right to edit, while the reader's is held to
// the permissions listed here.
druxgen::Protection ToolkitProtection()
{
    druxgen::Protection protection;
    protection.OwnerPassword = L"owner";
    protection.UserPassword = L"reader";
    // Viewing only: no edit right at the reader's level.
    protection.Permissions = {{0, 1, 0xFFFF}};
    return protection;
}

TEST(DocumentToolkit, RightsThatForbidEditingGiveNoToolkitAndAProtectedBookIsRewritten)
{
    // Handed to EditedBook to protect the book at the given path. An empty text from ProtectFile
    // means that it succeeded.
    auto protect = [](const std::wstring& path) {
        EXPECT_EQ("", druxgen::ProtectFile(path, ToolkitProtection(), 0));
    };
    {
        // This book lives in a scope of its own, so it is closed before the owner's book of the
        // same name is made.
        EditedBook reader(SquaresBook(1), "book.drux", L"reader", protect);
        // The reader's password does open the document. It is the missing edit right, not a failed
        // opening, that makes both queries below answer null.
        ASSERT_EQ(0, reader.OpenCode);
        EXPECT_EQ(nullptr, reader.Face->QueryInterface(kXEKIIDDocToolkit));
        EXPECT_EQ(nullptr, reader.Face->QueryInterface(kXEKIIDDocEditor));
    }
    EditedBook owner(SquaresBook(1), "book.drux", L"owner", protect);
    ASSERT_EQ(0, owner.OpenCode);
    CXPLDocumentToolkit* toolkit = ToolkitOf(owner.Face);
    ASSERT_NE(nullptr, toolkit);
    // The starting point for the check after the save: an added block would make the count 2, a
    // rewritten book stays at 1.
    ASSERT_EQ(1, owner.Blocks());
    const std::string notes = "<n/>";
    const __XEK_EXTPARTINFO info = ToolkitExt(L"Notes", L"1", notes);
    ASSERT_EQ(0, toolkit->SetExtensionData(&info));
    // Incremental is asked; a protected book is rewritten whole.
    ASSERT_EQ(0, toolkit->Save(1, 0));
    EXPECT_EQ(1, owner.Blocks());
    owner.Reopen();
    ASSERT_EQ(0, owner.OpenCode);
    // Counted again from the file as it is read, not from what the editing session knew.
    EXPECT_EQ(1, owner.Blocks());
    __XEK_EXTPARTINFO read{};
    read.PartID = L"Notes";
    ASSERT_EQ(0, owner.Face->GetExtensionByID(&read));
    EXPECT_EQ(notes, std::string(read.Data.Data, read.Data.Data + read.Data.Length));
    owner.Face->FreeExtensionData(&read);
    // The page must still draw its square in the first colour, so the rewriting has carried over
    // the page content as well as the new notes.
    EXPECT_EQ(Rgb(kSquareColours[0]), DrawnPage(owner.Face, 1).SquareAt(10, SquareTop(1)));
}


// A save cancelled after page 1 has written page 1 without the square that
// moved to page 3, and not page 3: committed, that half would leave the
// square on neither page. Neither the toolkit's commit nor the package file
// editor's takes it into the book; the document's own save then commits the
// move and the toolkit's notes together.
TEST(DocumentToolkit, NoCommitTakesHalfACancelledSaveIntoTheBook)
{
    // Asks for the save to stop as soon as one page has ended. Page numbers start at 1, so ended
    // stays 0 until then and IsCancelled answers false.
    class CancelAfterPageOne : public IXEKSaveProgress {
    public:
        void OnPageEnd(uint32_t, uint32_t page) override { ended = page; }
        bool IsCancelled() override { return ended >= 1; }

    private:
        uint32_t ended = 0;
    };
    // Each way of committing gets a new book, because the end of a round completes the save and
    // leaves nothing unfinished for the next.
    for (const bool byToolkit : {true, false}) {
        SCOPED_TRACE(byToolkit ? "toolkit" : "package file editor");
        EditedBook book(SquaresBook(3));
        ASSERT_EQ(0, book.OpenCode);
        CXPLPage* page1 = book.Face->LoadPage(1);
        ASSERT_NE(nullptr, page1);
        // Moves the first square of page 1 to page 3, so the change is complete only when both
        // pages are written.
        ASSERT_NE(nullptr, book.Editor->MoveUnitToPage(1, page1->FindGraphicRef(SquareRefID(1)), 3));
        book.Face->ReleasePage(page1);
        // Taken after the move but before any save: the move itself lives in memory, and the file
        // must keep these bytes until the complete save below.
        const Bytes before = book.FileBytes();
        CancelAfterPageOne cancel;
        ASSERT_EQ(kXPLSaveCancelled, book.Editor->SaveWithFlags(1, 0, &cancel));
        ASSERT_EQ(before, book.FileBytes());

        CXPLDocumentToolkit* toolkit = ToolkitOf(book.Face);
        ASSERT_NE(nullptr, toolkit);
        const std::string notes = "<n/>";
        const __XEK_EXTPARTINFO info = ToolkitExt(L"Notes", L"1", notes);
        // Gives the toolkit a change of its own to commit. Without one, Save could report success
        // simply because there was nothing to do.
        ASSERT_EQ(0, toolkit->SetExtensionData(&info));
        if (byToolkit) {
            // The refusal has its own code, so a caller can tell an unfinished document save from
            // a commit that failed. The file editor has a matching code of its own.
            EXPECT_EQ(kXPLToolkitCommitUnfinishedSave, toolkit->Save(1, 0));
        } else {
            auto* fileEditor = static_cast<IXEKDRUXFileEditor*>(book.File->QueryInterface(kXEKIIDDRUXFileEditor));
            ASSERT_NE(nullptr, fileEditor);
            __XEK_SAVEOPTIONS options{};
            // Asks for the same kind of save as the toolkit's branch, one that adds to the file.
            options.Incremental = 1;
            EXPECT_EQ(kXPLFileEditSaveUnfinished, fileEditor->Save(options));
        }
        EXPECT_EQ(before, book.FileBytes()) << "half a save went into the book";

        // With no progress object nothing can cancel this save, so both pages are written and the
        // unfinished state ends. After that the toolkit's Save is accepted again.
        ASSERT_EQ(0, book.Editor->SaveWithFlags(1, 0, nullptr));
        EXPECT_EQ(0, toolkit->Save(1, 0));
        book.Reopen();
        ASSERT_EQ(0, book.OpenCode);
        // The square has left page 1, where white shows in its place, and stands at the same
        // position on page 3. Checking both pages rules out a lost square as well as a doubled
        // one.
        EXPECT_EQ(kWhite, DrawnPage(book.Face, 1).SquareAt(10, SquareTop(1)));
        EXPECT_EQ(Rgb(kSquareColours[0]), DrawnPage(book.Face, 3).SquareAt(10, SquareTop(1)));
        __XEK_EXTPARTINFO read{};
        read.PartID = L"Notes";
        ASSERT_EQ(0, book.Face->GetExtensionByID(&read));
        // The notes were set between the cancelled save and the complete one, and the refused
        // commit must not have dropped them.
        EXPECT_EQ(notes, std::string(read.Data.Data, read.Data.Data + read.Data.Length));
        book.Face->FreeExtensionData(&read);
    }
}

}  // namespace
