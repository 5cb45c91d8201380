// Files that qpdf rewrote with object streams and linearized
// (tools/pdf-fixtures): what pdfkit-dump reports of each agrees with qpdf's
// own --show-xref listing, and the page objects the hint tables give agree
// with its --show-pages listing.
#include "PDFFileTestSupport.h"
#include "PdfKitDump.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// (number, generation, "offset" or "objstm", offset or stream number).
using XRefLine = std::tuple<int, int, std::string, long>;

std::set<XRefLine> FromListing(const std::string& listing)
{
    std::set<XRefLine> lines;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) {
        int number, generation;
        long value, index;
        if (std::sscanf(line.c_str(), "%d/%d: uncompressed; offset = %ld", &number, &generation, &value) == 3)
            lines.insert({number, generation, "offset", value});
        else if (std::sscanf(line.c_str(), "%d/%d: compressed; stream = %ld, index = %ld", &number, &generation,
                             &value, &index) == 4)
            lines.insert({number, generation, "objstm", value});
        else
            ADD_FAILURE() << "unread listing line " << line;
    }
    return lines;
}

std::set<XRefLine> FromDump(const std::string& dump)
{
    std::set<XRefLine> lines;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        int number, generation;
        std::string entry;
        long value;
        if (words >> number >> generation >> entry && entry != "free" && words >> value)
            lines.insert({number, generation, entry, value});
    }
    return lines;
}

// The page objects of a --show-pages listing, in page order.
std::vector<int32_t> Pages(const std::string& listing)
{
    std::vector<int32_t> pages;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) {
        int page, number;
        if (std::sscanf(line.c_str(), "page %d: %d 0 R", &page, &number) == 2)
            pages.push_back(number);
    }
    return pages;
}

}  // namespace

TEST(QpdfFixtures, DumpAgreesWithQpdfListings)
{
    const struct {
        const char* name;
        bool linearized;
        const char* kind;
    } cases[] = {
        {"qpdf_objstm", false, "XRef stream"},
        {"qpdf_linearized", true, "XRef table"},
        {"qpdf_linearized_objstm", true, "XRef stream"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = std::string("pdf/") + c.name;
        pdfgen::MemoryDocument document(pdffile::LoadFixture(base + ".pdf"));
        std::ostringstream dump;
        pdfkitdump::Dump(document.Parser(), dump);
        const std::string text = dump.str();
        EXPECT_NE(text.find("Valid yes\n"), std::string::npos) << text;
        EXPECT_NE(text.find("Repaired no\n"), std::string::npos) << text;
        EXPECT_NE(text.find(std::string(c.kind) + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find(c.linearized ? "Linearized yes\n" : "Linearized no\n"), std::string::npos) << text;
        const std::set<XRefLine> expected = FromListing(pdffile::LoadFixture(base + ".xref"));
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(FromDump(text), expected) << text;
        // Every object loads: no entry line says null.
        EXPECT_EQ(text.find(" null"), std::string::npos) << text;

        CPDFParser* parser = document.Parser();
        const std::vector<int32_t> pages = Pages(pdffile::LoadFixture(base + ".pages"));
        ASSERT_EQ(pages.size(), 3u);
        if (!c.linearized) {
            EXPECT_EQ(parser->GetFirstObjectTable(), nullptr);
            continue;
        }
        EXPECT_EQ(parser->GetLinearizedPageCount(), 3);
        EXPECT_EQ(parser->GetFirstPageObject(), pages[0]);
        const int32_t* table = parser->GetFirstObjectTable();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(std::vector<int32_t>(table, table + 3), pages);
    }
}

// The same linearized file with its page count changed in place: a count
// beyond the objects the file has, or beyond the pages the hint data
// describes, gives no first-object table; the file still opens.
TEST(QpdfFixtures, PageCountsTheHintDataCannotHold)
{
    const std::string original = pdffile::LoadFixture("pdf/qpdf_linearized.pdf");
    const size_t at = original.find("/N 3 ");
    ASSERT_NE(at, std::string::npos);
    for (const char* count : {"/N 99", "/N 9 ", "/N 0 "}) {
        SCOPED_TRACE(count);
        std::string bytes = original;
        bytes.replace(at, 5, count);
        pdfgen::MemoryDocument document(bytes);
        CPDFParser* parser = document.Parser();
        ASSERT_TRUE(parser->IsValid());
        EXPECT_TRUE(parser->IsLinearized());
        EXPECT_EQ(parser->GetFirstObjectTable(), nullptr);
    }
}
