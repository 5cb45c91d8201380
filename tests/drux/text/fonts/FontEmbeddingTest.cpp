// Fonts embedded when a book is saved: the fonts marked for embedding (and,
// for subset type 1, every font) go into one cluster part of their resource
// as subsets of the codes the text draws, and the book read again without
// the source fonts draws its page as before; fonts that cannot be embedded
// stay as they were, and a save that cannot embed leaves the book and the
// open document as they were. No work file outlives a save.
#include <gtest/gtest.h>

#include "../../core/EditingTestSupport.h"
#include "../truetype/SubsetTestSupport.h"
#include "DruxGen.h"
#include "drux/core/XEKDRUXFileEditor.h"
#include "drux/core/XPLDRUXFile.h"
#include "drux/core/XPLResourceCollection.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/text/fonts/XPLFont.h"
#include "drux/text/fonts/XPLFontDownloader.h"
#include "drux/text/fonts/XPLFontEditor.h"
#include "foundation/EosMemoryStream.h"
#include "package/xda/XDAContainer.h"
#include "render/FontManager.h"
#include "drux/security/XSLFontFileCluster.h"

#include <string>
#include <vector>

namespace {

using namespace druxtest;
using subsettest::Face;

// A font of the public resources, found by name among the scratch copies.
struct BookFont {
    int64_t ID;
    std::wstring Name;
    std::wstring Weight;  // empty: left out
};

// A text of page 1 (on the page's own resource part) at (x, y) millimetres.
struct BookText {
    int64_t ID;
    int64_t Font;
    std::wstring Text;
    int X, Y;
    std::wstring Glyphs;  // a glyph list naming the first character's glyph; empty: none
};

// Pages of 100 x 50 millimetres: page 1 with `texts`, and when `second`
// is not empty a page 2 with those, whose own resource part holds a font of
// its own (font 50, "Lectra Fixture").
druxgen::Book EmbeddingBook(const std::vector<BookFont>& fonts, const std::vector<BookText>& texts,
                            const std::vector<BookText>& second = {})
{
    druxgen::Book book;
    druxgen::Document document;
    document.DefaultUnit = L"1";
    document.MaxUnitID = L"5000";
    document.Area.PhysicalBox = document.Area.ApplicationBox = document.Area.ContentBox = L"0 0 100 50";
    document.PublicRes = {L"Res/Res_1.xml"};
    const int pages = second.empty() ? 1 : 2;
    for (int n = 1; n <= pages; ++n)
        document.Pages.Children.push_back({false, std::to_wstring(1000 + n),
                                           L"Pages/Page_" + std::to_wstring(n) + L".xml", {}, {}, {}});
    document.Pages.Count = std::to_wstring(pages);
    book.Documents = {document};

    druxgen::ResourcePart shared;
    shared.Path = L"Doc_1/Res/Res_1.xml";
    druxgen::Element fontList{L"Fonts", {}, L"", {}};
    for (const BookFont& font : fonts) {
        druxgen::Element element{L"Font", {{L"ID", std::to_wstring(font.ID)}, {L"FontName", font.Name}}, L"", {}};
        if (!font.Weight.empty())
            element.Attributes.push_back({L"Weight", font.Weight});
        fontList.Children.push_back(element);
    }
    shared.Collections = {fontList};
    book.Resources.push_back(shared);

    for (int n = 1; n <= pages; ++n) {
        druxgen::ResourcePart own;
        own.Path = L"Doc_1/Pages/Res/Page_" + std::to_wstring(n) + L".xml";
        druxgen::Element textList{L"Texts", {}, L"", {}};
        druxgen::PageBlock block;
        block.ID = std::to_wstring(3000 + n);
        std::vector<BookText> onPage = texts;
        if (n == 2) {
            own.Collections.push_back(druxgen::Element{
                L"Fonts", {}, L"", {druxgen::Element{L"Font", {{L"ID", L"50"}, {L"FontName", L"Lectra Fixture"}}, L"", {}}}});
            onPage = second;
        }
        for (const BookText& text : onPage) {
            druxgen::Element element = druxgen::TextElement(std::to_wstring(text.ID), std::to_wstring(text.Font), L"24",
                                                            {druxgen::TextRun{L"0", L"0", text.Text, L"", {}}});
            if (!text.Glyphs.empty()) {
                element.Children.insert(
                    element.Children.begin(),
                    druxgen::Element{L"CGTransform",
                                     {{L"CodePosition", L"0"}, {L"CodeCount", L"1"}, {L"GlyphCount", L"1"}},
                                     L"",
                                     {druxgen::Element{L"Glyphs", {}, text.Glyphs, {}}}});
            }
            textList.Children.push_back(element);
            druxgen::BlockItem item;
            item.Object.ID = std::to_wstring(2000 + text.ID);
            item.Object.BaseRef = std::to_wstring(text.ID);
            item.Object.CTM = L"1 0 0 1 " + std::to_wstring(text.X) + L" " + std::to_wstring(text.Y);
            block.Items.push_back(item);
        }
        own.Collections.push_back(textList);
        book.Resources.push_back(own);
        druxgen::Page page;
        page.Path = L"Doc_1/Pages/Page_" + std::to_wstring(n) + L".xml";
        page.PageRes = {L"Res/Page_" + std::to_wstring(n) + L".xml"};
        druxgen::Layer layer;
        layer.Type = L"Body";
        layer.Blocks = {block};
        page.Layers = {layer};
        book.Pages.push_back(page);
    }
    return book;
}

// Page n drawn at 8 pixels a millimetre.
std::vector<uint8_t> Drawn(IXEKDoc* document, uint32_t page = 1)
{
    constexpr int kWidth = 800;
    constexpr int kHeight = 400;
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4, 0xFF);
    __DK_BITMAPBUFFER_DEV device{};
    device.lWidth = kWidth;
    device.lHeight = kHeight;
    device.nKind = kDKPixelKindRGB32;
    device.lStride = kWidth * 4;
    device.nDPI = 96;
    device.pbyBuffer = pixels.data();
    __DK_PAGERENDEROPTION request;
    request.PageNumber = int32_t(page);
    request.OutputKind = 1;
    request.Target = &device;
    request.Area = {0, 0, 100, 50};
    request.ScaleX = request.ScaleY = 8 * 25.4 / 96.0;
    request.RenderFlags = 14;
    EXPECT_EQ(0, document != nullptr ? document->RenderPage(&request, nullptr) : -1);
    return pixels;
}

size_t InkPixels(const std::vector<uint8_t>& pixels)
{
    size_t ink = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        ink += pixels[i] < 0x80 ? 1 : 0;
    return ink;
}

// The kit's session with scratch copies of the fixture fonts registered by
// name: "Lectra Fixture", "Lectra Subset", "Lectra Restricted", "Lectra CFF",
// and "Lectra Sans" with a bold face of its own ("Lectra Sans Bold").
class EmbeddingSession {
public:
    explicit EmbeddingSession(const druxgen::Book& book, const std::string& name = "book.drux") : Book(book, name)
    {
        EosCreateDirectory(Book.Kit.Dir.WFile("fonts").c_str());
        Copy("Lectra Fixture", subsettest::FixtureFont("fixture.ttf"));
        Copy("Lectra Subset", subsettest::FixtureFont("subset.ttf"));
        Copy("Lectra Restricted", subsettest::FixtureFont("restricted.ttf"));
        Copy("Lectra CFF", subsettest::FixtureFont("cff.otf"));
        Copy("Lectra Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", L"Lectra Sans", 0);
        Copy("Lectra Sans Bold", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", L"Lectra Sans", 1);
    }

    // The scratch copy of a registered font.
    std::string FontPath(const std::string& name) const { return Book.Kit.Dir.File("fonts/" + name + ".ttf"); }
    void RemoveFont(const std::string& name) { EXPECT_TRUE(EosRemoveFile(Wide(FontPath(name)).c_str())); }

    CXPLFont* Font(int64_t id) const
    {
        if (Book.Doc == nullptr || Book.Doc->PublicResources == nullptr)
            return nullptr;
        return dynamic_cast<CXPLFont*>(Book.Doc->PublicResources->LookupUnit(id, kXPLUnitFont));
    }
    void Mark(int64_t id)
    {
        CXPLFont* font = Font(id);
        ASSERT_NE(nullptr, font);
        auto* editor = static_cast<IXEKFontEditor*>(font->QueryInterface(kXEKIIDFontEditor));
        ASSERT_NE(nullptr, editor);
        editor->SetEmbed(true);
    }

    // The names of the package's cluster parts in the public resources'
    // folder.
    std::vector<std::wstring> ClusterParts(CXPLDRUXFile* file) const
    {
        std::vector<CUnicodeString> names;
        file->Container->ListEntries(L"/Doc_1/Res/", names);
        std::vector<std::wstring> clusters;
        for (const CUnicodeString& entry : names) {
            const std::wstring text(entry.GetBuffer(), entry.GetLength());
            if (text.find(L"EmbeddedFontCluster_") != std::wstring::npos)
                clusters.push_back(text);
        }
        return clusters;
    }

    subsettest::PrivateTemporaryDirectory Temporary;
    EditedBook Book;

private:
    void Copy(const std::string& name, const std::string& from, const wchar_t* family = nullptr, int32_t style = 0)
    {
        WriteFileBytes(FontPath(name), ReadFileBytes(from));
        const std::wstring wideName = Wide(name);
        const std::wstring path = Wide(FontPath(name));
        const FontRegistration registration{wideName.c_str(), nullptr, 0, path.c_str(), family, style};
        ASSERT_NE(0, DruxKitGetFontManager()->RegisterFontInfo(registration));
    }
};

// A cluster part read back through the cluster file.
struct ClusterFonts {
    struct Font {
        int Code = -1;
        Bytes Data;
        std::vector<std::pair<uint32_t, uint32_t>> Codes;  // code, glyph
    };
    std::vector<Font> Fonts;
};

ClusterFonts ReadCluster(CXPLDocContext* context, const std::wstring& part)
{
    ClusterFonts read;
    uint8_t* bytes = nullptr;
    int64_t size = 0;
    const CUnicodeString path(part.c_str());
    EXPECT_EQ(0, context->ReadPartBytes(path, context->GetPartCryptInfo(0, path, 0), &bytes, &size, true));
    EosMemoryStreamParam param{bytes, size, size};
    IEosStream* stream = nullptr;
    EXPECT_EQ(kEosOK, CreateEosStream(&stream, kEosKindMemory, &param, kEosModeNone));
    CXSLFontFileCluster file;
    EXPECT_EQ(0, file.Load(stream));
    ReleaseEosStream(&stream);
    for (uint32_t number = 1; number <= file.GetFontCount(); ++number) {
        ClusterFonts::Font font;
        XSLFontRecord record;
        font.Code = file.GetFont(number, &record);
        if (font.Code == 0) {
            font.Data.assign(record.Data, record.Data + record.DataLength);
            for (uint32_t k = 0; k < record.EntryCount; ++k)
                font.Codes.emplace_back(record.Entries[k].Key, record.Entries[k].Value);
        }
        read.Fonts.push_back(font);
    }
    delete[] bytes;
    return read;
}

// The codes of an entry, and each code's subset glyph drawn as the source
// font draws the code.
void ExpectSubsetOf(const ClusterFonts::Font& font, const std::string& source,
                    const std::vector<uint32_t>& codes)
{
    ASSERT_EQ(0, font.Code);
    std::vector<std::pair<uint32_t, uint32_t>> expected;
    for (size_t i = 0; i < codes.size(); ++i)
        expected.emplace_back(codes[i], uint32_t(3 + i));
    EXPECT_EQ(expected, font.Codes);
    subsettest::ExpectConforming(font.Data);
    EXPECT_FALSE(subsettest::ReadDirectory(font.Data).Has("cmap"));
    const Face original(ReadFileBytes(source));
    const Face subset(font.Data);
    ASSERT_TRUE(subset.IsOpen());
    for (size_t i = 0; i < codes.size(); ++i)
        EXPECT_EQ(original.Outline(original.CharIndex(codes[i])), subset.Outline(uint32_t(3 + i))) << codes[i];
}

TEST(FontEmbedding, MarkedFontsGoIntoOneClusterAndTheBookDrawsAsBeforeWithoutThem)
{
    // U+4E8C is a character the fixture font lacks, drawn from the default
    // font before and after.
    // Page 2, which is not loaded before the save, draws a "V" in font 10.
    const druxgen::Book written = EmbeddingBook(
        {{10, L"Lectra Fixture", L""}, {11, L"Lectra Subset", L""}, {12, L"Lectra Restricted", L""},
         {13, L"Lectra CFF", L""}},
        {{100, 10, L"ABx\u4E00\u4E8CB", 5, 12, L""}, {101, 11, L"ACG", 5, 25, L""}, {102, 12, L"AB", 5, 38, L""},
         {103, 13, L"A", 60, 38, L""}},
        {{61, 10, L"VA", 10, 30, L""}});
    EmbeddingSession session(written);
    EditedBook& book = session.Book;
    ASSERT_EQ(0, book.OpenCode);
    const std::vector<uint8_t> before = Drawn(book.Face);
    EXPECT_GT(InkPixels(before), 1000u);
    // Page 2 as it was drawn from another copy of the book.
    std::vector<uint8_t> secondBefore;
    {
        const std::wstring other = book.Kit.Dir.WFile("other.drux");
        ASSERT_EQ("", druxgen::WriteFile(written, other));
        IXEKDRUXFile* opened = nullptr;
        ASSERT_EQ(0, DruxKitCreateFile(&opened));
        FilePtr copy(opened);
        IXEKDoc* face = nullptr;
        ASSERT_EQ(0, copy->OpenFile(other.c_str(), 0));
        ASSERT_EQ(0, copy->OpenDoc(&face, 0, nullptr));
        secondBefore = Drawn(face, 2);
    }
    for (int64_t id : {10, 11, 12, 13})
        session.Mark(id);
    ASSERT_EQ(0, book.Editor->SaveWithFlags(1, 0, nullptr));
    EXPECT_EQ(std::vector<std::string>(), session.Temporary.Left());

    // One cluster, in the public resources' folder, named by its unit ID;
    // the two fonts that could be embedded are its entries 1 and 2.
    const std::vector<std::wstring> parts = session.ClusterParts(book.FileObject());
    ASSERT_EQ(1u, parts.size());
    ASSERT_TRUE(session.Font(10)->IsInCluster());
    const int64_t cluster = session.Font(10)->EmbeddedFont->FontFileEx.BaseRef;
    EXPECT_EQ(L"/Doc_1/Res/EmbeddedFontCluster_" + std::to_wstring(cluster) + L".efc", parts[0]);
    const ClusterFonts read = ReadCluster(book.Doc->Context, parts[0]);
    ASSERT_EQ(2u, read.Fonts.size());
    ExpectSubsetOf(read.Fonts[0], session.FontPath("Lectra Fixture"), {0x41, 0x42, 0x56, 0x78, 0x4E00});
    ExpectSubsetOf(read.Fonts[1], session.FontPath("Lectra Subset"), {0x41, 0x43, 0x47});

    // Read again without the embedded fonts' files: the written resource
    // names the cluster's entries, and the page draws as it did.
    session.RemoveFont("Lectra Fixture");
    session.RemoveFont("Lectra Subset");
    book.Reopen();
    ASSERT_EQ(0, book.OpenCode);
    const struct {
        int64_t id;
        int32_t entry;  // 0: not in a cluster
    } fonts[] = {{10, 1}, {11, 2}, {12, 0}, {13, 0}};
    for (const auto& f : fonts) {
        SCOPED_TRACE(f.id);
        CXPLFont* font = session.Font(f.id);
        ASSERT_NE(nullptr, font);
        if (f.entry == 0) {
            EXPECT_EQ(nullptr, font->EmbeddedFont);
            continue;
        }
        ASSERT_TRUE(font->IsInCluster());
        EXPECT_EQ(cluster, font->EmbeddedFont->FontFileEx.BaseRef);
        EXPECT_EQ(f.entry, font->EmbeddedFont->FontFileEx.Index);
    }
    EXPECT_EQ(L"Lectra Fixture", std::wstring(session.Font(10)->GetFontName()));
    const std::vector<uint8_t> after = Drawn(book.Face);
    EXPECT_EQ(InkPixels(before), InkPixels(after));
    EXPECT_TRUE(before == after);
    EXPECT_TRUE(secondBefore == Drawn(book.Face, 2));
    // Nothing is left to embed: the next save writes no cluster.
    ASSERT_EQ(0, book.Editor->SaveWithFlags(1, 0, nullptr));
    EXPECT_EQ(1u, session.ClusterParts(book.FileObject()).size());
}

TEST(FontEmbedding, ASubsetTypeOneSaveEmbedsEveryFontThatHasAFile)
{
    // Font 13 asks for a bold "Lectra Sans", which is a face of its own;
    // font 14 is drawn by no text; page 2's own part holds font 50.
    EmbeddingSession session(
        EmbeddingBook({{10, L"Lectra Fixture", L""}, {13, L"Lectra Sans", L"-1"}, {14, L"Lectra Fixture", L""}},
                      {{100, 10, L"AxB", 5, 12, L""}, {101, 13, L"Hi", 5, 30, L""}}, {{60, 50, L"BAx", 10, 30, L""}}));
    EditedBook& book = session.Book;
    ASSERT_EQ(0, book.OpenCode);
    const std::vector<uint8_t> first = Drawn(book.Face, 1);
    const std::vector<uint8_t> second = Drawn(book.Face, 2);
    auto* fileEditor = static_cast<IXEKDRUXFileEditor*>(book.File->QueryInterface(kXEKIIDDRUXFileEditor));
    ASSERT_NE(nullptr, fileEditor);
    const std::wstring target = book.Kit.Dir.WFile("subset-a.drux");
    ASSERT_EQ(0, fileEditor->SaveAs(target.c_str(), 259, 1, nullptr));
    EXPECT_EQ(std::vector<std::string>(), session.Temporary.Left());
    // The open document is as it was.
    EXPECT_EQ(nullptr, session.Font(10)->EmbeddedFont);
    EXPECT_EQ(L"Lectra Sans", std::wstring(session.Font(13)->GetFontName()));
    EXPECT_EQ(-1, session.Font(13)->GetWeight());

    session.RemoveFont("Lectra Fixture");
    session.RemoveFont("Lectra Sans Bold");
    IXEKDRUXFile* opened = nullptr;
    ASSERT_EQ(0, DruxKitCreateFile(&opened));
    FilePtr copy(opened);
    ASSERT_EQ(0, copy->OpenFile(target.c_str(), 0));
    IXEKDoc* face = nullptr;
    ASSERT_EQ(0, copy->OpenDoc(&face, 0, nullptr));
    auto* document = static_cast<CXPLDocument*>(face->QueryInterface(kXEKSelf));
    auto fontOf = [&](int64_t id) {
        return dynamic_cast<CXPLFont*>(document->PublicResources->LookupUnit(id, kXPLUnitFont));
    };
    for (int64_t id : {10, 13, 14})
        EXPECT_TRUE(fontOf(id)->IsInCluster()) << id;
    // The bold face names the font, which no longer asks for bold.
    EXPECT_EQ(L"Lectra Sans Bold", std::wstring(fontOf(13)->GetFontName()));
    EXPECT_EQ(0, fontOf(13)->GetWeight());
    const std::vector<std::wstring> parts = session.ClusterParts(static_cast<CXPLDRUXFile*>(copy->QueryInterface(kXEKSelf)));
    ASSERT_EQ(1u, parts.size());
    const ClusterFonts read = ReadCluster(document->Context, parts[0]);
    ASSERT_EQ(3u, read.Fonts.size());
    ExpectSubsetOf(read.Fonts[0], subsettest::FixtureFont("fixture.ttf"), {0x41, 0x42, 0x78});
    ExpectSubsetOf(read.Fonts[1], "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", {0x48, 0x69});
    // A font no text draws has an entry without a font.
    EXPECT_NE(0, read.Fonts[2].Code);
    EXPECT_TRUE(first == Drawn(face, 1));
    EXPECT_TRUE(second == Drawn(face, 2));
}

// A resource none of whose marked fonts can be embedded (a licence that
// forbids it, CFF outlines) gets no cluster: the book names none.
TEST(FontEmbedding, AResourceWhoseFontsCannotBeEmbeddedGetsNoCluster)
{
    EmbeddingSession session(EmbeddingBook({{12, L"Lectra Restricted", L""}, {13, L"Lectra CFF", L""}},
                                           {{102, 12, L"AB", 5, 12, L""}, {103, 13, L"A", 5, 30, L""}}));
    EditedBook& book = session.Book;
    ASSERT_EQ(0, book.OpenCode);
    const std::vector<uint8_t> before = Drawn(book.Face);
    session.Mark(12);
    session.Mark(13);
    ASSERT_EQ(0, book.Editor->SaveWithFlags(1, 0, nullptr));
    EXPECT_EQ(std::vector<std::wstring>(), session.ClusterParts(book.FileObject()));
    book.Reopen();
    ASSERT_EQ(0, book.OpenCode);
    for (int64_t id : {12, 13})
        EXPECT_EQ(nullptr, session.Font(id)->EmbeddedFont) << id;
    EXPECT_EQ(nullptr, book.Doc->PublicResources->FindFontCluster(5001));
    EXPECT_TRUE(before == Drawn(book.Face));
}

TEST(FontEmbedding, FontsThatCannotBeEmbeddedStopASubsetTypeOneSave)
{
    EmbeddingSession session(EmbeddingBook({{10, L"Lectra Fixture", L""}, {12, L"Lectra Restricted", L""}},
                                           {{100, 10, L"AB", 5, 12, L""}, {102, 12, L"AB", 5, 30, L""}}));
    EditedBook& book = session.Book;
    ASSERT_EQ(0, book.OpenCode);
    auto* fileEditor = static_cast<IXEKDRUXFileEditor*>(book.File->QueryInterface(kXEKIIDDRUXFileEditor));
    const std::wstring target = book.Kit.Dir.WFile("subset-a.drux");
    // A restricted licence keeps the font out, and subset type 1 needs every
    // font embedded.
    EXPECT_EQ(kXPLFontEditorNoEmbeddedFont, fileEditor->SaveAs(target.c_str(), 259, 1, nullptr));
    EXPECT_FALSE(EosFileExists(target.c_str()));
    EXPECT_EQ(std::vector<std::string>(), session.Temporary.Left());
    EXPECT_EQ(nullptr, session.Font(10)->EmbeddedFont);
    EXPECT_EQ(nullptr, book.Doc->PublicResources->FindFontCluster(5001));
    // The full subset carries it as it is.
    ASSERT_EQ(0, fileEditor->SaveAs(target.c_str(), 259, 16, nullptr));
}

TEST(FontEmbedding, TextNamingGlyphsOfAMarkedFontFailsTheSaveAndLeavesTheBookAsItWas)
{
    EmbeddingSession session(EmbeddingBook({{10, L"Lectra Fixture", L""}, {11, L"Lectra Subset", L""}},
                                           {{100, 10, L"AB", 5, 12, L"[2]"}, {101, 11, L"AC", 5, 30, L""}}));
    EditedBook& book = session.Book;
    ASSERT_EQ(0, book.OpenCode);
    const std::vector<uint8_t> before = Drawn(book.Face);
    const Bytes file = book.FileBytes();
    session.Mark(10);
    session.Mark(11);
    EXPECT_EQ(kXPLFontDownloaderGlyphText, book.Editor->SaveWithFlags(1, 0, nullptr));
    EXPECT_EQ(file, book.FileBytes());
    EXPECT_EQ(std::vector<std::string>(), session.Temporary.Left());
    // The open document is as it was: no font in a cluster, no cluster.
    for (int64_t id : {10, 11})
        EXPECT_EQ(nullptr, session.Font(id)->EmbeddedFont) << id;
    EXPECT_EQ(nullptr, book.Doc->PublicResources->FindFontCluster(5001));

    // Without the font the glyphs are named in, the next save embeds the
    // other, and the book reads as one.
    auto* editor = static_cast<IXEKFontEditor*>(session.Font(10)->QueryInterface(kXEKIIDFontEditor));
    editor->SetEmbed(false);
    ASSERT_EQ(0, book.Editor->SaveWithFlags(1, 0, nullptr));
    session.RemoveFont("Lectra Subset");
    book.Reopen();
    ASSERT_EQ(0, book.OpenCode);
    EXPECT_EQ(nullptr, session.Font(10)->EmbeddedFont);
    ASSERT_TRUE(session.Font(11)->IsInCluster());
    EXPECT_EQ(1, session.Font(11)->EmbeddedFont->FontFileEx.Index);
    EXPECT_EQ(1u, session.ClusterParts(book.FileObject()).size());
    EXPECT_TRUE(before == Drawn(book.Face));
}

}  // namespace
