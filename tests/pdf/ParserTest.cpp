// The file parser over files pdfgen writes: cross-reference tables and
// streams, hybrid files, object streams, the repair scan, linearization,
// encryption flags, document information, and hostile structures that must
// open or fail quickly and cleanly.
#include "PDFFileTestSupport.h"
#include "PDFTestSupport.h"

#include "pdf/parser/OLString.h"
#include "pdf/parser/PDFFileStream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <string>
#include <vector>

namespace {

// What a loaded object is, in a short form: "null", an integer, a string's
// bytes in parentheses, "dict", "dict /Type", "array", "stream", a name, or
// "token" for what is no value.
std::string Show(const CDPKObjectHandle& value)
{
    // These kinds come from GetValueKind. The trailer checks further down use GetKind, where a
    // dictionary compares equal to kOLKindDict + 1, so the constants here do not fit both calls
    // unchanged.
    switch (value.GetValueKind()) {
    case kOLKindInteger:
        return std::to_string(value.GetInteger());
    case kOLKindString: {
        // The cast relies on the kind tested by this case label; GetObject itself hands back no
        // string type.
        auto* string = static_cast<COLString*>(value.GetObject());
        // The length is passed explicitly, so a string holding zero bytes is shown whole instead
        // of ending at the first one. An empty string shows as "()", which stays distinct from
        // "null".
        return '(' + std::string(reinterpret_cast<const char*>(string->GetBytes()), size_t(string->GetLength())) + ")";
    }
    case kOLKindDict: {
        // A dictionary whose Type is missing or is not a name falls back to plain "dict", so an
        // expectation of "dict /Catalog" proves both the kind and the type.
        const CDPKObjectHandle type = pdftest::Dict(value)->GetDirect("Type");
        return type.IsName() ? std::string("dict /") + type.GetName() : "dict";
    }
    // Arrays and streams show their kind and nothing of their contents: [3] reads as "array". What
    // a stream decodes to is checked separately with DecodeObject.
    case kOLKindArray: return "array";
    case kOLKindStream: return "stream";
    case kOLKindName: return std::string("/") + value.GetName();
    case kOLKindNull: return "null";
    default: return "token";  // a keyword, separator, error or end of data
    }
}

// One object to load after opening. The text in shows must equal the result of Show exactly;
// "null" also stands for an object that is absent, free, or asked for with the wrong generation.
struct Expect {
    int32_t number;
    int32_t generation;
    const char* shows;
};

// One file and what opening it must give. The description is a script for pdfgen::Build, one
// command a line, and its order matters because it decides where objects and sections lie. With an
// empty objects list, just the two flags are checked.
struct Case {
    const char* name;
    const char* description;
    bool valid;
    bool repaired;
    std::vector<Expect> objects;
};

// Builds the file, opens it, then compares the flags before the objects. A failed ASSERT here
// returns from this function and not from the calling test, so the loops over the tables still go
// on to the next case.
void Check(const Case& c)
{
    // The expectations below sit on the same lines for every case, so the name in the trace is
    // what tells which case failed.
    SCOPED_TRACE(c.name);
    std::string error;
    const std::string bytes = pdfgen::Build(c.description, &error);
    // An empty result means that the description could not be built. Stopping here keeps a mistake
    // in a script from being reported as a parser failure.
    ASSERT_FALSE(bytes.empty()) << error;
    // The clock starts after the building, so pdfgen's own time is left out, while opening the
    // file and loading the listed objects both count. The limit is compared once that work is
    // done; it does not interrupt it.
    const auto start = std::chrono::steady_clock::now();
    pdfgen::MemoryDocument document(bytes);
    CPDFParser* parser = document.Parser();
    ASSERT_NE(parser, nullptr);
    // These are expectations and not assertions, so the objects are still compared when a flag is
    // wrong. The repaired flag matters even where the objects come out right: it tells whether the
    // file's own cross-reference data was accepted or the scan had to replace it.
    EXPECT_EQ(parser->IsValid(), c.valid);
    EXPECT_EQ(parser->WasRepaired(), c.repaired);
    for (const Expect& e : c.objects) {
        SCOPED_TRACE(testing::Message() << "object " << e.number << " " << e.generation);
        EXPECT_EQ(Show(parser->GetObject(e.number, e.generation)), e.shows);
    }
    // Nothing a file says may take long: every case opens in far less.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace

// The table covers both ways to a usable file: following the cross-reference sections, and
// rebuilding them by a scan. Several cases come in pairs with the same objects, where one ends in
// a bare startxref and the other in a number past the end of the file, which forces the scan.
TEST(PDFParser, CrossReferenceStructures)
{
    // A later section in a script is the newer one. In the case of the free entry, the first
    // section lists 5 as (old) and 6 as (six), and the second adds "free 5 0 1". Object 5 then
    // reads as null under generations 0 and 1, while 6, which the newer section does not mention,
    // is still found through the older one.
    const Case cases[] = {
        {"junk of 100 bytes before the header counts offsets from the header",
         "junk 100\n"
         "obj 1 0 << /Type /Catalog >>\nobj 2 0 (two)\ntrailer /Root 1 0 R\nxref table\nstartxref",
         true, false, {{1, 0, "dict /Catalog"}, {2, 0, "(two)"}}},
        {"the repair scan stores header-relative offsets too",
         "junk 100\n"
         "obj 1 0 << /Type /Catalog >>\nobj 2 0 (two)\ntrailer /Root 1 0 R\nxref table\nstartxref 99999",
         true, true, {{1, 0, "dict /Catalog"}, {2, 0, "(two)"}}},
        {"the newest section's free entry hides the older in-use entry",
         "obj 1 0 << /Type /Catalog >>\nobj 5 0 (old)\nobj 6 0 (six)\ntrailer /Root 1 0 R\nxref table\n"
         "free 5 0 1\ntrailer /Root 1 0 R\nxref table\nstartxref",
         true, false, {{5, 0, "null"}, {5, 1, "null"}, {6, 0, "(six)"}}},
        {"the newest section's definition wins",
         "obj 1 0 << /Type /Catalog >>\nobj 5 0 (old)\ntrailer /Root 1 0 R\nxref table\n"
         "obj 5 0 (new)\ntrailer /Root 1 0 R\nxref table\nstartxref",
         true, false, {{5, 0, "(new)"}}},
        {"a hybrid file: the table's free entry hides the XRefStm stream's compressed one",
         "header 1.5\nobj 1 0 << /Type /Catalog >>\ncobj 7 (seven)\ncobj 8 (eight)\nobjstm 9\n"
         "xref stream 10 keep only 7 8 9\nfree 7\ntrailer /Root 1 0 R /XRefStm @sec:0\nxref table\nstartxref",
         true, false, {{7, 0, "null"}, {8, 0, "(eight)"}, {9, 0, "stream"}}},
        {"W [1 2 1] with an entry of type 3: that object reads as null",
         "obj 1 0 << /Type /Catalog >>\nobj 4 0 (four)\nobj 5 0 (five)\nentry 5 3 0 0\n"
         "trailer /Root 1 0 R\nxref stream 6 w 1 2 1\nstartxref",
         true, false, {{4, 0, "(four)"}, {5, 0, "null"}, {6, 0, "stream"}}},
        {"an object stream whose header offsets are wrong: the objects follow in order",
         "obj 1 0 << /Type /Catalog >>\ncobj 2 (two)\ncobj 3 << /Type /Thing /A [1 2] >>\ncobj 4 42\n"
         "objstm 5 wrongoffsets\ntrailer /Root 1 0 R\nxref stream 6\nstartxref",
         true, false, {{2, 0, "(two)"}, {3, 0, "dict /Thing"}, {4, 0, "42"}}},
        {"startxref pointing at white space before xref: the repair scan rebuilds",
         "obj 1 0 << /Type /Catalog >>\nobj 2 0 (two)\nraw \\n\\n\ntrailer /Root 1 0 R\nxref table\n"
         "startxref @last-1",
         true, true, {{2, 0, "(two)"}}},
        {"a subsection running past Size fails the section: the repair scan rebuilds",
         "obj 1 0 << /Type /Catalog >>\nobj 2 0 (two)\nsubsection 0 10\ntrailer /Root 1 0 R /Size 5\n"
         "xref table\nstartxref",
         true, true, {{2, 0, "(two)"}}},
        {"a generation that differs from the entry's reads as null",
         "obj 1 0 << /Type /Catalog >>\nobj 5 0 (five)\ntrailer /Root 1 0 R\nxref table\nstartxref",
         true, false, {{5, 1, "null"}, {5, 0, "(five)"}, {-1, 0, "null"}, {6, 0, "null"}}},
        {"a repair-scan trailer that is not a dictionary keeps the one before",
         "obj 1 0 << /Type /Catalog >>\nobj 2 0 (two)\nraw trailer\\n<< /Root 1 0 R /Info 2 0 R >>\\n\n"
         "raw trailer 5\\n\nstartxref 88888",
         true, true, {{1, 0, "dict /Catalog"}}},
        {"a repair-scan trailer written straight after the word",
         "obj 1 0 << /Type /Catalog >>\nobj 2 0 (two)\nraw trailer<< /Root 1 0 R >>\\n\nstartxref 88888",
         true, true, {{2, 0, "(two)"}}},
        {"an object whose body is no value reads as null",
         "obj 1 0 << /Type /Catalog >>\nobj 2 0\nobj 3 0 endstream\ntrailer /Root 1 0 R\nxref table\nstartxref",
         true, false, {{2, 0, "null"}, {3, 0, "null"}}},
        {"no startxref and no trailer: the catalogue found by its type is the root",
         "obj 1 0 << /Type /Catalog >>\n", true, true, {{1, 0, "dict /Catalog"}}},
        {"no startxref, no trailer and no catalogue: the file cannot be used",
         "obj 1 0 << /Type /Pages >>\n", false, true, {}},
        {"objects only in an object stream, the cross-reference stream out of reach: the repair scan "
         "lists the stream's objects and the cross-reference stream names the root",
         "header 1.5\ncobj 1 << /Type /Catalog >>\ncobj 2 (two)\nobjstm 5\ntrailer /Root 1 0 R\n"
         "xref stream 6\nstartxref 99999",
         true, true, {{1, 0, "dict /Catalog"}, {2, 0, "(two)"}, {5, 0, "stream"}}},
        {"no cross-reference data at all: the catalogue inside an object stream is the root",
         "header 1.5\ncobj 1 << /Type /Catalog >>\ncobj 2 (two)\nobjstm 5\nstartxref 99999",
         true, true, {{1, 0, "dict /Catalog"}, {2, 0, "(two)"}}},
        {"a table that reads well but sends every object to offset 0: the repair scan rebuilds",
         "obj 1 0 (one)\nobj 2 0 << /Type /Catalog >>\nentry 1 1 0 0\nentry 2 1 0 0\ntrailer /Root 2 0 R\n"
         "xref table\nstartxref",
         true, true, {{1, 0, "(one)"}, {2, 0, "dict /Catalog"}}},
        {"a cross-reference stream that sends the root to offset 0: the repair scan rebuilds",
         "header 1.5\nobj 2 0 (two)\nobj 1 0 << /Type /Catalog >>\nentry 1 1 0 0\n"
         "trailer /Root 1 0 R\nxref stream 6\nstartxref",
         true, true, {{1, 0, "dict /Catalog"}, {2, 0, "(two)"}}},
        {"a root packed in an object stream is checked at the stream's header",
         "header 1.5\ncobj 1 << /Type /Catalog >>\ncobj 2 (two)\nobjstm 5\ntrailer /Root 1 0 R\n"
         "xref stream 6\nstartxref",
         true, false, {{1, 0, "dict /Catalog"}, {2, 0, "(two)"}}},
        {"a root entry at offset 0, the root the file's first object: the header comment is no white space",
         "obj 1 0 << /Type /Catalog >>\nobj 2 0 (two)\nentry 1 1 0 0\ntrailer /Root 1 0 R\nxref table\nstartxref",
         true, true, {{1, 0, "dict /Catalog"}, {2, 0, "(two)"}}},
        {"an object stream whose dictionary names its type lines below its header, the cross-reference "
         "stream cut off: the repair scan lists the stream's objects",
         "header 1.5\ncobj 1 << /Type /Catalog >>\ncobj 2 (two)\nobjstm 5 lines\n"
         "raw 6 0 obj\\n<<\\n/Type /XRef\\n/Size 7\\n/Root 1 0 R\\n/W [1 2 1]\\n/Length 200\\n>>\\nstream\\n\\x01\\x02",
         true, true, {{1, 0, "dict /Catalog"}, {2, 0, "(two)"}, {5, 0, "stream"}}},
        {"objects and a trailer that share their lines with other tokens: each header counts where it stands",
         "raw 1 0 obj << /Type /Catalog >> endobj 2 0 obj (two) endobj\\r3 0 obj [3] endobj  4 0 obj 4\\n\n"
         "raw endobj trailer << /Root 1 0 R >>\\n\nstartxref 77777",
         true, true, {{1, 0, "dict /Catalog"}, {2, 0, "(two)"}, {3, 0, "array"}, {4, 0, "4"}}},
        {"words that end in obj, and numbers glued to other text, are no headers",
         "obj 1 0 << /Type /Catalog >>\nraw 5 0 endobj x7 0 obj 8 0 objects\\n\nobj 2 0 (two)\n"
         "trailer /Root 1 0 R\nstartxref 66666",
         true, true, {{2, 0, "(two)"}, {5, 0, "null"}, {7, 0, "null"}, {8, 0, "null"}}},
        {"an object written on its own wins over an object stream's copy",
         "header 1.5\nobj 2 0 (own)\ncobj 1 << /Type /Catalog >>\ncobj 2 (packed)\nobjstm 5\n"
         "trailer /Root 1 0 R\nxref stream 6\nstartxref 99999",
         true, true, {{1, 0, "dict /Catalog"}, {2, 0, "(own)"}}},
    };
    // Check opens a new document for each case, so neither cached objects nor a rebuilt table
    // carries over from one to the next.
    for (const Case& c : cases)
        Check(c);

    // The repair scan's later "trailer" line that is not a dictionary left
    // the dictionary before it in place.
    pdfgen::MemoryDocument repaired(pdfgen::Build(
        "obj 1 0 << /Type /Catalog >>\nobj 2 0 (two)\nraw trailer\\n<< /Root 1 0 R /Info 2 0 R >>\\n\n"
        "raw trailer 5\\n\nstartxref 88888"));
    // This must hold before Dict is applied to the trailer in the next line, hence the assertion.
    ASSERT_EQ(repaired.Parser()->GetTrailer().GetKind(), kOLKindDict + 1);
    // The later "trailer 5" has no Info, so finding one shows which trailer was kept. GetDirect
    // leaves the value 2 0 R as a reference and does not load object 2, which is a string here.
    EXPECT_TRUE(pdftest::Dict(repaired.Parser()->GetTrailer())->GetDirect("Info").IsReference());

    // A "trailer" inside what a trailer read (here its string) is no
    // trailer of its own: the outer dictionary names the root.
    pdfgen::MemoryDocument nested(pdfgen::Build(
        "obj 1 0 << /Type /Catalog >>\nobj 3 0 << /Type /Catalog >>\n"
        "raw trailer << /Root 1 0 R /Note (trailer << /Root 3 0 R >>) >>\n\nstartxref 77777"));
    // The offset 77777 lies past the end of this short file. Without this assertion the checks
    // below could pass without the scan having read the trailer.
    ASSERT_TRUE(nested.Parser()->WasRepaired());
    // Objects 1 and 3 are both catalogues, so the type alone cannot settle the root. Taking the
    // text inside the string for a trailer would give 3.
    EXPECT_EQ(nested.Parser()->GetRootNumber(), 1);
    ASSERT_EQ(nested.Parser()->GetTrailer().GetKind(), kOLKindDict + 1);
    // Note is the value that holds the inner "trailer" text. Its presence shows that the outer
    // dictionary was read to its own end and not cut at the first ">>".
    EXPECT_TRUE(pdftest::Dict(nested.Parser()->GetTrailer())->GetDirect("Note").HasValue());
}

// Structures a damaged or hostile file may hold: loops, sizes beyond the
// data, and objects that need themselves. Each opens or fails at once.
TEST(PDFParser, HostileStructures)
{
    // What decides between the chain and the scan is often whether the root is still found. In the
    // first case the newest section points back at itself, so the older section with object 1 is
    // never reached and the scan runs. In the second, the looping stream lists object 1 itself, so
    // the loop is simply ended and repaired stays false.
    const Case cases[] = {
        {"a Prev that points back at its own section: the root's section is never read, so the repair "
         "scan rebuilds",
         "obj 1 0 << /Type /Catalog >>\ntrailer /Root 1 0 R\nxref table\n"
         "obj 2 0 (two)\ntrailer /Root 1 0 R /Prev @this\nxref table\nstartxref",
         true, true, {{1, 0, "dict /Catalog"}, {2, 0, "(two)"}}},
        {"a cross-reference stream whose Prev points at itself",
         "obj 1 0 << /Type /Catalog >>\nobj 2 0 (two)\ntrailer /Root 1 0 R /Prev @this\nxref stream 3\nstartxref",
         true, false, {{1, 0, "dict /Catalog"}, {2, 0, "(two)"}}},
        {"an XRefStm that points at its own table",
         "obj 1 0 << /Type /Catalog >>\nobj 2 0 (two)\ntrailer /Root 1 0 R /XRefStm @this\nxref table\nstartxref",
         true, false, {{2, 0, "(two)"}}},
        {"an object stream stored in itself",
         "obj 1 0 << /Type /Catalog >>\ncobj 3 (three)\nobjstm 5\nentry 5 2 5 0\ntrailer /Root 1 0 R\n"
         "xref stream 6\nstartxref",
         true, false, {{3, 0, "null"}, {5, 0, "null"}}},
        {"Size 2147483647",
         "obj 1 0 << /Type /Catalog >>\nobj 2 0 (two)\ntrailer /Root 1 0 R /Size 2147483647\nxref table\nstartxref",
         true, false, {{2, 0, "(two)"}}},
        {"W [1 9 1] makes the stream unreadable: the repair scan runs",
         "obj 1 0 << /Type /Catalog >>\nobj 2 0 (two)\ntrailer /Root 1 0 R\nxref stream 3 w 1 9 1\n"
         "raw trailer\\n<< /Root 1 0 R >>\\n\nstartxref @last",
         true, true, {{2, 0, "(two)"}}},
        {"W that is not an array ends the chain quietly; without the root's entry the repair scan rebuilds",
         "obj 1 0 << /Type /Catalog >>\nobj 2 0 (two)\ntrailer /Root 1 0 R /W 5\nxref stream 3\nstartxref",
         true, true, {{2, 0, "(two)"}}},
        {"an object stream with N 10^9",
         "obj 1 0 << /Type /Catalog >>\ncobj 2 (two)\nobjstm 5 n 1000000000\ntrailer /Root 1 0 R\n"
         "xref stream 6\nstartxref",
         true, false, {{2, 0, "null"}, {5, 0, "stream"}}},
        {"a stream whose Length runs far past the end of the file",
         "obj 1 0 << /Type /Catalog >>\nstream 4 0 << /Length 2000000000 >> | raw | abc\n"
         "trailer /Root 1 0 R\nxref table\nstartxref",
         true, false, {{4, 0, "stream"}}},
        // The loading that needs itself is cut; the Length then names no
        // number and the data runs to its endstream.
        {"a stream whose Length refers to the stream itself",
         "obj 1 0 << /Type /Catalog >>\nstream 4 0 << /Length 4 0 R >> | raw | abc\n"
         "trailer /Root 1 0 R\nxref table\nstartxref",
         true, false, {{4, 0, "stream"}}},
        {"Lengths that refer to each other",
         "obj 1 0 << /Type /Catalog >>\nstream 4 0 << /Length 5 0 R >> | raw | abc\n"
         "stream 5 0 << /Length 4 0 R >> | raw | abc\ntrailer /Root 1 0 R\nxref table\nstartxref",
         true, false, {{4, 0, "stream"}, {5, 0, "stream"}}},
        {"an Index beyond Size fails the section",
         "obj 1 0 << /Type /Catalog >>\nobj 2 0 (two)\ntrailer /Root 1 0 R /Index [0 100]\nxref stream 3\n"
         "raw trailer\\n<< /Root 1 0 R >>\\n\nstartxref @last",
         true, true, {{2, 0, "(two)"}}},
        {"a repair scan meeting object numbers beyond the file's size",
         "obj 1 0 << /Type /Catalog >>\nraw 2000000000 0 obj\\n(far)\\nendobj\\n\n"
         "raw trailer\\n<< /Root 1 0 R >>\\n\nstartxref 77777",
         true, true, {{1, 0, "dict /Catalog"}, {2000000000, 0, "null"}}},
    };
    // The time limit in Check applies here as well, which is what turns an endless Prev chain or a
    // loop over 10^9 entries into a failure.
    for (const Case& c : cases)
        Check(c);

    // The table never holds more entries than the file has bytes.
    pdfgen::MemoryDocument big(pdfgen::Build(
        "obj 1 0 << /Type /Catalog >>\ntrailer /Root 1 0 R /Size 2147483647\nxref table\nstartxref"));
    // The trailer claims 2147483647 entries, but the file has far fewer bytes. Bounding the table
    // by the file size keeps memory in proportion to real data and not to a number the file
    // states.
    EXPECT_LE(big.Parser()->GetSize(), big.File().GetSize());
    // The stream past the end decodes to the bytes the file has.
    const std::string bytes = pdfgen::Build("obj 1 0 << /Type /Catalog >>\n"
                                            "stream 4 0 << /Length 2000000000 >> | raw | abc\n"
                                            "trailer /Root 1 0 R\nxref table\nstartxref");
    pdfgen::MemoryDocument past(bytes);
    // "stream\n" is 7 characters, so the expected data starts at the "a" of "abc". Because Length
    // reaches past the end, the data runs through endstream, the table and the trailer up to the
    // last byte. Searching for "stream\nabc" keeps the match on the data itself.
    EXPECT_TRUE(pdffile::DecodeObject(past.Parser(), 4) == bytes.substr(bytes.find("stream\nabc") + 7));
}

TEST(PDFParser, CachedObjectsStayWithinTheTable)
{
    // Over a file, only numbers of its cross-reference table are taken: a
    // number out of a damaged file must not size the table.
    pdfgen::MemoryDocument document(pdfgen::Build(
        "obj 1 0 << /Type /Catalog >>\nobj 2 0 (two)\ntrailer /Root 1 0 R\nxref table\nstartxref"));
    CPDFParser* parser = document.Parser();
    ASSERT_TRUE(parser->IsValid());
    // The size is one more than the highest number, as the 40000 and 40001 below show, so size
    // itself is the first number outside the table.
    const int32_t size = parser->GetSize();
    // The values take in both edges, one below zero and one past the end, and two far away.
    // INT32_MAX is the number for which computing number + 1 as a new size would overflow.
    for (int32_t number : {-1, size, 2000000000, INT32_MAX}) {
        SCOPED_TRACE(number);
        EXPECT_FALSE(parser->CacheObject(number, 0, CDPKObjectHandle::Integer(9)));
        // A refused call must leave no trace: the size is compared after each one, and the number
        // must still read as null.
        EXPECT_EQ(parser->GetSize(), size);
        EXPECT_TRUE(parser->GetObject(number, 0).IsNull());
    }
    // Object 2 is (two) in the file, so reading 9 afterwards shows that the cached value takes
    // precedence over the one the table points at.
    EXPECT_TRUE(parser->CacheObject(2, 0, CDPKObjectHandle::Integer(9)));
    EXPECT_EQ(parser->GetObject(2, 0).GetInteger(), 9);

    // A table without a file grows up to a fixed highest number.
    CPDFParser table;
    // There is no cross-reference table to stay within here, so a single call takes the empty
    // table up to 40001 entries.
    EXPECT_TRUE(table.CacheObject(40000, 0, CDPKObjectHandle::Integer(4)));
    EXPECT_EQ(table.GetSize(), 40001);
    // The middle value is the first number past the limit. The 40000 accepted above lies within
    // it, so the refusal comes from the limit and not from the size reached so far.
    for (int32_t number : {-1, CPDFParser::kMaxCachedObjectNumber + 1, INT32_MAX}) {
        SCOPED_TRACE(number);
        EXPECT_FALSE(table.CacheObject(number, 0, CDPKObjectHandle::Integer(5)));
        EXPECT_EQ(table.GetSize(), 40001);
    }
    // The entry stored before the refused calls must still be intact after them.
    EXPECT_EQ(table.GetObject(40000, 0).GetInteger(), 4);
}

TEST(PDFParser, TrailerValuesAndTheKindOfCrossReference)
{
    // In the last row the stream is written first, so @sec:0 in the trailer names it, and
    // startxref leads to the table. Such a file counts as hybrid and not as a stream file: the
    // newest section decides IsXRefStream.
    const struct {
        const char* description;
        bool stream, hybrid;
    } cases[] = {
        {"obj 1 0 << /Type /Catalog >>\ntrailer /Root 1 0 R /ID [<0102> (ab)]\nxref table\nstartxref", false, false},
        {"obj 1 0 << /Type /Catalog >>\ntrailer /Root 1 0 R /ID [<0102> (ab)]\nxref stream 2\nstartxref", true, false},
        {"obj 1 0 << /Type /Catalog >>\nxref stream 2 keep only 1\ntrailer /Root 1 0 R /ID [<0102> (ab)] "
         "/XRefStm @sec:0\nxref table\nstartxref",
         false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        pdfgen::MemoryDocument document(pdfgen::Build(c.description));
        CPDFParser* parser = document.Parser();
        ASSERT_TRUE(parser->IsValid());
        // A rebuilt table would no longer tell which kind of cross-reference the file had, so the
        // flags below mean something only without a repair.
        EXPECT_FALSE(parser->WasRepaired());
        EXPECT_EQ(parser->IsXRefStream(), c.stream);
        EXPECT_EQ(parser->IsHybrid(), c.hybrid);
        EXPECT_EQ(parser->GetRootNumber(), 1);
        EXPECT_EQ(parser->GetRootGeneration(), 0);
        EXPECT_TRUE(parser->HasIdentifier());
        // The hexadecimal string <0102> becomes two bytes of value 1 and 2, not the four digits;
        // the second identifier is a literal string. Both forms must come out as raw bytes.
        EXPECT_EQ(parser->GetIdentifier(0), "\x01\x02");
        EXPECT_EQ(parser->GetIdentifier(1), "ab");
        const std::string bytes = pdfgen::Build(c.description);
        // "startxref\n" is 10 characters, so the substring starts at the offset, and stoi stops at
        // the line end after it. The last occurrence is taken, since that is the one a reader
        // starts from. This needs Build to give the same bytes for the same description.
        EXPECT_EQ(parser->GetStartXRef(), std::stoi(bytes.substr(bytes.rfind("startxref\n") + 10)));
        EXPECT_TRUE(parser->GetTrailer().GetKind() == kOLKindDict + 1);
    }
}

// With the stream cache off, every load of a stream object makes a new
// object; dictionaries stay cached.
TEST(PDFParser, StreamCacheFlag)
{
    const std::string bytes = pdfgen::Build("obj 1 0 << /Type /Catalog >>\nstream 2 0 << >> | raw | data\n"
                                            "trailer /Root 1 0 R\nxref table\nstartxref");
    for (bool cache : {true, false}) {
        SCOPED_TRACE(cache);
        pdfgen::MemoryDocument document(bytes, cache);
        CPDFParser* parser = document.Parser();
        // Identity is compared, not content. Both handles are temporaries that live to the end of
        // the full expression, so the two objects are compared while both handles still exist.
        EXPECT_EQ(parser->GetObject(2, 0).GetObject() == parser->GetObject(2, 0).GetObject(), cache);
        EXPECT_EQ(parser->GetObject(1, 0).GetObject(), parser->GetObject(1, 0).GetObject());
        // The flag may change which object is handed out but not what it decodes to, so this holds
        // in both rounds.
        EXPECT_EQ(pdffile::DecodeObject(parser, 2), "data");
    }
}

namespace {

// A file that starts with a linearization dictionary whose L is the file's
// length from the header plus `error`.
std::string LinearizedFile(int error)
{
    // The length is known only after the file is built, and writing it must not change it. Ten
    // digits are reserved, so filling them in moves no byte and the offsets in the table and after
    // startxref stay right.
    const std::string placeholder = "0000000000";
    std::string bytes = pdfgen::Build("obj 1 0 << /Linearized 1 /L " + placeholder +
                                      " /N 1 /O 3 /E 0 /H [0 0] >>\n"
                                      "obj 2 0 << /Type /Catalog >>\ntrailer /Root 2 0 R\nxref table\nstartxref");
    const size_t header = bytes.find("%PDF-");
    // The cast makes the sum signed, so an error of -1 subtracts one. A file of 400 bytes with its
    // header at 0 gives "399" then.
    const std::string length = std::to_string(int64_t(bytes.size() - header) + error);
    // Padding restores the ten digits: "399" becomes "0000000399". The first match is the L value
    // because object 1 is written first; the free entry of a cross-reference table also starts
    // with ten zeros, but it comes later in the file.
    bytes.replace(bytes.find(placeholder), placeholder.size(),
                  std::string(placeholder.size() - length.size(), '0') + length);
    return bytes;
}

}  // namespace

TEST(PDFParser, LinearizedOnlyWhenTheLengthIsTheFileLength)
{
    // One byte short and one byte long are both tried, so the comparison has to be exact and not a
    // bound in one direction.
    for (int error : {0, -1, 1}) {
        SCOPED_TRACE(error);
        pdfgen::MemoryDocument document(LinearizedFile(error));
        CPDFParser* parser = document.Parser();
        // A wrong L costs the file its linearized state and nothing more; it must still open
        // through its ordinary table.
        ASSERT_TRUE(parser->IsValid());
        EXPECT_EQ(parser->IsLinearized(), error == 0);
        EXPECT_EQ(parser->GetLinearizationDict().HasValue(), error == 0);
        // No hint stream at the offset: linearized without a first-object table.
        EXPECT_EQ(parser->GetFirstObjectTable(), nullptr);
    }
}

TEST(PDFParser, EncryptionFlags)
{
    // Key lengths are in bits. Without Length, V 1 gives 40, V 4 gives 128 and V 5 gives 256; V 2
    // takes the 56 it states. A handler other than Standard leaves the file encrypted but not
    // valid, though its version and key length are still read. Crypt filters are reported for
    // Standard from V 4 on, so the Adobe.PubSec row has false despite its V 4.
    const struct {
        const char* encrypt;
        bool valid, encrypted, standard;
        double version;
        int32_t keyLength;
        bool cryptFilters;
    } cases[] = {
        {"", true, false, false, 0, 0, false},
        {"/Encrypt null", true, false, false, 0, 0, false},
        {"/Encrypt << /Filter /Standard /V 1 >>", true, true, true, 1, 40, false},
        {"/Encrypt << /Filter /Standard /V 2 /Length 56 >>", true, true, true, 2, 56, false},
        {"/Encrypt << /Filter /Standard /V 4 >>", true, true, true, 4, 128, true},
        {"/Encrypt << /Filter /Standard /V 5 >>", true, true, true, 5, 256, true},
        {"/Encrypt << /Filter /Adobe.PubSec /V 4 >>", false, true, false, 4, 128, false},
        {"/Encrypt << /V 4 >>", false, true, false, 4, 128, false},
        {"/Encrypt 5", false, true, false, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encrypt);
        // The text goes into the trailer as it stands, so the empty string means no Encrypt at
        // all. The row with null must give the same answers as that one.
        pdfgen::MemoryDocument document(pdfgen::Build(std::string("obj 1 0 << /Type /Catalog >>\ntrailer /Root 1 0 R ") +
                                                      c.encrypt + "\nxref table\nstartxref"));
        CPDFParser* parser = document.Parser();
        EXPECT_EQ(parser->IsValid(), c.valid);
        EXPECT_EQ(parser->IsEncrypted(), c.encrypted);
        EXPECT_EQ(parser->IsStandardSecurity(), c.standard);
        EXPECT_EQ(parser->GetEncryptVersion(), c.version);
        EXPECT_EQ(parser->GetKeyLength(), c.keyLength);
        EXPECT_EQ(parser->UsesCryptFilters(), c.cryptFilters);
        // Opening a file reads the encryption settings but derives no key, with a valid Standard
        // dictionary as well as without one.
        EXPECT_EQ(parser->GetFileKey(), nullptr);
    }
}

TEST(PDFParser, DocumentInformation)
{
    pdfgen::MemoryDocument document(pdfgen::Build(
        "obj 1 0 << /Type /Catalog >>\n"
        "obj 2 0 << /Title (Cafe) /Author <FEFF00410020D83DDE00> /Subject () /Keywords 5 /Creator 3 0 R >>\n"
        "obj 3 0 (Lectra)\ntrailer /Root 1 0 R /Info 2 0 R\nxref table\nstartxref"));
    CPDFDocInfo info;
    // The result 1 means that the information was found. The fields must not be read otherwise:
    // making a std::wstring from a null pointer is undefined.
    ASSERT_EQ(document.Parser()->GetDocInfo(info), 1);
    EXPECT_EQ(std::wstring(info.fields[CPDFDocInfo::kTitle].get()), L"Cafe");
    // FEFF marks the string as UTF-16, high byte first. 0041 and 0020 are "A" and a space, and the
    // pair D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600 in hexadecimal. The wide literal holds
    // one unit or two depending on the width of wchar_t, and the field must follow it.
    EXPECT_EQ(std::wstring(info.fields[CPDFDocInfo::kAuthor].get()), L"A \U0001F600");
    EXPECT_EQ(info.fields[CPDFDocInfo::kSubject], nullptr);   // empty
    EXPECT_EQ(info.fields[CPDFDocInfo::kKeywords], nullptr);  // not a string
    // Creator is 3 0 R, so the value has to be resolved to the string in object 3 before it is
    // converted.
    EXPECT_EQ(std::wstring(info.fields[CPDFDocInfo::kCreator].get()), L"Lectra");
    // A key that is absent gives null just like an empty or mistyped one, so a caller cannot tell
    // these apart from the field.
    EXPECT_EQ(info.fields[CPDFDocInfo::kModDate], nullptr);

    // Info must be an indirect reference to a dictionary.
    for (const char* trailer : {"/Info << /Title (x) >>", "/Info 3 0 R", ""}) {
        // The three trailers fail at different steps: Info is a dictionary but written in place,
        // Info is a reference but leads to the string (x), and Info is missing.
        pdfgen::MemoryDocument other(pdfgen::Build(std::string("obj 1 0 << /Type /Catalog >>\nobj 3 0 (x)\n"
                                                               "trailer /Root 1 0 R ") +
                                                   trailer + "\nxref table\nstartxref"));
        CPDFDocInfo none;
        // The file itself still opens; lacking usable information is an ordinary answer of 0. The
        // trailer text in the message tells the rounds apart, as there is no trace here.
        EXPECT_EQ(other.Parser()->GetDocInfo(none), 0) << trailer;
    }
}
