// The structure root of druxgen books opened through the kit: the document
// makes and loads it once, its style table comes from the part it names or
// stands in for a missing one, and its stories, outline, build flag and
// cache of built paragraphs behave as the reader expects.
#include <gtest/gtest.h>

#include "StructuredBookSupport.h"
#include "drux/core/XPLRoadMap.h"
#include "drux/text/structure/XPLStructureParser.h"
#include "drux/text/structure/XPLStructureView.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using structuredbook::Book;
using structuredbook::Structure;
using structuredbook::TwoStyles;

std::string TextParagraph(const char* name, int object)
{
    return std::string("<Paragraph Name=\"") + name + "\"><Fragment PageID=\"1001\"><Piece><ReferenceObjList>"
           "<ReferenceObj RefIDList=\"[" + std::to_string(object) + "]\"/></ReferenceObjList></Piece></Fragment>"
           "</Paragraph>";
}

std::string FourParagraphs()
{
    return TextParagraph("a", 1) + TextParagraph("b", 2) + TextParagraph("c", 3) + TextParagraph("d", 4);
}

TEST(StructureRoot, TheDocumentMakesItOnceAndRegistersIt)
{
    druxtest::OpenedBook book(Book(Structure(FourParagraphs(), true), TwoStyles()));
    ASSERT_EQ(0, book.OpenCode);
    CXPLStructureRoot* root = book.Face->GetStructureDoc();
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(root, book.Face->GetStructureDoc());
    EXPECT_EQ(root, book.Doc->Context->StructureRoot);
    EXPECT_EQ(52, root->GetObjectKind());
    EXPECT_EQ(static_cast<IXEKStructureDoc*>(root), root->QueryInterface(kXEKIIDStructureDoc));
    // The view is made on the first request and kept.
    void* view = root->QueryInterface(kXEKIIDStructureView);
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(view, root->QueryInterface(kXEKIIDStructureView));
    EXPECT_EQ(view, static_cast<IXEKStructureView*>(book.Doc->Context->GetStructureView()));
    EXPECT_EQ(nullptr, root->QueryInterface(9999));
    EXPECT_FALSE(root->IsEmpty());
    // The load read the start of the part only: Styles and the first
    // paragraph.
    ASSERT_NE(nullptr, root->GetStructureParser());
    EXPECT_EQ(1u, root->GetStructureParser()->GetCount());
    EXPECT_EQ(L"/Doc_1/Styles.xml", std::wstring(root->Styles.GetBuffer()));
    ASSERT_NE(nullptr, root->GetStyleTable());
    EXPECT_EQ(2u, root->GetStyleTable()->GetStyleCount());
    EXPECT_EQ(root->GetStyleTable(), XPLContextStyleTable(book.Doc->Context));
    EXPECT_TRUE(root->GetBuildFlag());
    EXPECT_EQ(1u, root->GetStoryCount());
    EXPECT_EQ(4u, root->GetStructureParser()->GetCount());
    // A second load answers the first one's result.
    EXPECT_EQ(0, root->Load());
    EXPECT_EQ(4u, root->GetStructureParser()->GetCount());
}

TEST(StructureRoot, ADocumentWithoutAReadableStructureHasNone)
{
    druxtest::OpenedBook plain(druxtest::PagedBook(1));
    ASSERT_EQ(0, plain.OpenCode);
    EXPECT_EQ(nullptr, plain.Face->GetStructureDoc());

    // A structure part that is named but cannot be read: no structure, and
    // the context keeps none; the next request tries again.
    druxgen::Book book = Book(Structure(FourParagraphs()));
    book.Parts.erase(std::remove_if(book.Parts.begin(), book.Parts.end(),
                                    [](const druxgen::Part& part) { return part.Path == structuredbook::kStructurePath; }),
                     book.Parts.end());
    druxtest::OpenedBook missing(book);
    ASSERT_EQ(0, missing.OpenCode);
    EXPECT_EQ(nullptr, missing.Face->GetStructureDoc());
    EXPECT_EQ(nullptr, missing.Doc->Context->StructureRoot);
    EXPECT_EQ(nullptr, missing.Face->GetStructureDoc());
}

TEST(StructureRoot, AMissingStylesPartGivesAnEmptyTableForItsPath)
{
    druxtest::OpenedBook book(Book(Structure(FourParagraphs(), true)));
    ASSERT_EQ(0, book.OpenCode);
    CXPLStructureRoot* root = book.Face->GetStructureDoc();
    ASSERT_NE(nullptr, root);
    ASSERT_NE(nullptr, root->GetStyleTable());
    EXPECT_EQ(0u, root->GetStyleTable()->GetStyleCount());
    EXPECT_EQ(L"/Doc_1/Styles.xml", std::wstring(root->GetStyleTable()->PartPath.GetBuffer()));
    std::vector<CUnicodeString> paths;
    root->CollectPartLocations(paths);
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(L"/Doc_1/Styles.xml", std::wstring(paths[0].GetBuffer()));
}

TEST(StructureRoot, WithoutStylesTheEditorMakesATableWithANewPart)
{
    druxtest::OpenedBook book(Book(Structure(FourParagraphs())));
    ASSERT_EQ(0, book.OpenCode);
    CXPLStructureRoot* root = book.Face->GetStructureDoc();
    ASSERT_NE(nullptr, root);
    ASSERT_NE(nullptr, root->GetStyleTable());
    EXPECT_EQ(0u, root->GetStyleTable()->GetStyleCount());
    EXPECT_EQ(L"/Doc_1/StyleTable.xml", std::wstring(root->Styles.GetBuffer()));
    EXPECT_EQ(root->Styles, root->GetStyleTable()->PartPath);
    ASSERT_TRUE(root->HasEditor());
    EXPECT_TRUE(root->GetEditor()->IsModified());
}

TEST(StructureRoot, WithoutStylesAndWithoutEditingTheTableHasNoPart)
{
    structuretest::StructureDocument doc(0x103);
    doc.PutPart(structuretest::kStructurePart, structuretest::StructureWith("<Paragraph Name=\"p\"/>"));
    druxtest::RefusingOwner owner;
    owner.Context = &doc.Document.Context();
    CXPLStructureRoot root(nullptr, 0, structuretest::kStructurePart);
    root.SetOwner(&owner);
    doc.Document.Context().StructureRoot = &root;
    ASSERT_EQ(0, root.Load());
    ASSERT_NE(nullptr, root.GetStyleTable());
    EXPECT_TRUE(root.GetStyleTable()->PartPath.IsEmpty());
    EXPECT_TRUE(root.Styles.IsEmpty());
    EXPECT_FALSE(root.HasEditor());
    EXPECT_EQ(nullptr, root.QueryInterface(kXEKIIDStructureDocEditor));
    std::vector<CUnicodeString> paths;
    root.CollectPartLocations(paths);
    EXPECT_TRUE(paths.empty());
    EXPECT_FALSE(root.IsComplete());
    doc.Document.Context().StructureRoot = &doc.Root;
}

TEST(StructureRoot, LoadCodesAndTheSecondLoadRepeatsTheFirst)
{
    CXPLStructureRoot alone;
    EXPECT_EQ(kXPLRootNoSource, alone.Load());
    EXPECT_TRUE(alone.IsEmpty());
    EXPECT_EQ(kXPLRootAutoBuildNoSource, alone.AutoBuild());

    CXPLStructureRoot unnamed(nullptr, 0, CUnicodeString());
    EXPECT_EQ(kXPLRootNoPart, unnamed.Load());
    EXPECT_EQ(kXPLRootNoPart, unnamed.Load());
    // Never started, its parser reports a finished structure without
    // paragraphs.
    EXPECT_TRUE(unnamed.IsEmpty());
    EXPECT_EQ(0u, unnamed.GetStoryCount());

    structuretest::StructureDocument doc(0x103);
    CXPLStructureRoot broken(nullptr, 0, structuretest::kStructurePart);
    broken.Context = &doc.Document.Context();
    doc.PutPart(structuretest::kStructurePart, "<StructureRoot><Story");
    EXPECT_EQ(kXPLParserStartFailed, broken.Load());
    // A readable part now changes nothing: the load ran once.
    doc.PutPart(structuretest::kStructurePart, structuretest::StructureWith("<Paragraph/>"));
    EXPECT_EQ(kXPLParserStartFailed, broken.Load());
    EXPECT_TRUE(broken.IsEmpty());
}

TEST(StructureRoot, StoriesAndTheOutlineReadTheWholePart)
{
    const std::string structure =
        "<StructureRoot><Story Name=\"One\"><Section Name=\"Intro\">" + TextParagraph("a", 1) +
        "<SubSection Name=\"Deep\">" + TextParagraph("b", 2) + "<SubSection Name=\"Deeper\">" +
        TextParagraph("c", 3) + "</SubSection></SubSection></Section></Story><Story Name=\"Two\">"
        "<Section Name=\"Body\">" + TextParagraph("d", 4) + "</Section></Story></StructureRoot>";
    druxtest::OpenedBook book(Book(structure));
    ASSERT_EQ(0, book.OpenCode);
    CXPLStructureRoot* root = book.Face->GetStructureDoc();
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(1u, root->GetStructureParser()->GetCount());

    XEK_OUTLINEENTRY* entries = nullptr;
    int32_t count = 0;
    ASSERT_EQ(0, root->GetOutline(&entries, &count));
    EXPECT_EQ(4u, root->GetStructureParser()->GetCount());
    struct Expected {
        int32_t Kind, Depth;
        const wchar_t* Title;
    };
    const std::vector<Expected> expected = {
        {0, 0, L"One"}, {1, 1, L"Intro"}, {1, 2, L"Deep"}, {1, 3, L"Deeper"}, {0, 0, L"Two"}, {1, 1, L"Body"}};
    ASSERT_EQ(static_cast<int32_t>(expected.size()), count);
    for (int32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].Kind, entries[i].Kind);
        EXPECT_EQ(i, entries[i].Index);
        EXPECT_EQ(expected[i].Depth, entries[i].Depth);
        ASSERT_NE(nullptr, entries[i].Title);
        EXPECT_EQ(std::wstring(expected[i].Title), entries[i].Title);
    }
    root->FreeOutline(entries);

    EXPECT_EQ(2u, root->GetStoryCount());
    ASSERT_NE(nullptr, root->GetStory(1));
    EXPECT_EQ(std::wstring(L"Two"), root->GetStory(1)->GetName());
    EXPECT_EQ(nullptr, root->GetStory(2));
    EXPECT_EQ(nullptr, root->GetStory(0xFFFFFFFFu));
    EXPECT_EQ(5, root->GetOutline(nullptr, &count));
}

TEST(StructureRoot, AStructureWithoutStoriesHasAnEmptyOutline)
{
    druxtest::OpenedBook book(Book("<StructureRoot/>"));
    ASSERT_EQ(0, book.OpenCode);
    CXPLStructureRoot* root = book.Face->GetStructureDoc();
    ASSERT_NE(nullptr, root);
    EXPECT_TRUE(root->IsEmpty());
    XEK_OUTLINEENTRY* entries = reinterpret_cast<XEK_OUTLINEENTRY*>(1);
    int32_t count = -1;
    EXPECT_EQ(0, root->GetOutline(&entries, &count));
    EXPECT_EQ(nullptr, entries);
    EXPECT_EQ(0, count);
    EXPECT_EQ(0u, root->GetStoryCount());
    EXPECT_EQ(nullptr, root->GetStory(0));
    EXPECT_TRUE(root->IsComplete());

    // The built structure has no outline.
    CXPLStructureRoot built(nullptr, 1, CUnicodeString());
    EXPECT_EQ(kXPLRootNoOutline, built.GetOutline(&entries, &count));
    EXPECT_EQ(kXPLRootNoPageComponents, [&] {
        std::vector<CXPLFragmentComponent*> components;
        return built.CollectPageComponents(1001, components);
    }());
}

TEST(StructureRoot, TheBuildFlagKeepsOrDropsTheBuiltParagraphs)
{
    druxtest::OpenedBook book(Book(Structure(FourParagraphs())));
    ASSERT_EQ(0, book.OpenCode);
    CXPLStructureRoot* root = book.Face->GetStructureDoc();
    ASSERT_NE(nullptr, root);
    CXPLPageHolder holder(book.Doc);
    IXPLStructureParser* source = root->GetStructureParser();
    ASSERT_EQ(0, source->Prepare(1, &holder));
    IXPLParagraph* first = root->GetParagraph(&holder, 0);
    IXPLParagraph* second = root->GetParagraph(&holder, 1);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    ASSERT_NE(nullptr, first->GetDispPieces());
    EXPECT_EQ(6u, first->GetCharCount());    // "Alpha" and its end
    EXPECT_EQ(11u, root->Cache.GetTotal());  // and "Beta" with its end
    EXPECT_EQ(nullptr, root->GetParagraph(&holder, 4));

    root->SetBuildFlag(true);
    EXPECT_NE(nullptr, first->GetDispPieces());
    EXPECT_EQ(2u, root->Cache.GetCount());

    root->SetBuildFlag(false);
    EXPECT_FALSE(root->GetBuildFlag());
    EXPECT_EQ(nullptr, first->GetDispPieces());
    EXPECT_EQ(nullptr, second->GetDispPieces());
    EXPECT_EQ(0u, root->Cache.GetCount());
    EXPECT_EQ(first, root->GetParagraph(&holder, 0));
    EXPECT_NE(nullptr, first->GetDispPieces());

    EXPECT_EQ(0, root->Reset());
    EXPECT_EQ(nullptr, first->GetDispPieces());
}

TEST(StructureRoot, PageComponentsComeFromEveryParagraphOnThePage)
{
    druxtest::OpenedBook book(Book(Structure(FourParagraphs() +
                                             "<Paragraph Name=\"e\"><Fragment PageID=\"1002\"><Piece>"
                                             "<ReferenceObjList><ReferenceObj RefIDList=\"[21]\"/>"
                                             "</ReferenceObjList></Piece></Fragment></Paragraph>")));
    ASSERT_EQ(0, book.OpenCode);
    CXPLStructureRoot* root = book.Face->GetStructureDoc();
    ASSERT_NE(nullptr, root);
    std::vector<CXPLFragmentComponent*> components;
    ASSERT_EQ(0, root->CollectPageComponents(1001, components));
    EXPECT_EQ(4u, components.size());
    components.clear();
    ASSERT_EQ(0, root->CollectPageComponents(1002, components));
    ASSERT_EQ(1u, components.size());
    // One that is also recorded for the page is listed once.
    root->AddPageComponent(1002, components[0]);
    components.clear();
    ASSERT_EQ(0, root->CollectPageComponents(1002, components));
    EXPECT_EQ(1u, components.size());
    root->RemovePageComponent(components[0]);
}

// A paragraph of a fixed size once built, for the cache's budget.
class SizedParagraph : public IXPLParagraph {
public:
    explicit SizedParagraph(uint32_t size) : m_size(size) {}
    std::vector<CXPLDispPiece*>* BuildDispPieces(CXPLPageHolder*, bool) override
    {
        m_count = m_size;
        return &m_pieces;
    }
    std::vector<CXPLDispPiece*>* GetDispPieces() override { return m_count != 0 ? &m_pieces : nullptr; }
    void FreeDispPieces() override { m_count = 0; }
    uint32_t GetCharCount() override { return m_count; }
    uint64_t GetCacheSize() const override { return m_count; }
    void Unload() override { FreeDispPieces(); }
    bool StartsOnPage(int64_t) override { return false; }
    bool ContainsPage(int64_t) override { return false; }
    bool HitTest(int64_t, double*, uint32_t*, double, double) override { return false; }
    bool LocateUnit(CXPLPage*, int64_t, int64_t, const XPLDispSourceRef*, uint32_t*) override { return false; }
    bool GetPageCharOffset(int64_t, uint32_t*) override { return false; }
    int GetCharPosition(uint32_t, int64_t*, __DK_POS*) override { return 1; }
    int LocateChar(CXPLPageHolder*, uint32_t, int64_t*, XPLDispSourceRef*) override { return 1; }
    bool EndsWithPageBreak() override { return false; }
    IXEKFragmentComp* GetComponentAtChar(uint32_t) override { return nullptr; }

private:
    uint32_t m_size;
    uint32_t m_count = 0;
    std::vector<CXPLDispPiece*> m_pieces;
};

class SizedSource : public IXPLStructureParser {
public:
    SizedSource(size_t count, uint32_t size)
    {
        for (size_t i = 0; i < count; ++i)
            Paragraphs.push_back(std::make_unique<SizedParagraph>(size));
    }
    int Start(CXPLStructureRoot*) override { return 0; }
    bool IsFinished() override { return true; }
    int Prepare(uint32_t index, CXPLPageHolder*) override { return index < Paragraphs.size() ? 0 : 1; }
    int PrepareAll(CXPLPageHolder*) override { return 0; }
    bool IsEmpty() override { return Paragraphs.empty(); }
    uint32_t GetCount() override { return static_cast<uint32_t>(Paragraphs.size()); }
    IXPLParagraph* GetParagraph(uint32_t index) override
    {
        return index < Paragraphs.size() ? Paragraphs[index].get() : nullptr;
    }
    int AddParagraph(CXPLParagraph*) override { return 0; }

    std::vector<std::unique_ptr<SizedParagraph>> Paragraphs;
};

TEST(StructureRoot, TheCacheOfBuiltParagraphsStaysWithinItsBudget)
{
    SizedSource source(10, 30000);
    CXPLStructureRoot root;
    root.SetStructureParser(&source);
    // The budget is at least 65,536 elements; the trim comes before the
    // paragraph asked for joins.
    for (uint32_t i = 0; i < 10; ++i) {
        ASSERT_NE(nullptr, root.GetParagraph(nullptr, i));
        EXPECT_LE(root.Cache.GetTotal(), 65536u + 30000u);
    }
    for (uint32_t i = 0; i < 7; ++i)
        EXPECT_EQ(nullptr, source.Paragraphs[i]->GetDispPieces()) << i;
    for (uint32_t i = 7; i < 10; ++i)
        EXPECT_NE(nullptr, source.Paragraphs[i]->GetDispPieces()) << i;

    // Twice the larger of the last collection and page: 100,000 keeps the
    // three built and adds the fourth.
    root.PieceElements = 20000;
    root.PageElements = 50000;
    root.GetParagraph(nullptr, 0);
    EXPECT_EQ(120000u, root.Cache.GetTotal());
    EXPECT_NE(nullptr, source.Paragraphs[7]->GetDispPieces());
    // A paragraph used again is the most recent (7 is trimmed first and
    // built again here): at the floor budget the next trim drops 8 and 9.
    root.GetParagraph(nullptr, 7);
    root.PageElements = 0;
    root.PieceElements = 0;
    root.GetParagraph(nullptr, 1);
    EXPECT_NE(nullptr, source.Paragraphs[7]->GetDispPieces());
    EXPECT_EQ(nullptr, source.Paragraphs[8]->GetDispPieces());
    EXPECT_EQ(nullptr, source.Paragraphs[9]->GetDispPieces());
    root.SetStructureParser(nullptr);
}

}  // namespace
