// The readers of container.xml, the OPF package document and the NCX over
// the documents of one fixture book.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EpubTestSupport.h"
#include "epub/package/EKNCXParser.h"
#include "epub/package/EKOPFParser.h"
#include "epub/package/EKRootParser.h"
#include "epub/package/EpubPackage.h"

using epubtest::FixtureW;
using epubtest::Utf8;

namespace {

class PackageDocuments : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(0, container.Open(FixtureW("package-documents.epub").c_str())); }

    int ParseOPF(const wchar_t* path, EpubPackage& package)
    {
        CEKOPFParser parser;
        return parser.ParsePackage(&container, CUnicodeString(path), &package);
    }

    int ParseNCX(const wchar_t* path, EpubPackage& package)
    {
        EKResource resource;
        resource.path = path;
        CEKNCXParser parser;
        return parser.ParseNCX(&container, &resource, &package);
    }

    static std::string PathOf(const EKResource* resource)
    {
        return resource ? Utf8(resource->path) : "(none)";
    }

    static std::string Meta(const EpubPackage& package, int field)
    {
        return static_cast<size_t>(field) < package.metadata.size() ? Utf8(package.metadata[field]) : "";
    }

    // One line per point, indented by depth: label, play order, sequence,
    // href, fragment and target path.
    static void Dump(const std::vector<std::unique_ptr<EKNavPoint>>& points, int depth,
                     std::vector<std::string>& out)
    {
        for (const auto& p : points) {
            out.push_back(std::string(depth * 2, ' ') + Utf8(p->label) + " | " +
                          std::to_string(p->playOrder) + " | " + std::to_string(p->sequence) + " | " +
                          Utf8(p->link.href) + " | " + Utf8(p->link.fragment) + " | " +
                          PathOf(p->link.targetResource));
            Dump(p->children, depth + 1, out);
        }
    }

    COCFContainer container{nullptr};
};

}  // namespace

TEST_F(PackageDocuments, RootFiles)
{
    struct Case {
        const wchar_t* path;
        int code;
        std::vector<std::string> roots;
    } cases[] = {
        // Every non-empty full path, in document order.
        {L"containers/two-rootfiles.xml", 0, {"OEBPS/first.opf", "alt/second.opf"}},
        {L"containers/empty-full-path.xml", kEKDocNoRootPath, {}},
        // The first rootfiles element ends more than a piece before the
        // document does: the early stop still succeeds.
        {L"containers/long-tail.xml", 0, {"OEBPS/content.opf"}},
        {L"META-INF/container.xml", 0, {"OEBPS/content.opf"}},
        {L"containers/broken.xml", kEKDocParseFailed, {"a.opf"}},
        {L"containers/missing.xml", kEKDocMissing, {}},
        {L"", kEKDocBadArgument, {}},
    };
    CEKRootParser parser;
    for (const Case& k : cases) {
        SCOPED_TRACE(Utf8(std::wstring(k.path)));
        std::vector<CUnicodeString> roots;
        EXPECT_EQ(k.code, parser.ParseRootFile(&container, CUnicodeString(k.path), &roots));
        std::vector<std::string> got;
        for (const CUnicodeString& r : roots)
            got.push_back(Utf8(r));
        EXPECT_EQ(k.roots, got);
    }
    std::vector<CUnicodeString> roots;
    EXPECT_EQ(kEKDocBadArgument, parser.ParseRootFile(nullptr, CUnicodeString(L"x"), &roots));
    EXPECT_EQ(kEKDocBadArgument, parser.ParseRootFile(&container, CUnicodeString(L"x"), nullptr));
}

// Dublin Core bound to a prefix on "package": metadata fields, creators by
// role, manifest items merged by path with their ids, the spine with an
// unknown idref and a repeated chapter, covers by meta, id and guide, the
// guide with a tour.
TEST_F(PackageDocuments, PrefixedDublinCore)
{
    EpubPackage package;
    ASSERT_EQ(0, ParseOPF(L"OEBPS/dc-prefix.opf", package));

    ASSERT_EQ(static_cast<size_t>(kEKMetaCount), package.metadata.size());
    EXPECT_EQ("Prefixed Title", Meta(package, kEKMetaTitle));
    EXPECT_EQ("FirstSecondEditor", Meta(package, kEKMetaCreator));
    EXPECT_EQ("Author OneAuthor Two", Meta(package, kEKMetaAuthor));
    EXPECT_EQ("zh", Meta(package, kEKMetaLanguage));
    EXPECT_EQ("tool", Meta(package, kEKMetaBuilder));
    EXPECT_EQ("", Meta(package, 0));
    EXPECT_EQ("", Meta(package, 8));

    struct Item {
        std::string path;
        int kind;
        int spinePosition;
        std::vector<std::string> ids;
    };
    std::vector<Item> items;
    for (const auto& [path, resource] : package.resources) {
        std::vector<std::string> ids;
        for (const CUnicodeString& id : resource->ids)
            ids.push_back(Utf8(id));
        items.push_back({Utf8(path), resource->kind, resource->spinePosition, ids});
    }
    const std::vector<Item> expected = {
        {"OEBPS/images/cover.png", kEKResourceImage, 0, {"cover"}},
        {"OEBPS/images/guide.gif", kEKResourceImage, 0, {"wrapped"}},
        {"OEBPS/images/meta.jpg", kEKResourceImage, 0, {"img-meta"}},
        {"OEBPS/nameless.bin", kEKResourceOther, 0, {}},
        {"OEBPS/text/ch1.xhtml", kEKResourceSpineChapter, 4, {"ch1", "ch1-again"}},
        {"OEBPS/text/ch2.xhtml", kEKResourceSpineChapter, 3, {"ch2"}},
        {"OEBPS/text/cover.xhtml", kEKResourceSpineChapter, 1, {"coverpage"}},
        {"OEBPS/text/other.xhtml", kEKResourceXHTML, 0, {"ch2"}},
        {"OEBPS/toc.ncx", kEKResourceNCX, 0, {"ncx"}},
        {"styles/main.css", kEKResourceStyleSheet, 0, {"css"}},
    };
    ASSERT_EQ(expected.size(), items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(expected[i].path);
        EXPECT_EQ(expected[i].path, items[i].path);
        EXPECT_EQ(expected[i].kind, items[i].kind);
        EXPECT_EQ(expected[i].spinePosition, items[i].spinePosition);
        EXPECT_EQ(expected[i].ids, items[i].ids);
    }
    // The first item with an id keeps it.
    EXPECT_EQ("OEBPS/text/ch2.xhtml", PathOf(package.idIndex.at(CUnicodeString(L"ch2"))));

    // The unknown idref counts for nothing; the repeated chapter is one record.
    ASSERT_EQ(4u, package.spine.size());
    EXPECT_EQ("OEBPS/text/cover.xhtml", PathOf(package.spine[0]->resource));
    EXPECT_EQ("OEBPS/text/ch1.xhtml", PathOf(package.spine[1]->resource));
    EXPECT_EQ("OEBPS/text/ch2.xhtml", PathOf(package.spine[2]->resource));
    EXPECT_EQ(package.spine[1], package.spine[3]);
    EXPECT_EQ(3u, package.chapterRecords.size());
    EXPECT_EQ(kEKChapterNeverParsed, package.spine[0]->status);
    EXPECT_EQ(nullptr, package.spine[0]->content);

    EXPECT_EQ("OEBPS/toc.ncx", PathOf(package.ncx));
    EXPECT_EQ("OEBPS/images/meta.jpg", PathOf(package.metadataCoverImage));
    EXPECT_EQ("OEBPS/images/cover.png", PathOf(package.idCoverImage));
    EXPECT_EQ("OEBPS/text/cover.xhtml", PathOf(package.idCoverPage));
    EXPECT_EQ("OEBPS/text/cover.xhtml", PathOf(package.guideCoverPage));
    EXPECT_EQ("OEBPS/images/guide.gif", PathOf(package.guideCoverImage));

    std::vector<std::string> guide;
    for (const auto& g : package.guide)
        guide.push_back(Utf8(g->title) + " | " + std::to_string(g->kind) + " | " + Utf8(g->link.href) +
                        " | " + Utf8(g->link.fragment) + " | " + PathOf(g->link.targetResource));
    EXPECT_EQ((std::vector<std::string>{
                  "Cover | 2 | OEBPS/text/cover.xhtml |  | OEBPS/text/cover.xhtml",
                  "Image | 3 | OEBPS/images/guide.gif |  | OEBPS/images/guide.gif",
                  "Start | 1 | OEBPS/text/ch1.xhtml#start | start | OEBPS/text/ch1.xhtml",
                  "Nowhere | 0 | OEBPS/text/none.xhtml |  | (none)",
                  "Site | 0 | OEBPS/text/ch2.xhtml#s | s | OEBPS/text/ch2.xhtml",
              }),
              guide);
}

// With Dublin Core as the default namespace no field is filled; prefixes
// bound to the OPF namespace are read through; a "toc" naming nothing reads
// no NCX; an id cover word with a capital is not a cover; no spine is 7219.
TEST_F(PackageDocuments, OtherPackages)
{
    EpubPackage defaultDC;
    ASSERT_EQ(0, ParseOPF(L"OEBPS/dc-default.opf", defaultDC));
    EXPECT_EQ("", Meta(defaultDC, kEKMetaTitle));
    EXPECT_EQ("", Meta(defaultDC, kEKMetaCreator));
    EXPECT_EQ(1u, defaultDC.spine.size());

    EpubPackage prefixed;
    ASSERT_EQ(0, ParseOPF(L"OEBPS/opf-prefix.opf", prefixed));
    EXPECT_EQ("Fully Prefixed", Meta(prefixed, kEKMetaTitle));
    ASSERT_EQ(1u, prefixed.spine.size());
    EXPECT_EQ("OEBPS/one.xhtml", PathOf(prefixed.spine[0]->resource));
    EXPECT_EQ(nullptr, prefixed.ncx);
    EXPECT_EQ(nullptr, prefixed.idCoverImage);
    EXPECT_EQ(kEKResourceImage, prefixed.FindResource(CUnicodeString(L"OEBPS/big.png"))->kind);

    EpubPackage noSpine;
    EXPECT_EQ(kEKDocNoSpine, ParseOPF(L"OEBPS/no-spine.opf", noSpine));
    EpubPackage missing;
    EXPECT_EQ(kEKDocMissing, ParseOPF(L"OEBPS/missing.opf", missing));
    CEKOPFParser parser;
    EXPECT_EQ(kEKDocBadArgument, parser.ParsePackage(&container, CUnicodeString(L"x.opf"), nullptr));
}

// A prefixed NCX reads like an unprefixed one: nested points as a tree in
// document order, play orders read with an automatic base ("010" is 8),
// links resolved against the NCX and the package's resources, and a page
// list after the navigation map that does not stop the book.
TEST_F(PackageDocuments, NavigationMap)
{
    const std::vector<std::string> expected = {
        "Part A | 8 | 1 | OEBPS/text/ch1.xhtml |  | OEBPS/text/ch1.xhtml",
        "  Section A.1 | 11 | 2 | OEBPS/text/ch1.xhtml#a1 | a1 | OEBPS/text/ch1.xhtml",
        "  Section A.2 | 12 | 3 |  |  | (none)",
        "Part B & C | 0 | 4 | elsewhere/missing.xhtml#frag | frag | (none)",
    };
    for (const wchar_t* ncx : {L"OEBPS/prefixed.ncx", L"OEBPS/plain.ncx"}) {
        SCOPED_TRACE(Utf8(std::wstring(ncx)));
        EpubPackage package;
        ASSERT_EQ(0, ParseOPF(L"OEBPS/dc-prefix.opf", package));
        ASSERT_EQ(0, ParseNCX(ncx, package));
        std::vector<std::string> tree;
        Dump(package.tableOfContents, 0, tree);
        EXPECT_EQ(expected, tree);
        // A second reading replaces the first.
        ASSERT_EQ(0, ParseNCX(ncx, package));
        EXPECT_EQ(2u, package.tableOfContents.size());
    }

    EpubPackage package;
    EXPECT_EQ(kEKDocNoNavMap, ParseNCX(L"OEBPS/no-navmap.ncx", package));
    // Cut off inside a point: the closed point stays, the open one goes.
    EXPECT_EQ(0, ParseNCX(L"OEBPS/cut.ncx", package));
    std::vector<std::string> tree;
    Dump(package.tableOfContents, 0, tree);
    EXPECT_EQ((std::vector<std::string>{"Closed | 0 | 1 |  |  | (none)"}), tree);
    EXPECT_EQ(kEKDocMissing, ParseNCX(L"OEBPS/none.ncx", package));
    CEKNCXParser parser;
    EXPECT_EQ(kEKDocBadArgument, parser.ParseNCX(&container, nullptr, &package));
}

// Navigation points nested deeper than the reader keeps are dropped with
// their content instead of growing the tree without bound.
TEST(PackageDocumentsDepth, DeepNavigationPointsAreBounded)
{
    std::string ncx = "<ncx><navMap>";
    for (int i = 0; i < 5000; ++i)
        ncx += "<navPoint><navLabel><text>p</text></navLabel>";
    for (int i = 0; i < 5000; ++i)
        ncx += "</navPoint>";
    ncx += "</navMap></ncx>";
    const std::string zip = epubtest::StoredArchive({{"deep.ncx", ncx}});
    COCFContainer container(nullptr);
    ASSERT_EQ(0, container.OpenStream(epubtest::MemoryStream(zip)));
    EpubPackage package;
    EKResource resource;
    resource.path = L"deep.ncx";
    CEKNCXParser parser;
    ASSERT_EQ(0, parser.ParseNCX(&container, &resource, &package));
    int depth = 0;
    for (const auto* level = &package.tableOfContents; !level->empty(); level = &level->front()->children)
        ++depth;
    EXPECT_EQ(256, depth);
}
