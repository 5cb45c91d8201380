// The document writer: the bytes of incremental updates (cross-reference
// tables and streams, free lists, trailers and identifiers), the records
// merged per object, saved files read back by the kit without repair and
// checked by qpdf, pdftoppm and mutool, and saves that fail at any step
// leaving the book as it was.
#include "AnnotationTestSupport.h"
#include "DocumentTestSupport.h"
#include "PDFTestSupport.h"
#include "RunProgram.h"
#include "TestTempDirectory.h"

#include "foundation/EosMD5.h"
#include "pdf/annotations/DLAnnotList.h"
#include "pdf/annotations/DLAppearanceStream.h"
#include "pdf/document/DLNames.h"
#include "pdf/document/DLSaveFaults.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLString.h"
#include "pdf/parser/PDFParser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include "support/WholeFile.h"

namespace fs = std::filesystem;

namespace {

// The time of a save goes into the file identifier, so it has to be fixed for the tests to work
// out the expected digest.
constexpr int64_t kWriterTime = 1700000000;

int64_t WriterClock() { return kWriterTime; }

// Objects 1 catalogue, 2 page tree, 3 a page without content, 4 to 10
// plain dictionaries; the last section a table (or a stream, object 11).
std::string WriterFile(const std::string& junk = "", bool xrefStream = false, bool withId = true)
{
    // The plain dictionaries can be changed or removed without touching the page tree, so readers
    // can still draw the page afterwards. The highest number is 10 with a table and 11 with a
    // stream, which makes the next new object 11 or 12.
    pdfgen::Builder file("1.7", junk);
    file.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    file.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    file.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
    for (int32_t n = 4; n <= 10; ++n)
        file.Object(n, "<< /Value " + std::to_string(n) + " >>");
    file.Trailer(withId ? "/Root 1 0 R /ID [<0102> <0304>]" : "/Root 1 0 R");
    if (xrefStream)
        file.XRefStream(11);
    else
        file.XRefTable();
    file.StartXRef();
    return file.Bytes();
}

// A document over bytes in memory whose saves append to them.
struct MemoryBook {
    // The document keeps using the file after the constructor, since saves append to it, so the
    // book must not be copied or moved while it is open.
    explicit MemoryBook(std::string bytes) : file(std::move(bytes)) { opened = doc.OpenFileOp(&file, 0, 0); }
    // Objects are looked up with generation 0, the one WriterFile gives them.
    CDPKObjectHandle Object(int32_t number) { return doc.GetParser()->GetObject(number, 0); }

    // The file is declared before the document so that it is built first and destroyed last. The
    // other order would leave the document with a pointer to a file already gone.
    pdfgen::MemoryFile file;
    CDLDoc doc;
    int32_t opened = 0;
};

std::string WriterEntry(int32_t offset, int32_t generation, char kind)
{
    // An entry takes 20 bytes, line end included, as readers find entries by multiplying.
    // WriterEntry(7, 65535, 'f') gives "0000000007 65535 f" and the two end characters.
    char text[32];
    std::snprintf(text, sizeof text, "%010d %05d %c\r\n", offset, generation, kind);
    return text;
}

// Runs a program; its exit code, with what it wrote to standard error
// (kept in the private folder meanwhile).
int WriterRunChecked(const std::vector<std::string>& args, const fs::path& folder, std::string* errors)
{
    const fs::path log = folder / "errors.log";
    // The argument after the script becomes $0, the log path, and the rest become "$@", the
    // command. Paths are passed as arguments and not pasted into the script, so spaces in them
    // need no quoting.
    std::vector<std::string> shell = {"sh", "-c", "\"$@\" 2>\"$0\" >/dev/null", log.string()};
    shell.insert(shell.end(), args.begin(), args.end());
    const int code = lectrapdf::RunProgram(shell);
    std::ifstream in(log);
    // The shell truncates the log on each run and assign replaces the old text, so messages of an
    // earlier program do not carry over.
    errors->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return code;
}

bool WriterHasProgram(const char* name)
{
    // The name is pasted into a shell command, so it has to be a plain program name, as the
    // callers here pass.
    return lectrapdf::RunProgram({"sh", "-c", std::string("command -v ") + name}) == 0;
}

// The file passes qpdf's check without a warning, and pdftoppm and mutool
// draw its first page without complaint (mutool only where the header
// starts the file: it repairs any other file).
void ExpectReadersAccept(const std::string& bytes, const std::string& what, bool withMutool = true)
{
    // A failed ASSERT leaves this helper and not the test that called it, so the caller carries on
    // after it.
    const fs::path folder = fs::path(testsupport::MakePrivateTestFolder(L"readers"));
    ASSERT_FALSE(folder.empty());
    const std::string path = (folder / "saved.pdf").string();
    // The stream is a temporary, destroyed at the end of this statement. That closes the file, so
    // the programs started below see all its bytes.
    std::ofstream(path, std::ios::binary) << bytes;
    std::string errors;
    // qpdf is required, and its absence is a failure. The other two programs are left out silently
    // where they are not installed. Exit code 0 also rules out warnings, for which qpdf has a code
    // of its own.
    if (WriterHasProgram("qpdf")) {
        EXPECT_EQ(WriterRunChecked({"qpdf", "--check", path}, folder, &errors), 0) << what << ": " << errors;
    } else {
        ADD_FAILURE() << "qpdf is missing: run scripts/install-deps.sh";
    }
    if (WriterHasProgram("pdftoppm")) {
        EXPECT_EQ(WriterRunChecked({"pdftoppm", "-r", "20", "-f", "1", "-l", "1", "-png", path, (folder / "p").string()},
                                   folder, &errors),
                  0)
            << what;
        // The exit code is not enough here: anything written to standard error counts as a
        // complaint about the file.
        EXPECT_EQ(errors, "") << what;
    }
    if (withMutool && WriterHasProgram("mutool")) {
        EXPECT_EQ(WriterRunChecked({"mutool", "draw", "-r", "20", "-o", (folder / "m.png").string(), path, "1"}, folder,
                                   &errors),
                  0)
            << what;
        // Just the word "error" is looked for, so other messages from mutool do not fail the test.
        EXPECT_EQ(errors.find("error"), std::string::npos) << what << ": " << errors;
    }
    std::error_code ignored;
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // disturb the result.
    fs::remove_all(folder, ignored);
}

// The saved bytes open again without the repair scan.
void ExpectReopens(const std::string& bytes, const std::string& what)
{
    pdfgen::MemoryFile file(bytes);
    CDLDoc doc;
    ASSERT_EQ(doc.OpenFileOp(&file, 0, 0), 1) << what;
    // Opening alone would prove little, because files with a wrong table also open by way of the
    // repair scan.
    EXPECT_FALSE(doc.GetParser()->WasRepaired()) << what;
}

class DocumentWriter : public ::testing::Test {
protected:
    // The clock is set on the class, not on one document, so it applies to every save in the
    // process until TearDown takes it away.
    void SetUp() override { CDLDoc::SetSaveClock(WriterClock); }
    void TearDown() override { CDLDoc::SetSaveClock(nullptr); }
};

TEST_F(DocumentWriter, TableUpdatesOfTheEdgeCases)
{
    // In the sections, @h is the entry of object 0 without free objects, and ~N:Gf a free entry
    // with next free object N and generation G. With 4 and 8 deleted, object 0 leads to 4, 4 to 8,
    // and 8 back to 0, which ends the list. Neighbouring numbers share a section, as in "5 2" for
    // 5 and 6.
    const struct {
        const char* what;
        // Some rows list their changes out of number order, 9 before 5 for example, to show that
        // the writer sorts them.
        std::vector<std::pair<int32_t, int32_t>> changes;  // number, state
        std::string sections;  // the table after its keyword, with @N for the offset of object N
    } cases[] = {
        {"objects 1 and 2", {{1, kDLModified}, {2, kDLModified}}, "0 3\n@h@1@2"},
        {"objects 5, 6 and 9", {{9, kDLModified}, {5, kDLModified}, {6, kDLNew}}, "0 1\n@h5 2\n@5@69 1\n@9"},
        {"deleted 7", {{7, kDLRemoved}}, "0 1\n~7:65535f7 1\n~0:1f"},
        {"deleted 4 and 8", {{8, kDLRemoved}, {4, kDLRemoved}}, "0 1\n~4:65535f4 1\n~8:1f8 1\n~0:1f"},
        // Several records of one object give one entry: the last one.
        {"merged", {{6, kDLModified}, {5, kDLModified}, {5, kDLRemoved}, {6, kDLModified}},
         "0 1\n~5:65535f5 2\n~0:1f@6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryBook book(WriterFile());
        ASSERT_EQ(book.opened, 1);
        // This has to be a copy, because the save appends to the very bytes that Bytes returns.
        const std::string before = book.file.Bytes();
        const int32_t previous = book.doc.GetParser()->GetStartXRef();
        // The map does two jobs: a later record of the same object replaces the earlier one, and
        // walking it gives the numbers in ascending order, as the objects are written.
        std::map<int32_t, int32_t> last;
        for (const auto& change : c.changes) {
            book.doc.AddChangedObject(book.Object(change.first), change.second);
            last[change.first] = change.second;
        }
        ASSERT_EQ(book.doc.Save(1), 1);
        const std::string& after = book.file.Bytes();
        // An incremental update leaves the old bytes untouched, so they must be an exact prefix of
        // the new file.
        ASSERT_EQ(after.compare(0, before.size(), before), 0);
        // The objects, in number order, each at the offset its entry names.
        std::string expected = "\n";
        std::map<int32_t, int32_t> offsets;
        for (const auto& [number, state] : last) {
            if (state == kDLRemoved)
                continue;
            // The offset is taken before the text is added. As the update starts with a line end,
            // the first object lies one byte past the old end of the file.
            offsets[number] = int32_t(before.size() + expected.size());
            expected += pdftest::TextOf(book.Object(number));
        }
        // The one added is for the line end before the keyword: startxref has to point at the x of
        // xref.
        const int32_t xref = int32_t(before.size() + expected.size()) + 1;
        expected += "\nxref\n";
        for (size_t i = 0; i < c.sections.size(); ++i) {
            // The head entry is tested for first, since the branch below would take the h for an
            // object number.
            if (c.sections[i] == '@' && c.sections[i + 1] == 'h') {
                expected += WriterEntry(0, 65535, 'f');
                ++i;
            } else if (c.sections[i] == '@') {
                // One character is read as the number, so this notation reaches objects 1 to 9. In
                // "@5@69 1" it gives the entries of 5 and 6, and "9 1" is then copied as the next
                // section header.
                const int32_t number = c.sections[++i] - '0';
                expected += WriterEntry(offsets[number], 0, 'n');
            } else if (c.sections[i] == '~') {
                // For "~7:65535f7 1" the colon ends the offset 7 and the f ends the generation
                // 65535. Setting the index to the f lets the loop go on with "7 1", the header of
                // the next section.
                const size_t colon = c.sections.find(':', i);
                const int32_t offset = std::stoi(c.sections.substr(i + 1, colon - i - 1));
                const size_t kind = c.sections.find('f', colon);
                expected += WriterEntry(offset, std::stoi(c.sections.substr(colon + 1, kind - colon - 1)), 'f');
                i = kind;
            } else {
                expected += c.sections[i];
            }
        }
        expected += "trailer\n";
        // The comparison stops after the trailer keyword. The dictionary that follows is checked
        // through the parser further down, and the last lines of the file on their own.
        ASSERT_EQ(after.substr(before.size(), expected.size()), expected);
        const std::string end = "\nstartxref\n" + std::to_string(xref) + "\n%%EOF";
        ASSERT_EQ(after.substr(after.size() - end.size()), end);

        // The trailer: Size, Prev, Root, and the file's first identifier
        // kept beside the digest of the time, the path, the size and Info.
        pdfgen::MemoryFile reread(after);
        CDLDoc doc;
        ASSERT_EQ(doc.OpenFileOp(&reread, 0, 0), 1);
        EXPECT_FALSE(doc.GetParser()->WasRepaired());
        const COLDict* trailer = DLDictOf(doc.GetParser()->GetTrailer());
        // Size is one more than the highest object number, 10, and an update that adds no object
        // leaves it at 11.
        EXPECT_EQ(trailer->Get("Size").GetInteger(), 11);
        EXPECT_EQ(trailer->Get("Prev").GetInteger(), previous);
        // GetDirect is used because the reference itself is wanted, not the catalogue it leads to.
        EXPECT_EQ(trailer->GetDirect("Root").GetRefNumber(), 1);
        // The size in the digest is the length of the file up to and including the trailer
        // keyword's line. The digest names "Untitled.pdf" for this document opened from memory,
        // and the file has no Info to add.
        const size_t trailerAt = before.size() + expected.size();
        CEosMD5 md5;
        const std::string inputs =
            std::to_string(kWriterTime) + "Untitled.pdf" + std::to_string(int32_t(trailerAt));
        md5.Update(inputs.data(), uint32_t(inputs.size()));
        md5.Final();
        EXPECT_EQ(doc.GetParser()->GetIdentifier(0), "\x01\x02");
        // The digest is binary and may contain zero bytes, so the string is built with its length
        // of 16.
        EXPECT_EQ(doc.GetParser()->GetIdentifier(1), std::string(reinterpret_cast<char*>(md5.digest), 16));
        EXPECT_NE(after.find("/ID [ <0102><" ), std::string::npos);
        for (const auto& [number, state] : last) {
            // The last state decides the type of the entry: a removed object is free, a new or
            // modified one in use.
            const CPDFXRefEntry* entry = doc.GetParser()->GetEntry(number);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->type, state == kDLRemoved ? CPDFXRefEntry::kFree : CPDFXRefEntry::kInUse) << number;
        }
        ExpectReadersAccept(after, c.what);
    }
}

TEST_F(DocumentWriter, NothingChangedWritesNothing)
{
    MemoryBook book(WriterFile());
    ASSERT_EQ(book.opened, 1);
    const std::string before = book.file.Bytes();
    EXPECT_EQ(book.doc.Save(1), 1);
    EXPECT_EQ(book.file.Bytes(), before);
    // A record of an object without a number of its own has nothing to write.
    book.doc.AddChangedObject(COLDict::Create(book.doc.GetParser(), false, 0, 0), kDLModified);
    // The save succeeds without writing, and it also drops the record, as the empty list below
    // shows.
    EXPECT_EQ(book.doc.Save(1), 1);
    EXPECT_EQ(book.file.Bytes(), before);
    EXPECT_TRUE(book.doc.GetChangedObjects().empty());
    // Mode 0 is refused.
    book.doc.AddChangedObject(book.Object(5), kDLModified);
    // A real change is pending here, so the refusal comes from the mode and not from a lack of
    // changes.
    EXPECT_EQ(book.doc.Save(0), 0);
    EXPECT_EQ(book.file.Bytes(), before);
}

TEST_F(DocumentWriter, CrossReferenceStreamUpdate)
{
    MemoryBook book(WriterFile("", true));
    ASSERT_EQ(book.opened, 1);
    ASSERT_TRUE(book.doc.GetParser()->IsXRefStream());
    const std::string before = book.file.Bytes();
    // The cross-reference stream of the file is itself object 11, so 12 is the next free number.
    EXPECT_EQ(book.doc.GetNextObjectNumber(), 12);
    book.doc.AddChangedObject(book.Object(5), kDLModified);
    book.doc.AddChangedObject(book.Object(6), kDLModified);
    book.doc.AddChangedObject(book.Object(9), kDLRemoved);
    ASSERT_EQ(book.doc.Save(1), 1);
    const std::string& after = book.file.Bytes();
    ASSERT_EQ(after.compare(0, before.size(), before), 0);
    // The stream object is numbered as the next object was before the save.
    const size_t streamAt = after.find("12 0 obj\r", before.size());
    ASSERT_NE(streamAt, std::string::npos);
    // The pointer leads to the header of the stream object, as this form has no xref keyword.
    const std::string end = "\nstartxref\n" + std::to_string(streamAt) + "\n%%EOF";
    EXPECT_EQ(after.substr(after.size() - end.size()), end);
    pdfgen::MemoryFile reread(after);
    CDLDoc doc;
    ASSERT_EQ(doc.OpenFileOp(&reread, 0, 0), 1);
    CPDFParser* parser = doc.GetParser();
    EXPECT_FALSE(parser->WasRepaired());
    ASSERT_TRUE(parser->IsXRefStream());
    const COLDict* dict = DLDictOf(parser->GetTrailer());
    // The new stream takes number 12 and counts as an object, so Size grows from 12 to 13.
    EXPECT_EQ(dict->Get("Size").GetInteger(), 13);
    // The parser of the saved document still reports the section it was opened with, which is the
    // one Prev has to name.
    EXPECT_EQ(dict->Get("Prev").GetInteger(), book.doc.GetParser()->GetStartXRef());
    // An entry takes 1 byte for the type, 4 for the offset and 2 for the generation. Index lists
    // objects 5 and 6, then 9, then the stream 12, so there are four entries, or 28 bytes.
    EXPECT_EQ(pdftest::TextOf(dict->Get("W")), "[ 1 4 2 ] ");
    EXPECT_EQ(pdftest::TextOf(dict->Get("Index")), "[ 5 2 9 1 12 1 ] ");
    // Each entry points at its object's text; the stream's own at itself.
    EXPECT_EQ(parser->GetEntry(5)->offset, int32_t(after.find("5 0 obj\r", before.size())));
    EXPECT_EQ(parser->GetEntry(12)->offset, int32_t(streamAt));
    EXPECT_EQ(parser->GetEntry(9)->type, CPDFXRefEntry::kFree);
    // Removing an object raises its generation from 0 to 1, the same as in the table form.
    EXPECT_EQ(parser->GetEntry(9)->generation, 1);
    ExpectReadersAccept(after, "stream form");
}

TEST_F(DocumentWriter, AFileWithoutIdentifierGetsTheDigestTwice)
{
    MemoryBook book(WriterFile("", false, false));
    ASSERT_EQ(book.opened, 1);
    book.doc.AddChangedObject(book.Object(5), kDLModified);
    ASSERT_EQ(book.doc.Save(1), 1);
    pdfgen::MemoryFile reread(book.file.Bytes());
    CDLDoc doc;
    ASSERT_EQ(doc.OpenFileOp(&reread, 0, 0), 1);
    ASSERT_TRUE(doc.GetParser()->HasIdentifier());
    // The parser returns the identifier as raw bytes, 16 for a digest, whatever way it is written
    // in the file.
    EXPECT_EQ(doc.GetParser()->GetIdentifier(0).size(), 16u);
    EXPECT_EQ(doc.GetParser()->GetIdentifier(0), doc.GetParser()->GetIdentifier(1));
    // Both written in hexadecimal.
    const std::string& bytes = book.file.Bytes();
    // The search runs from the end to reach the trailer of the update. The text found is 7
    // characters long and the digest takes 32 hexadecimal digits, so the first string must close
    // and the second open right after those 39.
    const size_t id = bytes.rfind("/ID [ <");
    ASSERT_NE(id, std::string::npos);
    EXPECT_EQ(bytes.compare(id + 7 + 32, 2, "><"), 0);
}

TEST_F(DocumentWriter, TwoSavesChainTheirSections)
{
    MemoryBook book(WriterFile());
    ASSERT_EQ(book.opened, 1);
    book.doc.AddChangedObject(book.Object(5), kDLModified);
    ASSERT_EQ(book.doc.Save(1), 1);
    // After a save the document remembers where its own section starts, which is what the next
    // save writes as Prev.
    const int32_t first = book.doc.GetPreviousSection();
    // The copy keeps the state after the first save, as the second one appends to the same bytes.
    const std::string once = book.file.Bytes();
    EXPECT_EQ(once.compare(size_t(first), 4, "xref"), 0);
    EXPECT_TRUE(book.doc.GetChangedObjects().empty());
    book.doc.AddChangedObject(book.Object(6), kDLModified);
    ASSERT_EQ(book.doc.Save(1), 1);
    const std::string& twice = book.file.Bytes();
    ASSERT_EQ(twice.compare(0, once.size(), once), 0);
    pdfgen::MemoryFile reread(twice);
    CDLDoc doc;
    ASSERT_EQ(doc.OpenFileOp(&reread, 0, 0), 1);
    EXPECT_FALSE(doc.GetParser()->WasRepaired());
    EXPECT_EQ(DLDictOf(doc.GetParser()->GetTrailer())->Get("Prev").GetInteger(), first);
    // Object 5 was not changed again, so its entry is reached through Prev and points to the text
    // from the first save. Starting 400 bytes before the end keeps the search near the added part
    // of the file.
    EXPECT_EQ(doc.GetParser()->GetEntry(5)->offset, int32_t(once.find("5 0 obj\r", once.size() - 400)));
    ExpectReadersAccept(twice, "two saves");
}

TEST_F(DocumentWriter, OffsetsCountFromTheHeader)
{
    for (const bool stream : {false, true}) {
        // The 600 characters and one line end put the header at byte 601, the amount by which
        // positions in the file and offsets in the table differ.
        MemoryBook book(WriterFile(std::string(600, '#') + "\n", stream));
        ASSERT_EQ(book.opened, 1);
        ASSERT_EQ(book.doc.GetParser()->GetHeaderPosition(), 601);
        book.doc.AddChangedObject(book.Object(5), kDLModified);
        ASSERT_EQ(book.doc.Save(1), 1);
        // The second save matters as well: its Prev leads to the section of the first and has to
        // count from the header too, or the file would need repair.
        book.doc.AddChangedObject(book.Object(7), kDLRemoved);
        ASSERT_EQ(book.doc.Save(1), 1);
        const std::string& after = book.file.Bytes();
        pdfgen::MemoryFile reread(after);
        CDLDoc doc;
        ASSERT_EQ(doc.OpenFileOp(&reread, 0, 0), 1);
        EXPECT_FALSE(doc.GetParser()->WasRepaired()) << stream;
        // A position found in the bytes counts from the start of the file, so 601 is taken off to
        // compare it with the entry.
        EXPECT_EQ(doc.GetParser()->GetEntry(5)->offset, int32_t(after.rfind("5 0 obj\r")) - 601) << stream;
        EXPECT_EQ(doc.GetParser()->GetEntry(7)->type, CPDFXRefEntry::kFree) << stream;
        ExpectReadersAccept(after, stream ? "junk before the header, stream form" : "junk before the header", false);
    }
}

TEST_F(DocumentWriter, FixturesAndTheCorpusSaveAndReopen)
{
    // The fixtures are found through the test data folder, as every test
    // runs from its own build folder.
    const char* data = std::getenv("LECTRA_TEST_DATA");
    const std::string fixtures = std::string(data ? data : "tests/data") + "/pdf/";
    const struct {
        // The flag separates files that may be absent from those that must be there: a missing
        // corpus file is passed over, a missing fixture fails the test.
        std::string path;
        bool corpus;
    } files[] = {
        {fixtures + "qpdf_objstm.pdf", false},
        {fixtures + "qpdf_linearized.pdf", false},
        {std::string(LECTRA_PDF_CORPUS) + "/annotated_pdf.pdf", true},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.path);
        std::ifstream in(f.path, std::ios::binary);
        if (!in && f.corpus)
            continue;
        ASSERT_TRUE(in) << "missing fixture";
        MemoryBook book{testsupport::ReadWholeStream<std::string>(in)};
        ASSERT_EQ(book.opened, 1);
        const std::string before = book.file.Bytes();
        int32_t changed = 0;
        for (int32_t i = 0; i < book.doc.GetPageCount(); ++i) {
            CDLPage* page = book.doc.GetCatalog()->GetPage(i);
            ASSERT_NE(page, nullptr);
            // Marking an annotation as modified is enough to have it written again, so its values
            // need not change for this test.
            if (CDLAnnotList* list = page->GetAnnotListObject()) {
                for (const auto& annotation : list->GetAnnotations()) {
                    annotation->MarkModified();
                    ++changed;
                }
            } else if (i == 0) {
                // A page dictionary (in an object stream, in the first
                // page's section) written again with an empty Annots.
                ASSERT_NE(page->CreateAnnotList(), nullptr);
                ++changed;
            }
        }
        // Without a recorded change the save would write nothing, and the checks below would
        // compare the file with itself.
        ASSERT_GT(changed, 0);
        ASSERT_EQ(book.doc.Save(1), 1);
        const std::string& after = book.file.Bytes();
        ASSERT_GT(after.size(), before.size());
        ASSERT_EQ(after.compare(0, before.size(), before), 0);
        // The object stream and linearized fixtures make this stricter: their objects are reached
        // in other ways than through one plain table, and still no repair may be needed.
        ExpectReopens(after, f.path);
        ExpectReadersAccept(after, f.path);
    }
}

TEST_F(DocumentWriter, ChangesOutliveTheirPageAndASaveClearsThem)
{
    MemoryBook book(annottest::AnnotatedFile("[5 0 R]", {"<< /Type /Annot /Subtype /Square /Rect [1 1 9 9] >>"}));
    ASSERT_EQ(book.opened, 1);
    // A page given back with changes not saved stays until the save.
    IDPKPage* page = book.doc.GetPage(1);
    // Everything below reaches the annotation through this page, so a null page has to stop the
    // test here.
    ASSERT_NE(page, nullptr);
    CDLAnnotation* square =
        static_cast<CDLPage*>(page->QueryInterface(kDPKInterfaceObject))->GetAnnotListObject()->GetAnnotation(0);
    square->SetFlags(4);
    // The state goes back to unchanged after the save, so a later edit has to be marked anew to be
    // written.
    square->MarkModified();
    // Mode 1 would normally unload a page outside the cache at once. The unsaved annotation holds
    // it back, and that is why the pointer to it can still be used after the save.
    book.doc.ReleasePage(page, 1);
    ASSERT_NE(book.doc.GetCatalog()->FindLoadedPage(0), nullptr);
    ASSERT_EQ(book.doc.Save(1), 1);
    EXPECT_EQ(square->GetState(), kDLUnchanged);
    EXPECT_TRUE(book.doc.GetChangedObjects().empty());

    // Saved, nothing is recorded again: the next save writes nothing.
    const std::string saved = book.file.Bytes();
    ASSERT_EQ(book.doc.Save(1), 1);
    EXPECT_EQ(book.file.Bytes(), saved);
    // With nothing left to save the same call does unload the page, so the annotation pointer must
    // not be used from here on.
    book.doc.ReleasePage(book.doc.GetPage(1), 1);
    EXPECT_EQ(book.doc.GetCatalog()->FindLoadedPage(0), nullptr);

    pdfgen::MemoryFile reread(saved);
    CDLDoc doc;
    ASSERT_EQ(doc.OpenFileOp(&reread, 0, 0), 1);
    EXPECT_EQ(doc.GetCatalog()->GetPage(0)->GetAnnotListObject()->GetAt(0)->GetFlags(), 4);

    // Only an object without a number is given one.
    const int32_t next = book.doc.GetNextObjectNumber();
    // An object created with number 0 has no number yet. The first request gives it the next free
    // one, the second returns that same number, and object 5 keeps its own, so the counter moves
    // by one in all.
    CDPKObjectHandle fresh = COLDict::Create(book.doc.GetParser(), false, 0, 0);
    EXPECT_EQ(book.doc.AssignObjectNumber(fresh), next);
    EXPECT_EQ(book.doc.AssignObjectNumber(fresh), next);
    EXPECT_EQ(book.doc.AssignObjectNumber(book.Object(5)), 5);
    EXPECT_EQ(book.doc.GetNextObjectNumber(), next + 1);
}

// A damaged table sends object 7 to text whose header names object 2 (the
// page tree): saved, the object is written as object 7, and the page tree
// stays as it was.
TEST_F(DocumentWriter, AnObjectUnderAnotherHeaderIsSavedUnderTheNumberItWasReachedBy)
{
    pdfgen::Builder file;
    file.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    file.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    file.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [7 0 R] >>");
    // The position is noted before the text is written, because the entry for object 7 is set by
    // hand to point there. Raw adds the text as it is, under the header of object 2.
    const int64_t stray = file.Position();
    file.Raw("2 0 obj\n<< /Type /Annot /Subtype /Square /Rect [0 0 9 9] >>\nendobj\n");
    file.SetEntry(pdfgen::Entry{7, 1, stray, 0});
    file.Trailer("/Root 1 0 R");
    file.XRefTable();
    file.StartXRef();
    MemoryBook book(file.Bytes());
    ASSERT_EQ(book.opened, 1);
    // The case depends on the file being read through its table. A repair would go by the headers
    // in the text, and nothing would lead to object 7.
    ASSERT_FALSE(book.doc.GetParser()->WasRepaired());
    CDLAnnotList* list = book.doc.GetCatalog()->GetPage(0)->GetAnnotListObject();
    ASSERT_EQ(list->GetCount(), 1);
    // The number comes from the reference that led to the object, not from the header found at its
    // offset.
    EXPECT_EQ(list->GetAnnotation(0)->GetDictionary().GetObject()->GetObjectNumber(), 7);
    list->GetAnnotation(0)->SetFlags(4);
    list->GetAnnotation(0)->MarkModified();
    ASSERT_EQ(book.doc.Save(1), 1);
    EXPECT_NE(book.file.Bytes().find("7 0 obj\r"), std::string::npos);
    pdfgen::MemoryFile reread(book.file.Bytes());
    CDLDoc doc;
    ASSERT_EQ(doc.OpenFileOp(&reread, 0, 0), 1);
    // Had the annotation been saved as object 2, it would have replaced the page tree and the page
    // would be lost.
    EXPECT_EQ(doc.GetPageCount(), 1);
    EXPECT_EQ(doc.GetCatalog()->GetPage(0)->GetAnnotListObject()->GetAt(0)->GetFlags(), 4);
}

TEST_F(DocumentWriter, EncryptedDocumentsAreNotSaved)
{
    const std::wstring path = pdfdoc::FixturePath("pdf/enc_r3_rc4_128.pdf");
    CDLDoc doc;
    ASSERT_EQ(doc.Open(path.c_str(), reinterpret_cast<const uint8_t*>("user"), 4), 1);
    CDLPage* page = doc.GetCatalog()->GetPage(0);
    ASSERT_NE(page, nullptr);
    // The new list gives the document something to save. That matters because a save without
    // changes answers 1, so the 0 below is a refusal.
    ASSERT_NE(page->CreateAnnotList(), nullptr);
    EXPECT_EQ(doc.Save(1), 0);
}

}  // namespace
