// Speed of the EPUB chapter layout over a generated chapter of 1 MiB of
// XHTML: Latin, Chinese and mixed paragraphs, ordered and unordered lists
// and images, set with DejaVu Sans and WenQuanYi Zen Hei. The chapter is laid
// out counted whole (measure mode) and page by page (one stop page further
// per call, as a reader turning pages asks for it). Reports the pages and
// the megabytes of XHTML laid out per second.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/EosFile.h"
#include "support/EpubLayoutHarness.h"

namespace {

// Builds an EPUB in memory, writes it to a temporary folder and times the layout of its one
// chapter. GenerateChapter makes the XHTML from a fixed seed, StoredZip packs it with the
// container and package files, and Bench saves the archive and opens it through the harness.
// Shared creates that Bench on its first call and both benchmarks reuse it, so the preparation
// stays outside the timed loop. BM_Chapter must test the ok flag before it touches the harness,
// which is null when the folder could not be made.
constexpr size_t kChapterBytes = 1u << 20;

// Paragraphs, lists and images in turn until the XHTML reaches 1 MiB.
std::string GenerateChapter()
{
    static const char* kWords[] = {"reader", "layout", "the", "of", "paragraph", "hyphenation", "line", "and",
                                   "justified", "a", "book", "page", "characters", "breaking"};
    static const char* kHan[] = {"\xe6\x96\x87", "\xe5\xad\x97", "\xe6\x8e\x92", "\xe7\x89\x88",
                                 "\xe4\xb9\xa6", "\xe9\xa1\xb5", "\xef\xbc\x8c", "\xe3\x80\x82"};
    // The fixed seed gives the same chapter on each run, so timings of different builds can be
    // compared. The first draw is 21468, and 21468 % 60 = 48 makes the first paragraph 40 + 48 =
    // 88 words long. Adding a draw or moving one changes all the text after it.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    auto latin = [&](int words) {
        std::string text;
        for (int i = 0; i < words; ++i)
            text += std::string(i ? " " : "") + kWords[next() % 14];
        return text;
    };
    // Joins its pieces without spaces, unlike latin. Each piece is three bytes long, so 100
    // characters add 300 bytes towards the size limit.
    auto han = [&](int characters) {
        std::string text;
        for (int i = 0; i < characters; ++i)
            text += kHan[next() % 8];
        return text;
    };
    std::string body;
    // The size is tested before each block, so the last block can carry the body past 1 MiB, and
    // the XML wrapper comes on top. Report uses the real length for this reason.
    for (int block = 0; body.size() < kChapterBytes; ++block) {
        switch (block % 6) {
        case 0: body += "<p>" + latin(40 + int(next() % 60)) + "</p>\n"; break;
        case 1: body += "<p>" + han(60 + int(next() % 120)) + "</p>\n"; break;
        case 2:
            // One statement each: each draw moves the seed, and the operands
            // of + are evaluated in no fixed order.
            body += "<p>" + latin(15) + " ";
            body += han(40) + " ";
            body += latin(10) + "</p>\n";
            break;
        case 3:
            // Lists fall on blocks 3, 9, 15, 21 and so on. The remainder by 12 is 3 for blocks 3
            // and 15, which are ordered, and 9 for blocks 9 and 21, which are not. The closing tag
            // must repeat the same test.
            body += block % 12 == 3 ? "<ol>" : "<ul>";
            for (int i = 0; i < 5; ++i)
                body += "<li>" + latin(8) + "</li>";
            body += block % 12 == 3 ? "</ol>\n" : "</ul>\n";
            break;
        case 4: body += "<p><img src=\"../images/figure.png\" alt=\"\"/></p>\n"; break;
        default: body += "<h2>" + latin(4) + "</h2>\n"; break;
        }
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>"
           "<title>Bench</title></head><body>\n" +
           body + "</body></html>\n";
}

// Appends the low bytes of value, lowest first, as ZIP fields need whatever the byte order of the
// machine. Put(out, 20, 2) appends 14 00 in hex; bits above the given width are dropped.
void Put(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xff);
}

// A ZIP of stored entries: local headers, then the central directory.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string out, directory;
    for (const auto& [name, data] : entries) {
        const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
        // Taken before the local header is written, because the central directory must point at
        // the header's first byte. The first entry takes 30 header bytes, 8 of name and 20 of
        // data, so the second entry has offset 58.
        const uint32_t offset = uint32_t(out.size());
        Put(out, 0x04034b50, 4);
        Put(out, 20, 2);
        Put(out, 0, 2);
        Put(out, 0, 2);
        Put(out, 0, 4);
        Put(out, crc, 4);
        // The compressed and the plain size are equal because the method field above is 0, stored.
        // The same pair is repeated in the directory record.
        Put(out, uint32_t(data.size()), 4);
        Put(out, uint32_t(data.size()), 4);
        Put(out, uint32_t(name.size()), 2);
        Put(out, 0, 2);
        out += name + data;
        Put(directory, 0x02014b50, 4);
        Put(directory, 20, 2);
        Put(directory, 20, 2);
        Put(directory, 0, 2);
        Put(directory, 0, 2);
        Put(directory, 0, 4);
        Put(directory, crc, 4);
        Put(directory, uint32_t(data.size()), 4);
        Put(directory, uint32_t(data.size()), 4);
        Put(directory, uint32_t(name.size()), 2);
        Put(directory, 0, 2);
        Put(directory, 0, 2);
        Put(directory, 0, 2);
        Put(directory, 0, 2);
        Put(directory, 0, 4);
        Put(directory, offset, 4);
        directory += name;
    }
    // Must be read before the directory is appended: the end record gives the directory's start,
    // which is where the last entry's data stops.
    const uint32_t start = uint32_t(out.size());
    out += directory;
    Put(out, 0x06054b50, 4);
    Put(out, 0, 4);
    Put(out, uint32_t(entries.size()), 2);
    Put(out, uint32_t(entries.size()), 2);
    Put(out, uint32_t(directory.size()), 4);
    Put(out, start, 4);
    Put(out, 0, 2);
    return out;
}

// The generated book in a private folder, with the harness over it.
struct Bench {
    Bench()
    {
        const char* tmp = std::getenv("TMPDIR");
        folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/epubbenchXXXXXX";
        // mkdtemp replaces the X characters inside the string itself, so folder holds the real
        // path from here on. On failure ok stays false and the benchmarks are skipped.
        if (!mkdtemp(folder.data()))
            return;
        chapter = GenerateChapter();
        const std::string opf =
            "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\">"
            "<metadata/><manifest><item id=\"c\" href=\"text/c.xhtml\" media-type=\"application/xhtml+xml\"/>"
            "</manifest><spine><itemref idref=\"c\"/></spine></package>";
        const std::string container =
            "<?xml version=\"1.0\"?><container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:"
            "container\"><rootfiles><rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/"
            "oebps-package+xml\"/></rootfiles></container>";
        // The mimetype entry has to stay first and uncompressed, as the EPUB container format
        // asks. The other paths depend on each other: the container names OEBPS/content.opf, and
        // its href text/c.xhtml is relative to that file's folder.
        const std::string zip = StoredZip({{"mimetype", "application/epub+zip"},
                                           {"META-INF/container.xml", container},
                                           {"OEBPS/content.opf", opf},
                                           {"OEBPS/text/c.xhtml", chapter}});
        book = folder + "/bench.epub";
        if (FILE* f = std::fopen(book.c_str(), "wb")) {
            std::fwrite(zip.data(), 1, zip.size(), f);
            std::fclose(f);
        }
        resources = folder + "/resources";
        mkdir(resources.c_str(), 0700);
        harness = std::make_unique<epubtest::LayoutHarness>(std::wstring(resources.begin(), resources.end()).c_str());
        // Each step needs the one before it, and the chain stops at the first failure. content is
        // set last, so ok is true only with a chapter to lay out.
        ok = harness->Started() && harness->OpenBook(std::wstring(book.begin(), book.end()).c_str()) &&
             harness->MakeLayout(1) && (content = harness->Chapter(1)) != nullptr;
    }
    ~Bench()
    {
        // The harness goes before the folder it works in is deleted. Left to the member
        // destructors, it would be destroyed only after the removal below.
        harness.reset();
        if (!folder.empty())
            EosRemoveDirTreeA(folder.c_str());
    }

    std::string folder, book, resources, chapter;
    std::unique_ptr<epubtest::LayoutHarness> harness;
    const EKChapterContent* content = nullptr;
    bool ok = false;
};

Bench& Shared()
{
    static Bench bench;
    return bench;
}

void Report(benchmark::State& state, int32_t pages)
{
    state.counters["pages"] = double(pages);
    // The total over all iterations is divided by the measured time through kIsRate. A megabyte is
    // 1e6 bytes here, so a chapter of 1 MiB counts as about 1.05 MB per iteration.
    state.counters["MB/s"] = benchmark::Counter(double(Shared().chapter.size()) / 1e6 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

// The chapter counted whole, or laid out page by page.
void BM_Chapter(benchmark::State& state, bool pageByPage)
{
    Bench& bench = Shared();
    if (!bench.ok) {
        state.SkipWithError("the generated book did not open");
        return;
    }
    int32_t pages = 0;
    for (auto _ : state) {
        // Each pass overwrites pages, so the counter shows the result of the last pass, not a sum.
        pages = pageByPage ? bench.harness->LayOutPageByPage(bench.content, 1)
                           : bench.harness->CountPages(bench.content, 1);
        benchmark::DoNotOptimize(pages);
    }
    Report(state, pages);
}
// Both runs share one function and one book and differ only in the flag, so their figures can be
// compared directly.
BENCHMARK_CAPTURE(BM_Chapter, CountedWhole, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Chapter, PageByPage, true)->Unit(benchmark::kMillisecond);

}  // namespace
