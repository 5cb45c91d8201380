// The stored structure's editor on druxgen books: stories inserted, moved
// and removed; the stories kept in step with pages imported from a second
// book and with pages removed, by the editor and by the document's own
// page insertion and deletion; the structure part written only when it
// changed, and a saved book that reopens to the edited tree as the
// structure tool lists it.
#include <gtest/gtest.h>

#include "../core/EditingTestSupport.h"
#include "StructureFlow.h"
#include "StructuredBookSupport.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocumentEditor.h"
#include "drux/text/flow/XPLFragment.h"
#include "drux/text/structure/XPLParagraph.h"
#include "drux/text/structure/XPLStory.h"
#include "drux/text/structure/XPLStructureParser.h"
#include "drux/text/structure/XPLStructureRoot.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using druxtest::EditedBook;

std::string Paragraph(const char* name, int64_t page, int object)
{
    return std::string("<Paragraph Name=\"") + name + "\"><Fragment PageID=\"" + std::to_string(page) +
           "\"><Piece><ReferenceObjList><ReferenceObj RefIDList=\"[" + std::to_string(object) +
           "]\"/></ReferenceObjList></Piece></Fragment></Paragraph>";
}

std::string Story(const char* name, const std::string& paragraphs)
{
    return std::string("<Story Name=\"") + name + "\"><Section Name=\"" + name + " body\">" + paragraphs +
           "</Section></Story>";
}

// Stories over the two pages of the structured book: "first" on page 1001
// ("Alpha", "Beta"), "second" on both pages ("Gamma", "Epsilon").
std::string TwoStories()
{
    return "<StructureRoot><Styles>Styles.xml</Styles>" +
           Story("first", Paragraph("a", 1001, 1) + Paragraph("b", 1001, 2)) +
           Story("second", Paragraph("c", 1001, 3) + Paragraph("e", 1002, 21)) + "</StructureRoot>";
}

// Three stories: "first" on page 1001 ("Alpha", "Beta"), "second" on both
// pages ("Gamma", "Epsilon"), "third" on page 1002 ("Zeta").
std::string ThreeStories()
{
    return "<StructureRoot><Styles>Styles.xml</Styles>" +
           Story("first", Paragraph("a", 1001, 1) + Paragraph("b", 1001, 2)) +
           Story("second", Paragraph("c", 1001, 3) + Paragraph("e", 1002, 21)) +
           Story("third", Paragraph("z", 1002, 22)) + "</StructureRoot>";
}

// The structured book with its structure part left out; `named` keeps the
// document's name of the part.
druxgen::Book WithoutStructurePart(druxgen::Book book, bool named)
{
    std::erase_if(book.Parts, [](const druxgen::Part& part) { return part.Path == structuredbook::kStructurePath; });
    if (!named)
        book.Documents[0].StructureRoot.clear();
    return book;
}

// The fragments of the document's stored structure that lie on a page the
// document does not have.
size_t FragmentsOffThePages(CXPLDocument& document)
{
    CXPLStructureRoot* root = document.GetStructureDoc();
    IXPLStructureParser* source = root != nullptr ? root->GetStructureParser() : nullptr;
    if (source == nullptr)
        return 0;
    EXPECT_EQ(0, source->PrepareAll(nullptr));
    size_t off = 0;
    for (uint32_t i = 0; i < source->GetCount(); ++i) {
        auto* paragraph = dynamic_cast<CXPLParagraph*>(source->GetParagraph(i));
        for (const CXPLFragment* fragment : paragraph != nullptr ? paragraph->Fragments : std::vector<CXPLFragment*>{}) {
            if (document.GetPageNum(fragment->PageID) == 0)
                ++off;
        }
    }
    return off;
}

CXPLStructureRootEditor* EditorOf(CXPLStructureRoot* root)
{
    return root != nullptr ? static_cast<CXPLStructureRootEditor*>(root->GetEditor()) : nullptr;
}

std::vector<std::string> StoryNames(CXPLStructureRoot& root)
{
    std::vector<std::string> names;
    for (uint32_t i = 0; i < root.GetStoryCount(); ++i)
        names.push_back(druxtest::Narrow(root.GetStory(i)->GetName()));
    return names;
}

std::string Outline(CXPLDocument& document)
{
    std::string out;
    EXPECT_EQ(0, lectrastructure::ListOutline(document, out));
    return out;
}

// Swaps the package the document writes to for a recording one while it
// lives.
class RecordedWrites {
public:
    explicit RecordedWrites(CXPLDocContext& context) : m_context(context), m_saved(context.Container)
    {
        m_context.Container = &Package;
    }
    ~RecordedWrites() { m_context.Container = m_saved; }
    RecordedWrites(const RecordedWrites&) = delete;
    RecordedWrites& operator=(const RecordedWrites&) = delete;

    bool Wrote(const std::wstring& path) const { return Package.Entries.count(path) != 0; }

    druxtest::FakeContainer Package;

private:
    CXPLDocContext& m_context;
    druxns::IEosContainer* m_saved;
};

TEST(StructureRootEditor, StoriesAreInsertedMovedAndRemovedAndTheBookReopensAsEdited)
{
    EditedBook book(structuredbook::Book(TwoStories(), structuredbook::TwoStyles()));
    ASSERT_EQ(0, book.OpenCode);
    CXPLStructureRoot* root = book.Doc->GetStructureDoc();
    CXPLStructureRootEditor* editor = EditorOf(root);
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(static_cast<IXEKStructureDocEditor*>(editor), root->QueryInterface(kXEKIIDStructureDocEditor));

    // Past the end appends; the new story is the root's.
    IXEKStory* inserted = nullptr;
    ASSERT_EQ(0, editor->InsertStory(99, &inserted));
    auto* appended = static_cast<CXPLStory*>(inserted);
    ASSERT_NE(nullptr, appended);
    EXPECT_EQ(root, appended->Owner);
    auto* storyEditor = static_cast<CXPLStoryEditor*>(appended->GetEditor());
    ASSERT_NE(nullptr, storyEditor);
    ASSERT_EQ(0, storyEditor->SetName(L"third"));
    ASSERT_EQ(0, editor->InsertStory(0, &inserted));
    ASSERT_EQ(0, static_cast<CXPLStoryEditor*>(static_cast<CXPLStory*>(inserted)->GetEditor())->SetName(L"zero"));
    EXPECT_EQ((std::vector<std::string>{"zero", "first", "second", "third"}), StoryNames(*root));

    struct Move {
        uint32_t From, To;
        int Code;
    };
    for (const Move& move : {Move{1, 1, 5}, Move{4, 0, 5}, Move{0, 4, 5}, Move{0, 3, 0}, Move{2, 0, 0}})
        EXPECT_EQ(move.Code, editor->MoveStory(move.From, move.To)) << move.From << " to " << move.To;
    // The target counts in the list without the moved story.
    EXPECT_EQ((std::vector<std::string>{"third", "first", "second", "zero"}), StoryNames(*root));
    EXPECT_EQ(5, editor->RemoveStory(4));
    ASSERT_EQ(0, editor->RemoveStory(3));
    ASSERT_EQ(0, editor->MoveStory(2, 1));
    // The paragraphs follow the stories once they are listed anew.
    EXPECT_EQ(0, root->Refresh());
    std::vector<CXPLParagraph*> second;
    root->GetStory(1)->CollectParagraphs(second);
    ASSERT_EQ(2u, second.size());
    EXPECT_EQ(second[0], root->GetStructureParser()->GetParagraph(0));

    const std::string edited = Outline(*book.Doc);
    EXPECT_NE(std::string::npos, edited.find("story 0 \"third\": 0 paragraphs")) << edited;
    EXPECT_NE(std::string::npos, edited.find("story 1 \"second\": 2 paragraphs")) << edited;
    ASSERT_EQ(0, book.Editor->SaveWithFlags(1, 0, nullptr));
    book.Reopen();
    ASSERT_EQ(0, book.OpenCode);
    EXPECT_EQ(edited, Outline(*book.Doc));
}

TEST(StructureRootEditor, ThePartIsWrittenOnlyWhenTheStructureChanged)
{
    EditedBook book(structuredbook::Book(TwoStories(), structuredbook::TwoStyles()));
    ASSERT_EQ(0, book.OpenCode);
    CXPLStructureRoot* root = book.Doc->GetStructureDoc();
    CXPLStructureRootEditor* editor = EditorOf(root);
    ASSERT_NE(nullptr, editor);
    RecordedWrites writes(*book.Doc->Context);
    EXPECT_EQ(kXPLRootEditSaveKind, editor->Save(1, 259));
    EXPECT_EQ(kXPLRootEditSaveVersion, editor->Save(16, 256));
    // Unchanged: no structure part (the style table saves itself, and has
    // nothing to write either).
    ASSERT_EQ(0, editor->Save(16, 259));
    EXPECT_TRUE(writes.Package.Entries.empty());
    // Changed: written once, and not again at the next save.
    ASSERT_EQ(0, editor->RemoveStory(0));
    ASSERT_EQ(0, editor->Save(16, 259));
    ASSERT_TRUE(writes.Wrote(structuredbook::kStructurePath));
    const std::string written = writes.Package.Get(structuredbook::kStructurePath);
    EXPECT_NE(std::string::npos,
              written.find("<StructureRoot><Styles>Styles.xml</Styles><Story Name=\"second\"><Section Name=\"second body\">"))
        << written;
    writes.Package.Entries.clear();
    ASSERT_EQ(0, editor->Save(16, 259));
    EXPECT_FALSE(writes.Wrote(structuredbook::kStructurePath));
    // Every part asked for: written again.
    book.Doc->Context->SetRewriteAll(true);
    ASSERT_EQ(0, editor->Save(16, 259));
    EXPECT_TRUE(writes.Wrote(structuredbook::kStructurePath));
    book.Doc->Context->SetRewriteAll(false);

    // Without stories: "StructureRoot" with the styles part only.
    ASSERT_EQ(0, editor->RemoveStory(0));
    writes.Package.Entries.clear();
    ASSERT_EQ(0, editor->Save(16, 259));
    const std::string empty = writes.Package.Get(structuredbook::kStructurePath);
    EXPECT_NE(std::string::npos, empty.find("<StructureRoot><Styles>Styles.xml</Styles></StructureRoot>")) << empty;
}

TEST(StructureRootEditor, PagesImportedFromAnotherBookBringTheirStoriesAndRemovedPagesTakeTheirsAway)
{
    EditedBook book(structuredbook::Book(TwoStories(), structuredbook::TwoStyles()));
    ASSERT_EQ(0, book.OpenCode);
    // The other book: one story on its first page, with a style of its own.
    druxgen::PieceStyleSpec quote;
    quote.ID = L"7";
    quote.Name = L"quote";
    quote.Fonts = {{L"Serif", L"10", L"", L"Italic", L""}};
    EditedBook other(structuredbook::Book("<StructureRoot><Styles>Styles.xml</Styles>" +
                                              Story("imported", Paragraph("x", 1001, 4)) + "</StructureRoot>",
                                          {quote}),
                     "other.drux");
    ASSERT_EQ(0, other.OpenCode);
    CXPLStructureRoot* root = book.Doc->GetStructureDoc();
    CXPLStructureRoot* source = other.Doc->GetStructureDoc();
    CXPLStructureRootEditor* editor = EditorOf(root);
    ASSERT_NE(nullptr, editor);
    ASSERT_NE(nullptr, source);

    EXPECT_EQ(5, editor->ImportPages(nullptr, 2, 1, 2));
    EXPECT_EQ(5, editor->ImportPages(source, 2, 2, 2));
    EXPECT_EQ(5, editor->ImportPages(source, 2, 3, 9));  // past the source's pages

    // The other book's page 1 becomes page 2, between the stories' pages;
    // the insertion brings its stories.
    ASSERT_EQ(0, book.Editor->InsertPages(2, other.Doc, 1, 1, 1, nullptr, nullptr));
    ASSERT_EQ(3u, book.Doc->PageCount);
    ASSERT_EQ((std::vector<std::string>{"first", "second", "imported", "second"}), StoryNames(*root));
    EXPECT_EQ(3u, root->GetStyleTable()->GetStyleCount());
    // The imported paragraph lies on the page the import made, which took
    // a new ID.
    std::vector<CXPLParagraph*> imported;
    root->GetStory(2)->CollectParagraphs(imported);
    ASSERT_EQ(1u, imported.size());
    ASSERT_EQ(1u, imported[0]->GetFragmentCount());
    const int64_t newPage = book.Doc->GetPageID(uint32_t{2});
    EXPECT_NE(1001, newPage);
    EXPECT_EQ(newPage, imported[0]->GetFragment(0)->PageID);
    const std::string listed = Outline(*book.Doc);
    EXPECT_NE(std::string::npos, listed.find("story 1 \"second\": 1 paragraphs")) << listed;
    EXPECT_NE(std::string::npos, listed.find("story 2 \"imported\": 1 paragraphs, 6 characters")) << listed;
    EXPECT_NE(std::string::npos, listed.find("story 3 \"second\": 1 paragraphs")) << listed;
    ASSERT_EQ(0, book.Editor->SaveWithFlags(1, 0, nullptr));
    book.Reopen();
    ASSERT_EQ(0, book.OpenCode);
    EXPECT_EQ(listed, Outline(*book.Doc));

    // Removing the imported page takes its story away.
    root = book.Doc->GetStructureDoc();
    editor = EditorOf(root);
    ASSERT_NE(nullptr, editor);
    ASSERT_EQ(0, editor->RemovePages(2, 3));
    EXPECT_EQ((std::vector<std::string>{"first", "second", "second"}), StoryNames(*root));
    EXPECT_EQ(1, editor->RemovePages(1, 4));
    EXPECT_EQ(0u, root->GetStoryCount());
    EXPECT_EQ(0u, root->GetStructureParser()->GetCount());
}

TEST(StructureRootEditor, APartThatDoesNotReadToItsEndIsNotWrittenOverWithWhatWasRead)
{
    // The part breaks inside its third story.
    std::string broken = TwoStories();
    broken.resize(broken.size() - std::string("</StructureRoot>").size());
    broken += "<Story Name=\"third\"><Section Name=\"x\"><Paragraph><Fragment PageID=";
    EditedBook book(structuredbook::Book(broken, structuredbook::TwoStyles()));
    ASSERT_EQ(0, book.OpenCode);
    CXPLStructureRoot* root = book.Doc->GetStructureDoc();
    CXPLStructureRootEditor* editor = EditorOf(root);
    ASSERT_NE(nullptr, editor);
    const std::string before = Outline(*book.Doc);
    IXEKStory* story = nullptr;
    ASSERT_EQ(0, editor->InsertStory(0, &story));
    // The book saves, and keeps its structure part as it was.
    ASSERT_EQ(0, book.Editor->SaveWithFlags(1, 0, nullptr));
    book.Reopen();
    ASSERT_EQ(0, book.OpenCode);
    EXPECT_EQ(before, Outline(*book.Doc));
    // The editor's own save says why.
    editor = EditorOf(book.Doc->GetStructureDoc());
    ASSERT_NE(nullptr, editor);
    ASSERT_EQ(0, editor->InsertStory(0, &story));
    RecordedWrites writes(*book.Doc->Context);
    EXPECT_EQ(kXPLRootEditSaveAutoBuild, editor->Save(16, 259));
    EXPECT_FALSE(writes.Wrote(structuredbook::kStructurePath));
}

// ---- The document's page edits -----------------------------------------------------------

TEST(StructureFollowsPages, DeletedPagesTakeTheirContentOutOfTheStoriesAndTheBookReopensSo)
{
    struct Case {
        const char* Name;
        uint32_t First, Count;
        bool ReadFirst;  // the structure read before the deletion
        std::vector<std::string> Stories;
        std::vector<std::string> Lines;  // of the listed outline
    };
    const std::vector<std::string> afterPage1 = {"second", "third"};
    const std::vector<std::string> linesAfterPage1 = {"story 0 \"second\": 1 paragraphs, 8 characters\n",
                                                      "story 1 \"third\": 1 paragraphs, 5 characters\n",
                                                      "\nparagraphs 2\n"};
    const std::vector<std::string> afterPage2 = {"first", "second"};
    const std::vector<std::string> linesAfterPage2 = {"story 0 \"first\": 2 paragraphs, 11 characters\n",
                                                      "story 1 \"second\": 1 paragraphs, 6 characters\n",
                                                      "\nparagraphs 3\n"};
    const Case cases[] = {
        {"page 1: 'first' wholly, 'second' partly", 1, 1, false, afterPage1, linesAfterPage1},
        {"page 1, the structure read before", 1, 1, true, afterPage1, linesAfterPage1},
        {"page 2: 'second' partly, 'third' wholly", 2, 1, false, afterPage2, linesAfterPage2},
        {"page 2, a count past the end", 2, 9, false, afterPage2, linesAfterPage2},
        {"every page", 1, 2, false, {}, {"stories 0\n", "\nparagraphs 0\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EditedBook book(structuredbook::Book(ThreeStories(), structuredbook::TwoStyles()));
        ASSERT_EQ(0, book.OpenCode);
        if (c.ReadFirst) {
            ASSERT_EQ(3u, book.Doc->GetStructureDoc()->GetStoryCount());
        }
        ASSERT_EQ(0, book.Editor->DeletePages(c.First, c.Count));
        CXPLStructureRoot* root = book.Doc->GetStructureDoc();
        ASSERT_NE(nullptr, root);
        EXPECT_EQ(c.Stories, StoryNames(*root));
        EXPECT_EQ(0u, FragmentsOffThePages(*book.Doc));
        const std::string edited = Outline(*book.Doc);
        for (const std::string& line : c.Lines)
            EXPECT_NE(std::string::npos, edited.find(line)) << line << " in\n" << edited;

        ASSERT_EQ(0, book.Editor->SaveWithFlags(1, 0, nullptr));
        book.Reopen();
        ASSERT_EQ(0, book.OpenCode);
        EXPECT_EQ(edited, Outline(*book.Doc));
        EXPECT_EQ(0u, FragmentsOffThePages(*book.Doc));
    }
}

TEST(StructureFollowsPages, PagesOfAnotherBookBringItsStoriesWhenBothBooksHaveAStructure)
{
    // The other book's story has a paragraph on each of its pages, in a
    // style of its own.
    druxgen::PieceStyleSpec quote;
    quote.ID = L"7";
    quote.Name = L"quote";
    quote.Fonts = {{L"Serif", L"10", L"", L"Italic", L""}};
    const druxgen::Book structured = structuredbook::Book(
        "<StructureRoot><Styles>Styles.xml</Styles>" +
            Story("imported", Paragraph("x", 1001, 1) + Paragraph("y", 1002, 22)) + "</StructureRoot>",
        {quote});

    struct Case {
        const char* Name;
        std::string Mine;  // this book's structure; empty: none
        bool OtherStructured;
        std::vector<std::string> Stories;
        std::vector<std::string> Lines;  // of the listed outline
        uint32_t Styles;
    };
    auto structure = [](const std::string& stories) {
        return "<StructureRoot><Styles>Styles.xml</Styles>" + stories + "</StructureRoot>";
    };
    const Case cases[] = {
        // "Alpha" and "Zeta" keep their text on the pages they came on.
        {"both books", TwoStories(), true, {"first", "second", "imported", "second"},
         {"story 1 \"second\": 1 paragraphs, 6 characters\n", "story 2 \"imported\": 2 paragraphs, 11 characters\n",
          "story 3 \"second\": 1 paragraphs, 8 characters\n", "\nparagraphs 6\n"},
         3},
        // A story beside the one that goes on past the insertion page is
        // not repeated after it.
        {"a story beside the one split",
         structure(Story("main", Paragraph("a", 1001, 1) + Paragraph("e", 1002, 21)) +
                   Story("aside", Paragraph("c", 1001, 3))),
         true, {"main", "aside", "imported", "main"},
         {"story 1 \"aside\": 1 paragraphs, 6 characters\n", "story 3 \"main\": 1 paragraphs, 8 characters\n",
          "\nparagraphs 5\n"},
         3},
        // A story without pages does not take the stories after it away.
        {"a story without pages",
         structure(Story("first", Paragraph("a", 1001, 1)) +
                   "<Story Name=\"blank\"><Section Name=\"blank body\"></Section></Story>" +
                   Story("later", Paragraph("c", 1001, 3))),
         true, {"first", "imported", "blank", "later"},
         {"story 3 \"later\": 1 paragraphs, 6 characters\n", "\nparagraphs 4\n"}, 3},
        {"the other book without", TwoStories(), false, {"first", "second"},
         {"story 1 \"second\": 2 paragraphs, 14 characters\n", "\nparagraphs 4\n"}, 2},
        {"this book without", "", true, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const bool hasStructure = !c.Mine.empty();
        const druxgen::Book mine =
            structuredbook::Book(hasStructure ? c.Mine : TwoStories(), structuredbook::TwoStyles());
        EditedBook book(hasStructure ? mine : WithoutStructurePart(mine, false));
        EditedBook other(c.OtherStructured ? structured : WithoutStructurePart(structured, false), "other.drux");
        ASSERT_EQ(0, book.OpenCode);
        ASSERT_EQ(0, other.OpenCode);
        // The other book's two pages become pages 2 and 3, between this
        // book's pages.
        ASSERT_EQ(0, book.Editor->InsertPagesFromFile(2, other.Path.c_str(), 1, 2));
        ASSERT_EQ(4u, book.Doc->PageCount);
        auto check = [&](const char* when) {
            SCOPED_TRACE(when);
            CXPLStructureRoot* root = book.Doc->GetStructureDoc();
            if (!hasStructure) {
                // No structure is begun for the other book's stories.
                EXPECT_EQ(nullptr, root);
                EXPECT_TRUE(book.Doc->StructureRoot.IsEmpty());
                return std::string();
            }
            EXPECT_NE(nullptr, root);
            if (root == nullptr)
                return std::string();
            EXPECT_EQ(c.Stories, StoryNames(*root));
            EXPECT_EQ(c.Styles, root->GetStyleTable()->GetStyleCount());
            EXPECT_EQ(0u, FragmentsOffThePages(*book.Doc));
            const std::string listed = Outline(*book.Doc);
            for (const std::string& line : c.Lines)
                EXPECT_NE(std::string::npos, listed.find(line)) << line << " in\n" << listed;
            return listed;
        };
        const std::string edited = check("edited");
        ASSERT_EQ(0, book.Editor->SaveWithFlags(1, 0, nullptr));
        book.Reopen();
        ASSERT_EQ(0, book.OpenCode);
        ASSERT_EQ(4u, book.Doc->PageCount);
        EXPECT_EQ(edited, check("reopened"));
    }
}

TEST(StructureFollowsPages, AStructureThatCannotBeReadLeavesThePageEditsStandingAndTheBookWhole)
{
    EditedBook other(structuredbook::Book(TwoStories(), structuredbook::TwoStyles()), "other.drux");
    ASSERT_EQ(0, other.OpenCode);
    {
        // The book names a structure part it does not hold: the pages go
        // in, and the answer says that the structure could not follow.
        EditedBook book(WithoutStructurePart(structuredbook::Book(TwoStories(), structuredbook::TwoStyles()), true));
        ASSERT_EQ(0, book.OpenCode);
        ASSERT_EQ(nullptr, book.Doc->GetStructureDoc());
        EXPECT_EQ(8, book.Editor->InsertPagesFromFile(3, other.Path.c_str(), 1, 2));
        EXPECT_EQ(4u, book.Doc->PageCount);
        EXPECT_EQ(0, book.Editor->DeletePages(1, 1));
        ASSERT_EQ(0, book.Editor->SaveWithFlags(1, 0, nullptr));
        book.Reopen();
        ASSERT_EQ(0, book.OpenCode);
        EXPECT_EQ(3u, book.Doc->PageCount);
        EXPECT_EQ(nullptr, book.Doc->GetStructureDoc());
    }
    // The part breaks inside its last story: the pages are inserted and
    // deleted, and the saved book keeps the part as it was stored.
    std::string broken = ThreeStories();
    broken.resize(broken.size() - std::string("</StructureRoot>").size());
    broken += "<Story Name=\"fourth\"><Section Name=\"x\"><Paragraph><Fragment PageID=";
    EditedBook book(structuredbook::Book(broken, structuredbook::TwoStyles()), "broken.drux");
    ASSERT_EQ(0, book.OpenCode);
    const std::vector<std::string> stored = StoryNames(*book.Doc->GetStructureDoc());
    ASSERT_EQ((std::vector<std::string>{"first", "second", "third"}), stored);
    EXPECT_EQ(0, book.Editor->InsertPagesFromFile(2, other.Path.c_str(), 1, 1));
    EXPECT_EQ(0, book.Editor->DeletePages(1, 1));
    EXPECT_EQ(2u, book.Doc->PageCount);
    ASSERT_EQ(0, book.Editor->SaveWithFlags(1, 0, nullptr));
    book.Reopen();
    ASSERT_EQ(0, book.OpenCode);
    EXPECT_EQ(2u, book.Doc->PageCount);
    EXPECT_EQ(stored, StoryNames(*book.Doc->GetStructureDoc()));
}

}  // namespace
