// Pagination over windows of the pieces: the flow layout engine lays each
// page out over the pieces from the page's start on, as few as the page
// needs, and finds the same pages as when every page reads all the pieces:
// long paragraphs of words in three languages and two styles, with line
// breaks, drawings, a table between them, hyphenation and vertical text,
// and paragraphs that are one run of text, whose pages are laid out over the
// text they need with the language guessed over all of the run.
#include <gtest/gtest.h>

#include "StructuredBookSupport.h"
#include "drux/pages/XPLPageHolder.h"
#include "drux/reflow/XPLDispPiece.h"
#include "drux/reflow/XPLFlowLayoutEngine.h"
#include "drux/text/XPLStyleTable.h"
#include "drux/text/structure/XPLParagraph.h"
#include "drux/text/structure/XPLStructureParser.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "reflow/LanguageData.h"
#include "reflow/VeskResourceFolder.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// The layout library's language data and hyphenation patterns read from the
// build's resource bundle while the object lives (the kit starts the library
// over a folder without them): paragraphs are guessed English, German or
// Chinese, and hyphenated by their language.
class WindowTestLanguages {
public:
    WindowTestLanguages() : m_folder(VeskGetResourceFolder())
    {
        const std::string bundle = std::string(LECTRA_RESOURCE_BUNDLE_DIR) + "/";
        VeskSetResourceFolder(std::wstring(bundle.begin(), bundle.end()));
        Loaded = LoadLanguageData() == 1;
    }
    ~WindowTestLanguages()
    {
        ReleaseLanguageData();
        VeskSetResourceFolder(m_folder);
        if (!m_folder.empty())
            LoadLanguageData();
    }
    WindowTestLanguages(const WindowTestLanguages&) = delete;
    WindowTestLanguages& operator=(const WindowTestLanguages&) = delete;

    bool Loaded = false;

private:
    std::wstring m_folder;
};

// Objects 1 to 4 place the texts 10 to 13, object 7 the drawing 500 (as in the
// structured test book).
druxgen::Book WindowTestBook(const std::string& paragraphs)
{
    using textpagetest::Placed;
    const std::vector<druxgen::Element> paths = {druxgen::Element{
        L"Paths", {}, L"",
        {druxgen::Element{L"Path", {{L"ID", L"500"}, {L"Fill", L"true"}}, L"",
                          {druxgen::Element{L"AbbreviatedData", {}, L"R 0 0 20 10", {}}}}}}};
    druxgen::Book book = textpagetest::TextBook(
        {Placed(10, L"the reader turns another page of the long story and goes on reading it ", 10, 20),
         Placed(11,
                L"Die Donaudampfschifffahrtsgesellschaft \u00fcbernimmt f\u00fcr Kapit\u00e4nswitwen die "
                L"Versicherung der Schifffahrt auf der Donau und gew\u00e4hrleistet Zuverl\u00e4ssigkeit ",
                10, 60),
         Placed(12, L"\u957f\u7bc7\u5c0f\u8bf4\u7684\u4e00\u6bb5\u6587\u5b57\u6ca1\u6709\u5206\u6bb5\u201c\u6807\u8bb0\u201d"
                    L"\uff0c\u8bfb\u8005\u4e00\u9875\u4e00\u9875\u5730\u7ffb\u4e0b\u53bb\u3002",
                10, 100),
         Placed(13, L"hyphenation characterises unquestionably extraordinary paragraphs ", 10, 140)},
        L"0 0 210 297", paths, {structuredbook::ObjectItem(7, 500, L"1 0 0 1 10 250")});
    druxgen::Document& document = book.Documents[0];
    document.StructureRoot = structuredbook::kStructureName;
    const std::string structure = structuredbook::Structure(paragraphs, true);
    book.Parts.push_back(
        druxgen::Part{structuredbook::kStructurePath, druxgen::Bytes(structure.begin(), structure.end())});
    druxgen::Part styles{structuredbook::kStylesPath, {}};
    // The body style indents a paragraph's first line.
    std::vector<druxgen::PieceStyleSpec> specs = structuredbook::TwoStyles();
    specs[0].Indent = L"2";
    EXPECT_EQ("", druxgen::ElementPartBytes(druxgen::StyleTableElement(specs), styles.Data));
    book.Parts.push_back(std::move(styles));
    return book;
}

std::string WindowTestPiece(int object, int style = 1)
{
    return std::string("<Piece") + (style > 0 ? " StyleID=\"" + std::to_string(style) + "\"" : "") +
           "><ReferenceObjList><ReferenceObj RefIDList=\"[" + std::to_string(object) + "]\"/></ReferenceObjList></Piece>";
}

// One paragraph of `cycles` times the four texts, the first and the third
// in the body style, the second and the fourth in the heading style; every `lineEvery`th cycle ends with a line
// break and every `drawingEvery`th holds the drawing (0: none).
std::string WindowTestParagraph(int cycles, int lineEvery, int drawingEvery)
{
    std::string pieces;
    for (int i = 0; i < cycles; ++i) {
        pieces += WindowTestPiece(1) + WindowTestPiece(2, 2) + WindowTestPiece(3);
        if (drawingEvery > 0 && i % drawingEvery == drawingEvery - 1)
            pieces += WindowTestPiece(7);
        pieces += WindowTestPiece(4, 2);
        if (lineEvery > 0 && i % lineEvery == lineEvery - 1)
            pieces += "<Marker Type=\"NewLine\"/>";
    }
    return "<Paragraph><Fragment PageID=\"1001\">" + pieces + "</Fragment></Paragraph>";
}

// English words, then a German text four times as long, in one paragraph:
// a page in the English part breaks its lines by the language of all that
// follows it.
std::string WindowTestTwoLanguages()
{
    std::string pieces;
    for (int i = 0; i < 12; ++i)
        pieces += WindowTestPiece(1) + WindowTestPiece(4);
    for (int i = 0; i < 40; ++i)
        pieces += WindowTestPiece(2);
    return "<Paragraph><Fragment PageID=\"1001\">" + pieces + "</Fragment></Paragraph>";
}

// One run of text (no line break, drawing or table in it): German, then
// English, then Chinese twice as long. The language of a page is guessed
// over all the run from its start, German, English or Chinese as the pages
// go on.
std::string WindowTestLanguageRun()
{
    std::string pieces;
    for (int i = 0; i < 30; ++i)
        pieces += WindowTestPiece(2);
    for (int i = 0; i < 40; ++i)
        pieces += WindowTestPiece(1, 2);
    for (int i = 0; i < 80; ++i)
        pieces += WindowTestPiece(3);
    return "<Paragraph><Fragment PageID=\"1001\">" + pieces + "</Fragment></Paragraph>";
}

std::string WindowTestTable()
{
    const std::string cell = "<Cell><RefPageObj PageID=\"1001\" RefIDList=\"[2]\"/></Cell>";
    return "<Paragraph><Table ColCount=\"2\"><RowGroup><Row>" + cell + cell + "</Row><Row>" + cell + cell +
           "</Row></RowGroup></Table></Paragraph>";
}

struct WindowTestPage {
    int32_t Start = 0;
    int32_t Laid = 0;
    bool Full = false;
    bool operator==(const WindowTestPage& other) const
    {
        return Start == other.Start && Laid == other.Laid && Full == other.Full;
    }
};

// The paragraphs' pieces, each with the element offset of its start.
struct WindowTestPieces {
    std::vector<std::vector<CXPLDispPiece*>> Paragraphs;
    std::vector<int64_t> Starts;
    int64_t Total = 0;
};

// Every page from the beginning by one engine over the root's context, each
// laid out as the structure view lays it: over the pieces from the
// paragraph of its start on, the start counted in that paragraph.
std::vector<WindowTestPage> WindowTestPages(CXPLStructureRoot& root, CXPLPageHolder& holder,
                                            const WindowTestPieces& book, double width, double height, bool windows,
                                            uint32_t* windowsLaid = nullptr)
{
    CXPLFlowLayoutEngine engine(root.Context);
    engine.Width = width;
    engine.Height = height;
    engine.Scale = 1;
    engine.Resolution = 96;
    engine.WindowedPages = windows;
    std::vector<WindowTestPage> pages;
    std::vector<CXPLDispPiece*> pieces;
    int64_t start = 0;
    size_t first = 0;
    for (int page = 0; page < 1000 && start < book.Total; ++page) {
        while (first + 1 < book.Starts.size() && book.Starts[first + 1] <= start)
            ++first;
        pieces.clear();
        for (size_t i = first; i < book.Paragraphs.size(); ++i)
            pieces.insert(pieces.end(), book.Paragraphs[i].begin(), book.Paragraphs[i].end());
        WindowTestPage found{int32_t(start), 0, false};
        EXPECT_EQ(0, engine.LayoutPage(&holder, &pieces, int32_t(start - book.Starts[first]), &found.Laid,
                                       &found.Full))
            << page;
        // A page that takes nothing but is full passes one element, as
        // the structure view does.
        if (found.Full && found.Laid <= 0)
            found.Laid = 1;
        if (found.Laid <= 0)
            break;
        pages.push_back(found);
        start += found.Laid;
    }
    if (windowsLaid != nullptr)
        *windowsLaid = engine.WindowsLaid;
    return pages;
}

TEST(FlowPageWindows, EveryPageOverAWindowOfThePiecesIsThePageAllThePiecesGive)
{
    struct Case {
        const char* what;
        std::string paragraphs;
        double width;
        double height;
        int32_t writingMode;
        int32_t hyphenation;
    };
    const std::string words = WindowTestParagraph(25, 7, 0);
    const std::string drawings = WindowTestParagraph(25, 0, 3);
    const std::string oneRun = WindowTestParagraph(25, 0, 0);
    const Case cases[] = {
        {"words, line breaks, two styles", words, 200, 240, 0, 0},
        {"words hyphenated by their language", words, 170, 300, 0, 1},
        {"English before German, hyphenated by the language", WindowTestTwoLanguages(), 150, 200, 0, 1},
        {"words and drawings, without line breaks", drawings, 200, 240, 0, 0},
        {"a table between two long paragraphs", words + WindowTestTable() + drawings, 200, 240, 0, 2},
        {"vertical text", words + WindowTestTable() + drawings, 240, 200, 1, 0},
        {"the many pieces of drawings and words", structuredbook::ParagraphOfManyPieces(150), 200, 240, 0, 0},
        {"one run of words in three languages", oneRun, 200, 240, 0, 0},
        {"one run of words hyphenated by its language", oneRun, 170, 300, 0, 1},
        {"one run in vertical text", oneRun, 240, 200, 1, 0},
        {"one run, its language changing along it, hyphenated", WindowTestLanguageRun(), 170, 240, 0, 1},
        {"one run, its language changing, in vertical text", WindowTestLanguageRun(), 240, 200, 1, 1},
        {"one run followed by a table", oneRun + WindowTestTable() + words, 200, 240, 0, 2},
    };
    // Cases of the same paragraphs follow each other and share one opened
    // book: each sets its writing mode and hyphenation and resets the
    // structure, as a reader changing the settings of an open book does.
    std::unique_ptr<druxtest::OpenedBook> opened;
    std::unique_ptr<WindowTestLanguages> languages;
    const std::string* openedFor = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (openedFor == nullptr || *openedFor != c.paragraphs) {
            languages.reset();
            opened.reset();
            opened = std::make_unique<druxtest::OpenedBook>(WindowTestBook(c.paragraphs));
            openedFor = &c.paragraphs;
            ASSERT_NE(nullptr, opened->Face);
            // After the kit's start, which the book's closing ends.
            languages = std::make_unique<WindowTestLanguages>();
            ASSERT_TRUE(languages->Loaded);
        }
        CXPLStructureRoot* root = opened->Face->GetStructureDoc();
        ASSERT_NE(nullptr, root);
        ASSERT_NE(nullptr, root->GetStyleTable());
        root->GetStyleTable()->SetWritingMode(c.writingMode);
        root->GetStyleTable()->SetHyphenationOption(c.hyphenation);
        root->Reset();
        CEosAutoRWLock guard(root->GetLock(), CEosAutoRWLock::kWrite);
        CXPLPageHolder holder(opened->Doc);
        IXPLStructureParser* source = root->GetStructureParser();
        ASSERT_NE(nullptr, source);
        source->PrepareAll(&holder);
        // The cache keeps every paragraph while the pages are laid out.
        root->PieceElements = UINT32_MAX / 2;
        WindowTestPieces book;
        for (uint32_t i = 0; i < source->GetCount(); ++i) {
            IXPLParagraph* paragraph = root->GetParagraph(&holder, i);
            ASSERT_NE(nullptr, paragraph);
            ASSERT_NE(nullptr, paragraph->GetDispPieces());
            book.Paragraphs.push_back(*paragraph->GetDispPieces());
            book.Starts.push_back(book.Total);
            book.Total += paragraph->GetCharCount();
        }
        const std::vector<WindowTestPage> whole = WindowTestPages(*root, holder, book, c.width, c.height, false);
        uint32_t windows = 0;
        const std::vector<WindowTestPage> windowed =
            WindowTestPages(*root, holder, book, c.width, c.height, true, &windows);
        root->PieceElements = 0;
        // Many pages, each of a small part of the pieces, up to their end.
        ASSERT_GT(whole.size(), 20u);
        EXPECT_GE(int64_t(whole.back().Start) + whole.back().Laid, book.Total);
        ASSERT_EQ(whole.size(), windowed.size());
        for (size_t page = 0; page < whole.size(); ++page) {
            ASSERT_EQ(whole[page], windowed[page]) << "page " << page << " from " << whole[page].Start << ": "
                                                   << whole[page].Laid << " against " << windowed[page].Laid;
        }
        // A page is laid out again over a larger window now and then, not
        // as a rule: also in vertical text, where quotation marks keep the
        // page's language from being handed to the processor, its first
        // window holds the span the processor guesses the language over.
        EXPECT_LE(windows, windowed.size() + windowed.size() / 4);
    }
}

}  // namespace
