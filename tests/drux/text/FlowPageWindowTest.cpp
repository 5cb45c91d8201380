// Pagination over windows of the pieces: the flow layout engine lays each
// page out over the pieces from the page's start on, as few as the page
// needs, and finds the same pages as when every page reads all the pieces:
// long paragraphs of words in three languages and two styles, with line
// breaks, drawings, a table between them, hyphenation and vertical text,
// and paragraphs that are one run of text, whose pages are laid out over the
// text they need with the language guessed over all of the run. Reflowed
// pages drawn from the structure take a run's kept layout where its items
// are those laid out before, and give the pages the layout gives afresh,
// also after the styles, the text, the size or the scale change.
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

#include <algorithm>
#include <functional>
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
// go on. `tenths`: its size in tenths of 150 pieces.
std::string WindowTestLanguageRun(int tenths = 10)
{
    std::string pieces;
    for (int i = 0; i < 3 * tenths; ++i)
        pieces += WindowTestPiece(2);
    for (int i = 0; i < 4 * tenths; ++i)
        pieces += WindowTestPiece(1, 2);
    for (int i = 0; i < 8 * tenths; ++i)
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

// A book of the paragraphs, laid out on pages of the size with the writing
// mode and hyphenation.
struct WindowTestCase {
    const char* what;
    std::string paragraphs;
    double width;
    double height;
    int32_t writingMode;
    int32_t hyphenation;
};

TEST(FlowPageWindows, EveryPageOverAWindowOfThePiecesIsThePageAllThePiecesGive)
{
    const std::string words = WindowTestParagraph(25, 7, 0);
    const std::string drawings = WindowTestParagraph(25, 0, 3);
    const std::string oneRun = WindowTestParagraph(25, 0, 0);
    const WindowTestCase cases[] = {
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
    for (const WindowTestCase& c : cases) {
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

// A reflowed page as RenderPage lays it out: its result and the engine's
// glyphs, lines, bands and matrix of the window laid out for it.
struct TurnTestPage {
    int Code = -1;
    __DK_FLOWRENDERRESULT Result;
    std::vector<XPL_FLOWGLYPH> Glyphs;
    std::vector<XPL_FLOWLINE> Lines;
    std::vector<XPL_FLOWBAND> Bands;
    __DK_MATRIX Matrix{1, 0, 0, 1, 0, 0};
};

bool TurnTestSameGlyph(const XPL_FLOWGLYPH& a, const XPL_FLOWGLYPH& b)
{
    return a.X == b.X && a.Y == b.Y && a.Left == b.Left && a.Top == b.Top && a.Right == b.Right &&
           a.Bottom == b.Bottom && a.CharCode == b.CharCode && a.GlyphIndex == b.GlyphIndex && a.HScale == b.HScale &&
           a.Visible == b.Visible && a.ObjectRotation == b.ObjectRotation && a.GlyphRotation == b.GlyphRotation;
}

// Where two pages differ ("" when they do not).
std::string TurnTestDifference(const TurnTestPage& a, const TurnTestPage& b)
{
    if (a.Code != b.Code)
        return "code " + std::to_string(a.Code) + " against " + std::to_string(b.Code);
    if (!(a.Result == b.Result))
        return "result: " + std::to_string(a.Result.nRowCount) + " rows to " +
               std::to_string(a.Result.posEnd.nParaIndex) + ":" + std::to_string(a.Result.posEnd.nElemIndex) +
               " against " + std::to_string(b.Result.nRowCount) + " rows to " +
               std::to_string(b.Result.posEnd.nParaIndex) + ":" + std::to_string(b.Result.posEnd.nElemIndex);
    if (a.Glyphs.size() != b.Glyphs.size() || a.Lines.size() != b.Lines.size() || a.Bands.size() != b.Bands.size())
        return "sizes";
    for (size_t i = 0; i < a.Glyphs.size(); ++i) {
        if (!TurnTestSameGlyph(a.Glyphs[i], b.Glyphs[i]))
            return "glyph " + std::to_string(i);
    }
    for (size_t i = 0; i < a.Lines.size(); ++i) {
        const XPL_FLOWLINE& x = a.Lines[i];
        const XPL_FLOWLINE& y = b.Lines[i];
        if (x.First != y.First || x.Count != y.Count || x.Left != y.Left || x.Right != y.Right || x.Top != y.Top ||
            x.Bottom != y.Bottom || x.Attached != y.Attached || !TurnTestSameGlyph(x.EndGlyph, y.EndGlyph))
            return "line " + std::to_string(i);
    }
    for (size_t i = 0; i < a.Bands.size(); ++i) {
        const XPL_FLOWBAND& x = a.Bands[i];
        const XPL_FLOWBAND& y = b.Bands[i];
        if (x.Top != y.Top || x.Bottom != y.Bottom || x.LineCount != y.LineCount || x.Flag != y.Flag)
            return "band " + std::to_string(i);
    }
    const __DK_MATRIX& m = a.Matrix;
    const __DK_MATRIX& n = b.Matrix;
    if (m.a != n.a || m.b != n.b || m.c != n.c || m.d != n.d || m.e != n.e || m.f != n.f)
        return "matrix";
    return "";
}

// The book's reflowed pages at one size, forward from a position or back
// from it, as a reader turns them.
struct TurnTestReader {
    CXPLStructureRoot* Root = nullptr;
    double Width = 200;
    double Height = 240;
    double Scale = 1;
    bool Vertical = false;

    TurnTestPage Turn(__DK_FLOWPOSITION start, bool backward, bool reuse) const
    {
        __DK_FLOWRENDEROPTION option;
        option.rcPaint = {0, 0, Width, Height};
        option.posStart = start;
        option.dScale = Scale;
        option.bLayoutOnly = true;
        option.nAlignMode = backward ? 1 : 2;
        option.dStartOffset = Vertical ? (backward ? 0 : Width) : (backward ? Height : 0);
        CXPLFlowLayoutEngine* engine = Root->GetLayoutEngine();
        engine->ReuseRunLayouts = reuse;
        TurnTestPage page;
        page.Code = Root->RenderPage(&option, &page.Result);
        page.Glyphs = engine->Glyphs;
        page.Lines = engine->Lines;
        page.Bands = engine->Bands;
        page.Matrix = engine->DeviceMatrix;
        engine->ReuseRunLayouts = true;
        return page;
    }
    // The page with the kept layouts, checked against the page laid out
    // afresh right after it.
    TurnTestPage Checked(__DK_FLOWPOSITION start, bool backward, const std::string& what) const
    {
        const TurnTestPage page = Turn(start, backward, true);
        const TurnTestPage fresh = Turn(start, backward, false);
        EXPECT_EQ("", TurnTestDifference(page, fresh))
            << what << ", from " << start.nParaIndex << ":" << start.nElemIndex << (backward ? " back" : "");
        return page;
    }
    // `count` pages forward from the start, each checked; the start after
    // the last.
    __DK_FLOWPOSITION Forward(__DK_FLOWPOSITION start, int count, const std::string& what) const
    {
        for (int i = 0; i < count; ++i) {
            const TurnTestPage page = Checked(start, false, what);
            if (page.Code != 0 || page.Result.bDocEnd)
                break;
            start = page.Result.posEnd;
        }
        return start;
    }
};

// The text piece of the element's paragraph that holds the element, or the
// first after it: its characters changed in place (the same buffer, the
// same count), as an edit of the text in memory leaves them; false when
// there is none. Without `change`, only whether there is one.
bool TurnTestEditTextAt(CXPLStructureRoot& root, CXPLDocument* doc, __DK_FLOWPOSITION at, bool change = true)
{
    CEosAutoRWLock guard(root.GetLock(), CEosAutoRWLock::kWrite);
    CXPLPageHolder holder(doc);
    IXPLParagraph* paragraph = root.GetParagraph(&holder, at.nParaIndex);
    if (paragraph == nullptr || paragraph->GetDispPieces() == nullptr)
        return false;
    int64_t offset = at.nElemIndex;
    std::vector<CXPLDispPiece*> flat;
    for (CXPLDispPiece* piece : *paragraph->GetDispPieces())
        piece->AppendTo(flat);
    // The first text piece that ends past the element.
    for (CXPLDispPiece* piece : flat) {
        offset -= piece->GetCharCount();
        if (offset >= 0 || piece->GetType() != kXPLDispText)
            continue;
        if (!change)
            return true;
        auto* text = static_cast<CXPLDispTextPiece*>(piece);
        auto* characters = const_cast<wchar_t*>(text->Text.GetBuffer());
        for (int64_t i = 0; i < int64_t(text->Text.GetLength()); ++i) {
            if (characters[i] != L' ')
                characters[i] = L'W';
        }
        return true;
    }
    return false;
}

TEST(ReflowedPageTurns, EveryPageWithTheKeptLayoutsIsThePageLaidOutAfresh)
{
    const WindowTestCase cases[] = {
        {"one long run of words in three languages, hyphenated", WindowTestParagraph(10, 0, 0), 170, 300, 0, 1},
        {"runs with a table and drawings between them",
         WindowTestParagraph(6, 3, 0) + WindowTestTable() + WindowTestParagraph(6, 0, 3), 200, 240, 0, 2},
        {"one run whose language changes, in vertical text", WindowTestLanguageRun(2), 240, 200, 1, 1},
    };
    for (const WindowTestCase& c : cases) {
        SCOPED_TRACE(c.what);
        druxtest::OpenedBook opened(WindowTestBook(c.paragraphs));
        ASSERT_NE(nullptr, opened.Face);
        WindowTestLanguages languages;
        ASSERT_TRUE(languages.Loaded);
        CXPLStructureRoot* root = opened.Face->GetStructureDoc();
        ASSERT_NE(nullptr, root);
        IXEKStyleTable* styles = root->GetStyleTable();
        ASSERT_NE(nullptr, styles);
        styles->SetWritingMode(c.writingMode);
        styles->SetHyphenationOption(c.hyphenation);
        root->Reset();
        TurnTestReader reader{root, c.width, c.height, 1, c.writingMode == 1};
        CXPLFlowLayoutEngine* engine = root->GetLayoutEngine();
        ASSERT_NE(nullptr, engine);

        // Every page forward with the kept layouts, then without them.
        std::vector<TurnTestPage> kept;
        std::vector<TurnTestPage> fresh;
        for (std::vector<TurnTestPage>* pages : {&kept, &fresh}) {
            __DK_FLOWPOSITION start;
            for (int i = 0; i < 400; ++i) {
                pages->push_back(reader.Turn(start, false, pages == &kept));
                const TurnTestPage& page = pages->back();
                if (page.Code != 0 || page.Result.bDocEnd || page.Result.nRowCount == 0)
                    break;
                start = page.Result.posEnd;
            }
        }
        const uint32_t reusedForward = engine->RunLayoutsReused;
        ASSERT_GT(kept.size(), 10u);
        EXPECT_TRUE(kept.back().Result.bDocEnd);
        ASSERT_EQ(fresh.size(), kept.size());
        for (size_t i = 0; i < kept.size(); ++i)
            ASSERT_EQ("", TurnTestDifference(kept[i], fresh[i])) << "page " << i;
        // Most pages took a kept layout.
        EXPECT_GE(reusedForward, kept.size() / 2);

        // A page from the middle on that starts in a paragraph of text.
        size_t middle = kept.size() / 2;
        while (middle + 1 < kept.size() && !TurnTestEditTextAt(*root, opened.Doc, kept[middle].Result.posStart, false))
            ++middle;
        const __DK_FLOWPOSITION from = kept[middle].Result.posStart;
        // Backward from the middle, and forward again.
        __DK_FLOWPOSITION back = from;
        for (int i = 0; i < 3; ++i) {
            const TurnTestPage page = reader.Checked(back, true, "backward");
            if (page.Code != 0 || page.Result.bDocBegin)
                break;
            back = page.Result.posStart;
        }
        reader.Forward(back, 4, "forward after going back");

        // Each change, then pages from the middle: the first page after it
        // differs from the one before it, and every page is the fresh one.
        const TurnTestPage before = reader.Turn(from, false, false);
        struct Change {
            const char* what;
            std::function<void()> apply;
        };
        const Change changes[] = {
            {"the line gap of the body style through the style table",
             [&] {
                 IXEKPieceStyle* style = styles->GetStyle(0);
                 ASSERT_NE(nullptr, style);
                 __XEK_PIECESTYLETEXTINFO text;
                 ASSERT_EQ(0, style->GetText(&text));
                 text.LineGap *= 1.5;
                 ASSERT_EQ(0, style->SetText(&text));
             }},
            {"the indent of the body style set back", 
             [&] {
                 IXEKPieceStyle* style = styles->GetStyle(0);
                 __XEK_PIECESTYLETEXTINFO text;
                 ASSERT_EQ(0, style->GetText(&text));
                 text.LineGap /= 1.5;
                 text.Indent = 6;
                 ASSERT_EQ(0, style->SetText(&text));
             }},
            {"a largest font size", [&] { styles->SetMaximumFontSize(true, 9); }},
            {"the text of the page's first piece, in place",
             [&] { ASSERT_TRUE(TurnTestEditTextAt(*root, opened.Doc, from)); }},
            {"a narrower page", [&] { reader.Width -= 30; }},
            {"a larger scale", [&] { reader.Scale = 1.25; }},
        };
        TurnTestPage last = before;
        for (const Change& change : changes) {
            SCOPED_TRACE(change.what);
            change.apply();
            const TurnTestPage page = reader.Checked(from, false, change.what);
            EXPECT_NE("", TurnTestDifference(page, last)) << "the change changed nothing";
            last = page;
            reader.Forward(page.Result.posEnd, 3, change.what);
            reader.Checked(from, true, change.what);
        }
        EXPECT_GT(engine->RunLayoutsReused, reusedForward);
    }
}

}  // namespace
