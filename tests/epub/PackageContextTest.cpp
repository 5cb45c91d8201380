// The package context over small books written for each test: reading the
// package documents, chapters parsed on request through a recording chapter
// parser (frames included), chapter sizes and whole resources.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EpubTestSupport.h"
#include "epub/css/KitStyles.h"
#include "epub/package/EpubPackage.h"
#include "epub/xhtml/EKElementFrame.h"

using epubtest::StoredEntry;
using epubtest::Utf8;
using epubtest::Wide;

namespace {

// Stands in for the XHTML chapter parser: records what it parses, fails
// where told, and registers the documents a document's frames name the way
// the real parser does (a record with status -1 on the pending list).
class RecordingChapterParser : public IEKChapterParser {
public:
    // The record's old content is freed and its pointer cleared before anything can fail, so a
    // failed parse leaves null content behind. The status is left to the caller, and the
    // configured failure code goes back exactly as the test set it.
    int ParseChapter(COCFContainer*, const CUnicodeString& path, EpubPackage* package,
                     EKChapterRecord* record) override
    {
        const std::string name = Utf8(path);
        parsed.push_back(name);
        FreeContent(record->content);
        record->content = nullptr;
        const auto failure = failures.find(name);
        if (failure != failures.end())
            return failure->second;
        // Content the test can tell apart; it is never read.
        record->content = reinterpret_cast<EKChapterContent*>(new int(static_cast<int>(parsed.size())));
        ++live;
        // Indexing creates an empty list for a document without configured frames, so the loop
        // then runs zero times.
        for (const std::string& target : frames[name]) {
            const CUnicodeString targetPath(Wide(target).c_str());
            // A target the package has no resource for is skipped, so no record is made for it.
            EKResource* resource = package->FindResource(targetPath);
            if (!resource)
                continue;
            // There is one record per path, so two documents that name the same target queue the
            // same record. The push happens even for a record that is already parsed or is being
            // parsed; whoever empties the pending list has to sort those out, which is what the
            // frames test exercises.
            std::unique_ptr<EKChapterRecord>& slot = package->chapterRecords[targetPath];
            if (!slot) {
                slot = std::make_unique<EKChapterRecord>();
                slot->resource = resource;
            }
            package->pendingDocuments.push_back(slot.get());
        }
        return 0;
    }

    // Null must be accepted, because ParseChapter calls this on records that have held nothing
    // yet. The cast has to mirror the int allocated in ParseChapter, since no real chapter content
    // exists here.
    void FreeContent(EKChapterContent* content) override
    {
        if (!content)
            return;
        delete reinterpret_cast<int*>(content);
        --live;
    }

    // Paths in the order they were requested. Failed attempts count too, because the name is added
    // before the failure lookup.
    std::vector<std::string> parsed;
    // Codes to return, by container path such as "OEBPS/c2.xhtml". Removing an entry lets the next
    // parse of that path succeed.
    std::map<std::string, int> failures;
    std::map<std::string, std::vector<std::string>> frames;
    // Contents handed out and not yet freed; 0 means that every one came back through FreeContent.
    int live = 0;
};

// Names OEBPS/content.opf as the package document, so the href "c1.xhtml" in the manifest becomes
// "OEBPS/c1.xhtml", the form used as a key throughout these tests.
const char kContainer[] =
    "<?xml version=\"1.0\"?><container version=\"1.0\" "
    "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
    "<rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>"
    "</rootfiles></container>";

// The attributes are pasted straight after "<spine", so a non-empty value must start with a space,
// as in " toc=\"nothing\"". The spine lists c1, c2, c1: positions 1 and 3 are the same chapter.
std::string Opf(const std::string& spineAttributes)
{
    return "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\">"
           "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Small</dc:title></metadata>"
           "<manifest>"
           "<item id=\"c1\" href=\"c1.xhtml\" media-type=\"application/xhtml+xml\"/>"
           "<item id=\"c2\" href=\"c2.xhtml\" media-type=\"application/xhtml+xml\"/>"
           "<item id=\"f1\" href=\"f1.xhtml\" media-type=\"application/xhtml+xml\"/>"
           "<item id=\"f2\" href=\"f2.xhtml\" media-type=\"application/xhtml+xml\"/>"
           "<item id=\"pic\" href=\"pic.png\" media-type=\"image/png\"/>"
           "<item id=\"huge\" href=\"huge.png\" media-type=\"image/png\"/>"
           "</manifest><spine" +
           spineAttributes +
           "><itemref idref=\"c1\"/><itemref idref=\"c2\"/><itemref idref=\"c1\"/></spine></package>";
}

class PackageContext : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(InitStyleTables()); }
    // The package is destroyed while the style tables still exist, and its chapter parser goes
    // with it, so chapters must not be used after this.
    void TearDown() override
    {
        EpubPackageDestroy(m_package);
        m_package = nullptr;
        FreeStyleTables();
    }

    // Writes a book of the given entries and opens a context for it with the
    // recording parser.
    EpubPackage* Open(const std::vector<StoredEntry>& entries)
    {
        const std::string path = m_folder.Path() + "/book.epub";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before EpubPackageOpen reads it.
        std::ofstream(path, std::ios::binary) << epubtest::StoredArchive(entries);
        m_package = EpubPackageOpen(Wide(path).c_str(), m_folder.PathW().c_str());
        if (m_package) {
            auto parser = std::make_unique<RecordingChapterParser>();
            // The raw pointer is taken before ownership moves to the package; the parser object
            // itself stays where it is, so the pointer remains good.
            chapters = parser.get();
            m_package->chapterParser = std::move(parser);
        }
        return m_package;
    }

    // The usual small book: three spine positions over two chapters, two
    // frame documents, an image, and last an entry whose declared size is
    // far above the image cap.
    EpubPackage* OpenBook(const std::string& spineAttributes = "")
    {
        // The last entry declares 100 << 20 = 104,857,600 bytes but holds one. Its declared size
        // reaches past the end of the file, so an entry placed after it could be missed by a walk
        // from header to header.
        return Open({{"mimetype", "application/epub+zip"},
                     {"META-INF/container.xml", kContainer},
                     {"OEBPS/content.opf", Opf(spineAttributes)},
                     {"OEBPS/c1.xhtml", "<html>one</html>"},
                     {"OEBPS/c2.xhtml", "<html>two, longer</html>"},
                     {"OEBPS/f1.xhtml", "<html/>"},
                     {"OEBPS/f2.xhtml", "<html/>"},
                     {"OEBPS/pic.png", "PNGDATA"},
                     {"OEBPS/huge.png", "x", int64_t(100) << 20}});
    }

    // Borrowed from the package, and null until Open has succeeded.
    RecordingChapterParser* chapters = nullptr;

private:
    // Outlives the package, because TearDown runs before the fixture's members are destroyed. The
    // book file is therefore still there when the package closes.
    epubtest::ScratchFolder m_folder;
    EpubPackage* m_package = nullptr;
};

}  // namespace

TEST_F(PackageContext, AFailedReadingIsFinal)
{
    std::string opf = Opf("");
    EpubPackage* package = Open({{"META-INF/container.xml", kContainer}, {"OEBPS/other.opf", opf}});
    ASSERT_NE(nullptr, package);
    // The container names OEBPS/content.opf while the archive holds only OEBPS/other.opf. The
    // first call gives the specific code and stores it in parseStatus; later calls answer with a
    // general code instead of reading again.
    EXPECT_EQ(7209, EpubPackageParseMetadata(package));
    EXPECT_EQ(7209, package->parseStatus);
    EXPECT_EQ(kEKPackageReadFailedBefore, EpubPackageParseMetadata(package));
    EXPECT_EQ(kEKPackageReadFailedBefore, EpubPackageParseMetadata(package));
}

TEST_F(PackageContext, ABookWithoutNcxOpensWithAnEmptyTableOfContents)
{
    // The toc attribute names an id that is not in the manifest. Reading still succeeds, and a
    // second call on a book already read answers 0 as well.
    EpubPackage* package = OpenBook(" toc=\"nothing\"");
    ASSERT_NE(nullptr, package);
    ASSERT_EQ(0, EpubPackageParseMetadata(package));
    EXPECT_EQ(0, EpubPackageParseMetadata(package));
    EXPECT_EQ(nullptr, package->ncx);
    EXPECT_TRUE(package->tableOfContents.empty());
    ASSERT_NE(nullptr, package->metadataRecord);
    ASSERT_NE(nullptr, package->metadataRecord->Get(kEKMetaTitle));
    EXPECT_EQ("Small", Utf8(*package->metadataRecord->Get(kEKMetaTitle)));
    EXPECT_EQ(nullptr, package->metadataRecord->Get(kEKMetaPublisher));
    ASSERT_EQ(3u, package->spine.size());
    // Both positions of c1 point to one record, not to two equal ones.
    EXPECT_EQ(package->spine[0], package->spine[2]);

    // The built-in sheet was read into the registry under key 0.
    int32_t body = 0;
    ASSERT_TRUE(EKStyleTables::Find(GetStyleTables()->elements, L"body", &body));
    EKElementFrame frame;
    frame.elementId = body;
    // The book brings no style sheet of its own, so the left margin of 8 can only come from the
    // built-in one.
    const EKStyle* style = package->styles.ComputeElementStyle({&frame}, {});
    ASSERT_TRUE(style && style->margin);
    EXPECT_EQ(8.0, style->margin->left.value);
}

TEST_F(PackageContext, TheKitMustHaveItsStyleTables)
{
    EpubPackage* package = OpenBook();
    ASSERT_NE(nullptr, package);
    FreeStyleTables();
    // Missing tables are not recorded as a failed reading: parseStatus stays at -1, unlike the
    // 7209 of a broken book.
    EXPECT_EQ(kEKPackageNoStyleTables, EpubPackageParseMetadata(package));
    EXPECT_EQ(-1, package->parseStatus);
}

TEST_F(PackageContext, FailedChaptersAnswerTheirCodeUntilReleased)
{
    EpubPackage* package = OpenBook();
    ASSERT_EQ(0, EpubPackageParseMetadata(package));
    chapters->failures["OEBPS/c2.xhtml"] = 7225;
    // Chapter numbers start at 1 while the spine vector starts at 0, so chapter 2 is spine[1]. The
    // second call answers from the record, which is why only one parse is counted.
    EXPECT_EQ(7225, EpubPackageEnsureChapter(package, 2));
    EXPECT_EQ(7225, EpubPackageEnsureChapter(package, 2));
    EXPECT_EQ(1u, chapters->parsed.size());

    EpubPackageReleaseChapter(package, 2);
    EXPECT_EQ(kEKChapterReleased, package->spine[1]->status);
    // A parser code of 1 is not passed on as 7225 was, but replaced by kEKPackageParserFailed, and
    // the replacement is what the repeated call gets too.
    chapters->failures["OEBPS/c2.xhtml"] = 1;
    EXPECT_EQ(kEKPackageParserFailed, EpubPackageEnsureChapter(package, 2));
    EXPECT_EQ(kEKPackageParserFailed, EpubPackageEnsureChapter(package, 2));
    EpubPackageReleaseChapter(package, 2);
    chapters->failures.clear();
    EXPECT_EQ(0, EpubPackageEnsureChapter(package, 2));
    EXPECT_EQ(0, EpubPackageEnsureChapter(package, 2));
    // One parse for 7225, one for the code 1 and one that succeeded; the repeated calls added
    // none.
    EXPECT_EQ(3u, chapters->parsed.size());

    EXPECT_EQ(kEKPackageChapterOutOfRange, EpubPackageEnsureChapter(package, 0));
    EXPECT_EQ(kEKPackageChapterOutOfRange, EpubPackageEnsureChapter(package, 4));
    // Chapter 1 has not been parsed yet, so the call really needs a parser. The parser is put back
    // afterwards because chapter 2 still holds content that its FreeContent must release.
    std::unique_ptr<IEKChapterParser> parser = std::move(package->chapterParser);
    EXPECT_EQ(kEKPackageNoParser, EpubPackageEnsureChapter(package, 1));
    package->chapterParser = std::move(parser);
}

TEST_F(PackageContext, FramesAreParsedOnceWithoutRecursion)
{
    EpubPackage* package = OpenBook();
    ASSERT_EQ(0, EpubPackageParseMetadata(package));
    ASSERT_EQ(0, EpubPackageEnsureChapter(package, 2));
    EKChapterContent* second = package->spine[1]->content;

    // c1 frames f1 and the parsed chapter c2; f1 frames itself and f2; f2
    // frames f1 and c1, which is being parsed.
    chapters->frames["OEBPS/c1.xhtml"] = {"OEBPS/f1.xhtml", "OEBPS/c2.xhtml"};
    chapters->frames["OEBPS/f1.xhtml"] = {"OEBPS/f1.xhtml", "OEBPS/f2.xhtml"};
    chapters->frames["OEBPS/f2.xhtml"] = {"OEBPS/f1.xhtml", "OEBPS/c1.xhtml"};
    // c1 queues f1 and c2, and c2 is passed over as already parsed. f1 queues itself and f2, and
    // f2 queues f1 and c1, none of which but f2 leads to another parse. With c2 from the earlier
    // call that makes four parses and four live contents.
    EXPECT_EQ(0, EpubPackageEnsureChapter(package, 1));
    EXPECT_EQ((std::vector<std::string>{"OEBPS/c2.xhtml", "OEBPS/c1.xhtml", "OEBPS/f1.xhtml", "OEBPS/f2.xhtml"}),
              chapters->parsed);
    // The laid-out chapter keeps the content its pages point into.
    EXPECT_EQ(second, package->spine[1]->content);
    for (const char* path : {"OEBPS/c1.xhtml", "OEBPS/f1.xhtml", "OEBPS/f2.xhtml"})
        EXPECT_EQ(0, package->chapterRecords[CUnicodeString(Wide(path).c_str())]->status) << path;
    EXPECT_TRUE(package->pendingDocuments.empty());
    EXPECT_EQ(4, chapters->live);
}

TEST_F(PackageContext, ASharedRecordKeepsItsContentWhileAnotherPositionUsesIt)
{
    EpubPackage* package = OpenBook();
    ASSERT_EQ(0, EpubPackageParseMetadata(package));
    ASSERT_EQ(0, EpubPackageEnsureChapter(package, 1));
    ASSERT_EQ(0, EpubPackageEnsureChapter(package, 3));
    EXPECT_EQ(1u, chapters->parsed.size());
    // Use is marked per spine position, although positions 1 and 3 share a record. Releasing 3
    // therefore leaves the content for 1, and releasing 1 as the last user frees it.
    EpubPackageSetChapterInUse(package, 1, true);
    EpubPackageSetChapterInUse(package, 3, true);

    EpubPackageReleaseChapter(package, 3);
    EXPECT_NE(nullptr, package->spine[0]->content);
    EXPECT_EQ(0, package->spine[0]->status);
    EpubPackageReleaseChapter(package, 1);
    EXPECT_EQ(nullptr, package->spine[0]->content);
    EXPECT_EQ(kEKChapterReleased, package->spine[0]->status);
    EXPECT_EQ(0, chapters->live);

    // Released, it parses again; a never-parsed chapter stays at -1.
    EXPECT_EQ(0, EpubPackageEnsureChapter(package, 3));
    EXPECT_EQ(2u, chapters->parsed.size());
    EpubPackageReleaseChapter(package, 2);
    EXPECT_EQ(kEKChapterNeverParsed, package->spine[1]->status);
    // A position beyond the spine is ignored.
    EpubPackageReleaseChapter(package, 9);
}

TEST_F(PackageContext, ChapterSizesAndResources)
{
    EpubPackage* package = OpenBook();
    ASSERT_EQ(0, EpubPackageParseMetadata(package));
    int64_t size = -1;
    EXPECT_EQ(0, EpubPackageGetChapterSize(package, 2, &size));
    // "<html>two, longer</html>" is 6 + 11 + 7 = 24 bytes; position 3 is c1 again, with 6 + 3 + 7
    // = 16.
    EXPECT_EQ(24, size);
    EXPECT_EQ(0, EpubPackageGetChapterSize(package, 3, &size));
    EXPECT_EQ(16, size);
    EXPECT_EQ(kEKPackageSizeOutOfRange, EpubPackageGetChapterSize(package, 4, &size));
    // The failed call overwrites the 16 left by the previous one.
    EXPECT_EQ(0, size);

    const auto picture = EpubPackageLoadResource(package, L"OEBPS/pic.png");
    ASSERT_NE(nullptr, picture);
    EXPECT_EQ(std::wstring(L"png"), picture->extension);
    ASSERT_EQ(7, picture->byteCount);
    EXPECT_EQ("PNGDATA", std::string(reinterpret_cast<const char*>(picture->bytes.get()), 7));

    // A declared size above the image cap answers nothing and allocates
    // nothing of that size.
    EXPECT_EQ(nullptr, EpubPackageLoadResource(package, L"OEBPS/huge.png"));
    EXPECT_EQ(nullptr, EpubPackageLoadResource(package, L"OEBPS/none.png"));
    EXPECT_EQ(nullptr, EpubPackageLoadResource(package, L""));
    EXPECT_EQ(nullptr, EpubPackageLoadResource(package, nullptr));

    EXPECT_EQ(kEKPackageNoPath, EpubPackageExtractResource(package, L"", nullptr));
    // Starting from null asks for a file chosen by the package, whose path comes back here.
    const wchar_t* extracted = nullptr;
    EXPECT_EQ(0, EpubPackageExtractResource(package, L"OEBPS/pic.png", &extracted));
    ASSERT_NE(nullptr, extracted);
    EXPECT_EQ("PNGDATA", epubtest::ReadFile(Utf8(std::wstring(extracted))));
}

TEST_F(PackageContext, ExtensionsKeepAtMost31Characters)
{
    const std::string longName = "OEBPS/file." + std::string(40, 'e');
    EpubPackage* package = Open({{"OEBPS/plain", "a"}, {longName, "b"}, {"OEBPS/x.y/z", "c"}});
    ASSERT_NE(nullptr, package);
    // This archive has no package document to read, so the container is opened directly instead of
    // through EpubPackageParseMetadata.
    ASSERT_EQ(0, package->container->Open(package->bookPath.GetBuffer()));
    // Without a dot the extension is empty, 40 letters are cut to 31, and in "OEBPS/x.y/z"
    // everything after the dot counts, even across the slash.
    struct Case {
        std::string path;
        std::wstring extension;
    } cases[] = {{"OEBPS/plain", L""}, {longName, std::wstring(31, L'e')}, {"OEBPS/x.y/z", L"y/z"}};
    for (const Case& c : cases) {
        const auto data = EpubPackageLoadResource(package, Wide(c.path).c_str());
        ASSERT_NE(nullptr, data) << c.path;
        EXPECT_EQ(c.extension, data->extension) << c.path;
        EXPECT_EQ(L'\0', data->extension[EKResourceData::kExtensionCapacity - 1]);
    }
}
