// Real EPUB books made by other programs: every entry of each book reads
// whole with its declared size, and container.xml, the OPF and the NCX (where
// the book has one) parse into a spine and a table of contents.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "EpubTestSupport.h"
#include "epub/container/EntryLoader.h"
#include "epub/package/EKNCXParser.h"
#include "epub/package/EKOPFParser.h"
#include "epub/package/EKRootParser.h"
#include "epub/package/EpubPackage.h"

using epubtest::Utf8;
using epubtest::Wide;

TEST(CorpusSmoke, RealBooksOpenAndParse)
{
    const std::filesystem::path folder = LECTRA_EPUB_CORPUS;
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no corpus at " << folder;
    int books = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        if (file.path().extension() != ".epub")
            continue;
        ++books;
        SCOPED_TRACE(file.path().filename().string());
        COCFContainer container(nullptr);
        ASSERT_EQ(0, container.Open(Wide(file.path().string()).c_str()));

        std::vector<CUnicodeString> names;
        container.GetEntryNames(names);
        EXPECT_GT(names.size(), 3u);
        for (const CUnicodeString& name : names) {
            OCFEntryInfo info;
            ASSERT_EQ(0, container.GetEntryInfo(name.GetBuffer(), &info));
            uint8_t* bytes = nullptr;
            int64_t length = 0;
            EXPECT_EQ(0, container.LoadEntry(name.GetBuffer(), kOCFEntryOther, &bytes, &length))
                << Utf8(name);
            EXPECT_EQ(static_cast<int64_t>(info.uncompressedSize), length) << Utf8(name);
            delete[] bytes;
        }

        std::vector<CUnicodeString> roots;
        CEKRootParser root;
        ASSERT_EQ(0, root.ParseRootFile(&container, CUnicodeString(L"META-INF/container.xml"), &roots));
        ASSERT_FALSE(roots.empty());

        EpubPackage package;
        CEKOPFParser opf;
        ASSERT_EQ(0, opf.ParsePackage(&container, roots.front(), &package));
        EXPECT_FALSE(package.spine.empty());
        EXPECT_FALSE(Utf8(package.metadata.at(kEKMetaTitle)).empty());
        // Spine paths resolve to entries of the book (one corpus book lists
        // chapters its archive does not hold: it has no XHTML at all).
        const bool hasChapters = std::any_of(names.begin(), names.end(), [](const CUnicodeString& n) {
            const std::string name = Utf8(n);
            return name.size() > 6 && name.compare(name.size() - 6, 6, ".xhtml") == 0 &&
                   name.find("toc") == std::string::npos;
        });
        for (const EKChapterRecord* chapter : package.spine) {
            if (!hasChapters)
                break;
            EXPECT_TRUE(container.HasEntry(chapter->resource->path.GetBuffer()))
                << Utf8(chapter->resource->path);
        }
        if (package.ncx) {
            CEKNCXParser ncx;
            EXPECT_EQ(0, ncx.ParseNCX(&container, package.ncx, &package));
            EXPECT_FALSE(package.tableOfContents.empty());
        }
    }
    EXPECT_GT(books, 0);
}
