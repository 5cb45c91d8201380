// The lectra-read command: a book of each of the four kinds opened in the
// reading scene and its screen written as a PNG file, with ink where the
// book puts it and page 2 unlike page 1; books it cannot show exit with a
// code and one line, the password coming from the environment or standard
// input only; the annotation list printed and written; and every corpus
// book either shows or says why not.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "DocEngineTestSupport.h"
#include "DruxGenSecurity.h"
#include "PdfGen.h"
#include "SampleBook.h"
#include "core/Files.h"
#include "ui/Draw.h"
#include "support/WholeFile.h"

namespace {

struct ReadRun {
    int status = -1;
    std::string out, err;
};

// Runs the command with the arguments (quoted by the caller), standard input
// from a file, and the environment assignments before it.
ReadRun RunReadTool(const std::string& arguments, const std::string& folder, const std::string& input = "",
                    const std::string& environment = "") {
    const std::string in = folder + "/stdin.txt", out = folder + "/stdout.txt", err = folder + "/stderr.txt";
    std::ofstream(in, std::ios::binary) << input;
    const std::string command = environment + " " + LECTRA_READ_COMMAND + " " + arguments + " < '" + in + "' > '" +
                                out + "' 2> '" + err + "'";
    const int status = std::system(command.c_str());
    ReadRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream o(out, std::ios::binary), e(err, std::ios::binary);
    run.out = testsupport::ReadWholeStream<std::decay_t<decltype(run.out)>>(o);
    run.err = testsupport::ReadWholeStream<std::decay_t<decltype(run.err)>>(e);
    return run;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return testsupport::ReadWholeStream<std::string>(in);
}

// The four books: the DRUX sample of lectra-render (written through the
// DRUX kit), the PDF and plain-text samples of lectra-read and an EPUB
// fixture of ten chapters.
struct ReadBooks {
    ReadBooks() : folder("lectra-read-tool-") {
        drux = folder.path() + "/sample.drux";
        std::string error;
        EXPECT_EQ("", druxgen::WriteFile(lectrarender::SampleBook(&error), orveltest::OrvelWide(drux))) << error;
        pdf = folder.path() + "/sample.pdf";
        std::ofstream(pdf, std::ios::binary)
            << pdfgen::Build(ReadFile(std::string(LECTRA_READ_SAMPLES) + "/sample-book.pdfgen"), &error);
        txt = std::string(LECTRA_READ_SAMPLES) + "/sample-book.txt";
        epub = std::string(LECTRA_TEST_DATA_DIR) + "/epub/engine.epub";
    }
    orveltest::OrvelDruxKit kit;
    plat::fs::TempFolder folder;
    std::string drux, pdf, txt, epub;
};

// How many pixels of two pictures differ.
int ReadDifference(const plat::Image& a, const plat::Image& b) {
    int count = 0;
    for (int y = 0; y < a.pixelHeight() && y < b.pixelHeight(); y += 2)
        for (int x = 0; x < a.pixelWidth() && x < b.pixelWidth(); x += 2) count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

TEST(ReadTool, WritesTheScreenOfEachKindOfBookWithItsInkWhereTheBookPutsIt) {
    ReadBooks books;
    const std::string folder = books.folder.path();
    // Screens of 384 x 512 points at scale 1.
    struct Case {
        std::string name, book;
        plat::Rect box;       // where the book puts ink of this colour
        uint32_t colour;
        int atLeast;
    };
    // The DRUX sample's red square (cut by its clip) lies some 20 mm from the
    // left and 120 mm down its A4 page, fitted by its height into 512
    // points (1.72 points a millimetre, centred across); the PDF's page 1
    // has a blue band across its top;
    // the plain-text and EPUB books black text in their top halves.
    const Case cases[] = {
        {"drux", books.drux, {48, 210, 30, 28}, 0xFFFF0000, 800},
        {"pdf", books.pdf, {40, 10, 300, 40}, 0xFF1A4DCC, 5000},
        {"txt", books.txt, {20, 20, 340, 230}, 0xFF000000, 500},
        {"epub", books.epub, {20, 20, 340, 230}, 0xFF000000, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string first = folder + "/" + c.name + "-1.png", second = folder + "/" + c.name + "-2.png";
        auto run = RunReadTool("'" + c.book + "' --view 384x512@1 -o '" + first + "'", folder);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("page 1 shown"), std::string::npos) << run.out;
        auto picture = plat::Image::fromFile(first);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->pixelWidth(), 384);
        EXPECT_EQ(picture->pixelHeight(), 512);
        EXPECT_GE(orveltest::OrvelNearCount(*picture, c.box, c.colour), c.atLeast);
        run = RunReadTool("'" + c.book + "' --view 384x512@1 --page 2 -o '" + second + "'", folder);
        ASSERT_EQ(run.status, 0) << run.err;
        auto next = plat::Image::fromFile(second);
        ASSERT_TRUE(next);
        EXPECT_GT(ReadDifference(*picture, *next), 1000) << "page 2 is not page 1";
    }
    // The PDF's page 2 has a green band, not the blue one.
    auto next = plat::Image::fromFile(folder + "/pdf-2.png");
    ASSERT_TRUE(next);
    EXPECT_GE(orveltest::OrvelNearCount(*next, {40, 10, 300, 40}, 0xFF1A9933), 5000);
    EXPECT_EQ(orveltest::OrvelNearCount(*next, {40, 10, 300, 40}, 0xFF1A4DCC), 0);
    // A long press on the plain-text book's title selects its word "Keeper",
    // printed with its rectangle, and the picture shows the selection's
    // fill over it (its blue over white, between the letters).
    const std::string pressed = folder + "/press.png";
    auto press = RunReadTool("'" + books.txt + "' --view 384x512@1 --press 100,40 -o '" + pressed + "'", folder);
    ASSERT_EQ(press.status, 0) << press.err;
    EXPECT_NE(press.out.find("press: \"Keeper\" ["), std::string::npos) << press.out;
    auto selected = plat::Image::fromFile(pressed);
    ASSERT_TRUE(selected);
    EXPECT_GE(orveltest::OrvelNearCount(*selected, {84, 16, 58, 22}, 0xFFA8CEF1), 300);
    EXPECT_EQ(orveltest::OrvelNearCount(*selected, {200, 16, 58, 22}, 0xFFA8CEF1), 0) << "the next word is not selected";
    press = RunReadTool("'" + books.txt + "' --view 384x512@1 --press 300,70 -o '" + pressed + "'", folder);
    EXPECT_NE(press.out.find("press: nothing"), std::string::npos) << press.out;
    // The reflow layout of a fixed-only book is refused with a note, and the
    // book is shown as it is.
    auto run = RunReadTool("'" + books.pdf + "' --view 384x512@1 --mode reflow -o '" + folder + "/mode.png'", folder);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("has no reflow layout"), std::string::npos) << run.err;
}

// The lines the command printed that begin with the prefix.
std::vector<std::string> ReadLines(const std::string& out, const std::string& prefix) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        if (out.compare(at, prefix.size(), prefix) == 0) lines.push_back(out.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

TEST(ReadTool, BooksItCannotShowExitWithACodeAndOneLine) {
    ReadBooks books;
    const std::string folder = books.folder.path();
    const std::string locked = folder + "/locked.drux";
    ASSERT_EQ("", druxgen::WriteFile(lectrarender::SampleBook(), orveltest::OrvelWide(locked)));
    druxgen::Protection protection;
    protection.OwnerPassword = L"owner-secret";
    protection.UserPassword = L"user-secret";
    ASSERT_EQ("", druxgen::ProtectFile(orveltest::OrvelWide(locked), protection, 0));
    const std::string damaged = folder + "/damaged.pdf", broken = folder + "/broken.epub";
    std::ofstream(damaged, std::ios::binary) << "%PDF-1.7\nthis is not the rest of a PDF file\n";
    const std::string epub = ReadFile(books.epub);
    std::ofstream(broken, std::ios::binary) << epub.substr(0, epub.size() / 3);
    const std::string unknown = folder + "/letter.doc";
    std::ofstream(unknown, std::ios::binary) << "Dear reader,\n";
    const std::string lockedPdf = std::string(LECTRA_TEST_DATA_DIR) + "/pdf/enc_r4_aes_128.pdf";
    // A book the command may not read: out of its user's reach, which for
    // root (whom file modes do not stop) means run as nobody with the book
    // in the test's private folder.
    const std::string unreadable = folder + "/unreadable.pdf";
    ASSERT_TRUE(plat::fs::copyFile(books.pdf, unreadable));
    std::string unprivileged;
    if (geteuid() == 0)
        unprivileged = "setpriv --reuid=65534 --regid=65534 --clear-groups";
    else
        ASSERT_EQ(0, chmod(unreadable.c_str(), 0));
    // Plain-text books with nothing to read: empty, and NUL bytes only.
    const std::string empty = folder + "/empty.txt", nuls = folder + "/nuls.txt";
    std::ofstream(empty, std::ios::binary).flush();
    std::ofstream(nuls, std::ios::binary) << std::string(3000, '\0');
    const std::string out = "-o '" + folder + "/out.png'";
    struct Case {
        const char* name;
        std::string arguments, input, environment;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"the password from the environment", "'" + locked + "' " + out, "", "LECTRA_PASSWORD=user-secret", 0, ""},
        {"the password from standard input", "'" + locked + "' " + out, "owner-secret\n", "", 0, ""},
        {"a wrong password", "'" + locked + "' " + out, "", "LECTRA_PASSWORD=wrong", 1, "does not open with that password"},
        {"no password", "'" + locked + "' " + out, "", "", 2, "needs a password"},
        {"an empty password", "'" + locked + "' " + out, "\n", "", 1, "does not open with that password"},
        {"a PDF without its password", "'" + lockedPdf + "' " + out, "", "", 2, "needs a password"},
        {"a PDF with its password", "'" + lockedPdf + "' " + out, "user\n", "", 0, ""},
        {"an unreadable book", "'" + unreadable + "' " + out, "", unprivileged, 1,
         "unreadable.pdf is unreadable (Permission denied)"},
        {"a damaged PDF", "'" + damaged + "' " + out, "", "", 1, "cannot be opened"},
        {"a cut EPUB", "'" + broken + "' " + out, "", "", 1, ""},
        {"an unknown kind of book", "'" + unknown + "' " + out, "", "", 4, "not a book this reader knows"},
        {"a missing book", "'" + folder + "/none.pdf' " + out, "", "", 1, "is not a file"},
        {"a password argument", "'" + locked + "' --password user-secret " + out, "", "", 64, "usage"},
        {"no output", "'" + books.pdf + "'", "", "", 64, "usage"},
        {"a page out of the book", "'" + books.pdf + "' --page 9 " + out, "", "", 3, "no page 9"},
        {"an empty text book", "'" + empty + "' " + out, "", "", 3, "holds no text that can be shown"},
        {"a text book of NUL bytes", "'" + nuls + "' " + out, "", "", 3, "holds no text that can be shown"},
        // Marks on books whose engines keep none.
        {"a mark on an EPUB book", "'" + books.epub + "' --press 200,200 --mark highlight " + out, "", "", 3,
         "EPUB books take no marks here"},
        {"a mark on a text book", "'" + books.txt + "' --press 200,200 --mark note " + out, "", "", 3,
         "plain-text books take no marks here"},
        // The library's job asks for the password the same way.
        {"information with the password", "'" + locked + "' --info", "", "LECTRA_PASSWORD=user-secret", 0, ""},
        {"information with a wrong password", "'" + locked + "' --info", "wrong\n", "", 1,
         "does not open with that password"},
        {"information without a password", "'" + locked + "' --info", "", "", 2, "needs a password"},
        {"the cover of a damaged PDF", "'" + damaged + "' --cover 20x30 " + out, "", "", 1, "cannot be opened"},
        {"the information of an unknown kind", "'" + unknown + "' --info", "", "", 4, "not a book this reader knows"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = RunReadTool(c.arguments, folder, c.input, c.environment);
        if (c.status == 0) {
            EXPECT_EQ(run.status, 0) << run.err;
            continue;
        }
        // A cut EPUB either opens what is left or says it cannot.
        if (std::string(c.name) == "a cut EPUB") {
            EXPECT_TRUE(run.status == 0 || run.status == 1 || run.status == 3) << run.status << " " << run.err;
        } else {
            EXPECT_EQ(run.status, c.status) << run.err;
        }
        if (run.status != 0) {
            EXPECT_NE(run.err.find(c.status == 64 ? "usage" : "lectra-read: "), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
            // One line says why (a sanitizer's own report may follow it).
            if (c.status == 3) {
                EXPECT_EQ(1u, ReadLines(run.err, "lectra-read: ").size()) << run.err;
            }
        }
        // No password ever reaches what the command prints.
        EXPECT_EQ(run.out.find("secret"), std::string::npos);
        EXPECT_EQ(run.err.find("secret"), std::string::npos);
    }
}

// A local time written in the format, as seconds since 1970 (-1 when it
// does not read).
time_t ReadLocalTime(const std::string& text, const char* format) {
    std::tm parts{};
    parts.tm_isdst = -1;
    const char* end = strptime(text.c_str(), format, &parts);
    return end ? std::mktime(&parts) : static_cast<time_t>(-1);
}

TEST(ReadTool, ListsTheMarksOfABookOneLineEach) {
    ReadBooks books;
    const std::string folder = books.folder.path();
    // The PDF sample with another tool's highlight over the first line of
    // page 1 and a note on page 3 (listed after it), whose text has quotes
    // and a line break.
    std::string description = ReadFile(std::string(LECTRA_READ_SAMPLES) + "/sample-book.pdfgen");
    auto replace = [&](const std::string& from, const std::string& to) {
        const size_t at = description.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        description.replace(at, from.size(), to);
    };
    replace("/Contents 6 0 R >>", "/Contents 6 0 R /Annots [30 0 R] >>");
    replace("/Contents 8 0 R >>", "/Contents 8 0 R /Annots [31 0 R] >>");
    replace("trailer",
            "obj 30 0 << /Type /Annot /Subtype /Highlight /Rect [38 414 300 434] "
            "/QuadPoints [40 432 300 432 40 416 300 416] /C [1 0.5 0] >>\n"
            "obj 31 0 << /Type /Annot /Subtype /Text /Rect [200 300 220 320] /Contents (Say \"when\"\\nthen go) >>\n"
            "trailer");
    std::string error;
    const std::string marked = folder + "/marked.pdf";
    std::ofstream(marked, std::ios::binary) << pdfgen::Build(description, &error);
    ASSERT_EQ("", error);
    auto run = RunReadTool("'" + marked + "' --view 384x512@1 --list-annotations", folder);
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ((std::vector<std::string>{
                  "annotation: highlight page 1 rects [40,432 260x-16] colour #FF8000 text "
                  "\"Boats come in with the tide and leave with it.\"",
                  "annotation: note page 3 at 200,300 colour none text \"Say \\\"when\\\"\\nthen go\"",
              }),
              ReadLines(run.out, "annotation: "))
        << run.out;
    // Without -o nothing is written, the book is still shown.
    EXPECT_NE(run.out.find("page 1 shown\n"), std::string::npos) << run.out;
    // A book without marks lists none.
    run = RunReadTool("'" + books.pdf + "' --view 384x512@1 --list-annotations", folder);
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_TRUE(ReadLines(run.out, "annotation: ").empty()) << run.out;
}

TEST(ReadTool, AMarkMadeThroughTheMenuIsListedAndShownWhenTheBookOpensAgain) {
    ReadBooks books;
    const std::string folder = books.folder.path();
    struct Case {
        std::string name, book, press, word;
        plat::Rect box;  // around the word, on the 384 x 512 screen
    };
    // The DRUX sample's word "Text" and the first word of the PDF's page 1.
    const Case cases[] = {
        {"drux", books.drux, "52,156", "Text", {44, 150, 20, 12}},
        {"pdf", books.pdf, "60,150", "Boats", {44, 140, 29, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = folder + "/" + c.name + "-before.png", after = folder + "/" + c.name + "-after.png";
        auto run = RunReadTool("'" + c.book + "' --view 384x512@1 -o '" + before + "'", folder);
        ASSERT_EQ(0, run.status) << run.err;
        run = RunReadTool("'" + c.book + "' --view 384x512@1 --press " + c.press + " --mark highlight", folder);
        ASSERT_EQ(0, run.status) << run.err;
        const auto marked = ReadLines(run.out, "marked: ");
        ASSERT_EQ(1u, marked.size()) << run.out;
        EXPECT_EQ(0u, marked[0].find("marked: highlight page 1 ")) << marked[0];
        EXPECT_NE(marked[0].find(" text \"" + c.word + "\""), std::string::npos) << marked[0];

        // The mark is dated by the wall clock at its making, as the book
        // keeps it (the annotation list shows its local time; the PDF's
        // annotation has its creation date).
        const time_t madeAt = time(nullptr);
        run = RunReadTool("'" + c.book + "' --view 384x512@1 --annotation-list -o '" + folder + "/list.png'", folder);
        ASSERT_EQ(0, run.status) << run.err;
        const auto rows = ReadLines(run.out, "annotation list: row highlight time \"");
        ASSERT_EQ(1u, rows.size()) << run.out;
        EXPECT_LE(std::abs(std::difftime(ReadLocalTime(rows[0].substr(rows[0].find('"') + 1), "%Y-%m-%d %H:%M:%S"),
                                         madeAt)),
                  60)
            << rows[0];
        if (c.name == "pdf") {
            const std::string bytes = ReadFile(c.book);
            const size_t at = bytes.find("/CreationDate (D:");
            ASSERT_NE(std::string::npos, at);
            // Local time with its offset from UTC, which the local time of
            // the test's zone matches.
            EXPECT_LE(std::abs(std::difftime(ReadLocalTime(bytes.substr(at + 17, 14), "%Y%m%d%H%M%S"), madeAt)), 60)
                << bytes.substr(at, 40);
        }

        // Opened again: the highlight is the book's one mark, and the page
        // shows it over the word and nowhere else. A reading that changes
        // nothing leaves the book's bytes as they were.
        const std::string saved = ReadFile(c.book);
        run = RunReadTool("'" + c.book + "' --view 384x512@1 --list-annotations -o '" + after + "'", folder);
        ASSERT_EQ(0, run.status) << run.err;
        EXPECT_TRUE(saved == ReadFile(c.book)) << "a reading without changes rewrote the book";
        if (c.name == "pdf") { EXPECT_EQ(0, std::system(("qpdf --check '" + c.book + "' > /dev/null").c_str())); }
        EXPECT_EQ(std::vector<std::string>{"annotation: " + marked[0].substr(std::string("marked: ").size())},
                  ReadLines(run.out, "annotation: "))
            << run.out;
        auto plain = plat::Image::fromFile(before), shown = plat::Image::fromFile(after);
        ASSERT_TRUE(plain && shown);
        int changed = 0, elsewhere = 0;
        for (int y = 0; y < shown->pixelHeight(); ++y)
            for (int x = 0; x < shown->pixelWidth(); ++x) {
                if (plain->pixel(x, y) == shown->pixel(x, y)) continue;
                const bool inside = x >= c.box.minX() - 2 && x < c.box.maxX() + 2 && y >= c.box.minY() - 2 &&
                                    y < c.box.maxY() + 2;
                (inside ? changed : elsewhere) += 1;
            }
        EXPECT_GE(changed, static_cast<int>(c.box.size.width * c.box.size.height / 2));
        EXPECT_EQ(0, elsewhere);

        // A note with its text, made over the same word, is listed with it;
        // the control characters in it (ESC and the C1 CSI here) are printed
        // escaped, never sent to the terminal as they are.
        run = RunReadTool("'" + c.book + "' --view 384x512@1 --press " + c.press +
                              " --mark note --text \"Ask \\\"why\\\"$(printf '\\033[2J\\302\\233') here\"",
                          folder);
        ASSERT_EQ(0, run.status) << run.err;
        run = RunReadTool("'" + c.book + "' --view 384x512@1 --list-annotations", folder);
        ASSERT_EQ(0, run.status) << run.err;
        const auto listed = ReadLines(run.out, "annotation: ");
        ASSERT_EQ(2u, listed.size()) << run.out;
        EXPECT_EQ(0u, listed[1].find("annotation: note page 1 at ")) << listed[1];
        EXPECT_NE(listed[1].find(" text \"Ask \\\"why\\\""), std::string::npos) << listed[1];
        EXPECT_NE(listed[1].find("[2J\\u009b here\""), std::string::npos) << listed[1];
        if (c.name == "pdf") { EXPECT_NE(listed[1].find("\\x1b[2J"), std::string::npos) << listed[1]; }
        for (size_t i = 0; i < run.out.size(); ++i) {
            const auto b = static_cast<unsigned char>(run.out[i]);
            EXPECT_FALSE((b < 0x20 && b != '\n') || b == 0x7f) << "control byte " << int(b) << " at " << i;
            if (b == 0xc2 && i + 1 < run.out.size()) {
                EXPECT_FALSE(static_cast<unsigned char>(run.out[i + 1]) >= 0x80 &&
                             static_cast<unsigned char>(run.out[i + 1]) <= 0x9f)
                    << "C1 control at " << i;
            }
        }
    }
    // A press that selects nothing makes no mark, and says so.
    auto run = RunReadTool("'" + books.pdf + "' --view 384x512@1 --press 300,400 --mark underline", folder);
    EXPECT_EQ(3, run.status);
    EXPECT_NE(run.err.find("lectra-read: nothing selected"), std::string::npos) << run.err;
    for (const char* wrong : {"--mark highlight", "--press 60,150 --mark circle", "--press 60,150 --text T",
                              "--press 60,150 --mark cross --text T"}) {
        run = RunReadTool("'" + books.pdf + "' " + wrong, folder);
        EXPECT_EQ(64, run.status) << wrong;
    }
}

// The annotation list of the DRUX sample with a highlight and a note made
// over its word "Text": one section for page 1, a row for each with its
// shown time, its text and its picture, and the screen written with the
// rows' rounded backgrounds; a book without marks shows one empty section's
// footer and no row; an EPUB book has no list.
TEST(ReadTool, TheAnnotationListShowsABooksMarksBySectionAndWritesTheScreen) {
    ReadBooks books;
    const std::string folder = books.folder.path();
    auto run = RunReadTool("'" + books.drux + "' --view 384x512@1 --press 52,156 --mark highlight", folder);
    ASSERT_EQ(0, run.status) << run.err;
    run = RunReadTool("'" + books.drux + "' --view 384x512@1 --press 52,156 --mark note --text 'Ask why'", folder);
    ASSERT_EQ(0, run.status) << run.err;

    // Pixels of the rows' fill (249, 245, 240) in a picture.
    const auto rowFill = [](const plat::Image& picture) {
        int count = 0;
        for (int y = 0; y < picture.pixelHeight(); ++y)
            for (int x = 0; x < picture.pixelWidth(); ++x) count += picture.pixel(x, y) == 0xFFF9F5F0u;
        return count;
    };
    const std::string listed = folder + "/list.png";
    run = RunReadTool("'" + books.drux + "' --view 384x512@1 --annotation-list -o '" + listed + "'", folder);
    ASSERT_EQ(0, run.status) << run.err;
    const auto lines = ReadLines(run.out, "annotation list: ");
    ASSERT_EQ(3u, lines.size()) << run.out;
    EXPECT_EQ("annotation list: section \"Page 1\"", lines[0]);
    // The time as "yyyy-MM-dd HH:mm:ss".
    const std::string time = "time \"[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\"";
    std::vector<std::string> rows(lines.begin() + 1, lines.end());
    std::sort(rows.begin(), rows.end());
    EXPECT_TRUE(std::regex_match(rows[0], std::regex("annotation list: row highlight " + time + " text \"Text\" picture")))
        << rows[0];
    EXPECT_TRUE(std::regex_match(rows[1], std::regex("annotation list: row note " + time + " text \"Ask why\" picture")))
        << rows[1];
    auto picture = plat::Image::fromFile(listed);
    ASSERT_TRUE(picture);
    EXPECT_EQ(384, picture->pixelWidth());
    EXPECT_GT(rowFill(*picture), 2 * 200 * 30) << "two rows' backgrounds";

    const std::string empty = folder + "/empty.png";
    run = RunReadTool("'" + books.pdf + "' --view 384x512@1 --annotation-list -o '" + empty + "'", folder);
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ(std::vector<std::string>{"annotation list: footer \"No notes or highlights yet\""},
              ReadLines(run.out, "annotation list: "))
        << run.out;
    picture = plat::Image::fromFile(empty);
    ASSERT_TRUE(picture);
    EXPECT_EQ(0, rowFill(*picture));

    run = RunReadTool("'" + books.epub + "' --view 384x512@1 --annotation-list", folder);
    EXPECT_EQ(3, run.status);
    EXPECT_NE(run.err.find("has no annotation list"), std::string::npos) << run.err;
    EXPECT_TRUE(ReadLines(run.out, "annotation list: ").empty()) << run.out;
}

TEST(ReadTool, AMarkTheCloseCannotKeepIsReportedWithItsOwnCode) {
    ReadBooks books;
    const std::string folder = books.folder.path();
    // The DRUX sample carrying marks that cannot be read: they are never
    // written over, so the close cannot keep the new highlight.
    druxgen::Book book = lectrarender::SampleBook();
    druxgen::ExtPart part;
    part.PartID = L"A3F7E980EFD1445995D60F2DCB1C8CB6";
    part.Name = L"ReadingData";
    part.Version = L"1";
    part.DataPath = L"Extensions/ReadingData.xml";
    const std::string damaged = "<ReadingData Version=\"1\"><Highlight";
    part.Data.assign(damaged.begin(), damaged.end());
    book.Documents.at(0).Extensions.push_back(part);
    const std::string path = folder + "/damaged-marks.drux";
    ASSERT_EQ("", druxgen::WriteFile(book, orveltest::OrvelWide(path)));
    const std::string bytes = ReadFile(path);
    auto run = RunReadTool("'" + path + "' --view 384x512@1 --press 52,156 --mark highlight", folder);
    EXPECT_EQ(5, run.status) << run.out << run.err;
    EXPECT_EQ(1u, ReadLines(run.err, "lectra-read: ").size()) << run.err;
    EXPECT_NE(run.err.find("lectra-read: the reader's marks could not be kept"), std::string::npos) << run.err;
    EXPECT_TRUE(bytes == ReadFile(path)) << "the book was changed";
}

// The sqlite3 program's lines for the SQL on a database file.
std::vector<std::string> ReadSqlite(const std::string& database, const std::string& sql, const std::string& folder) {
    const std::string in = folder + "/query.sql", out = folder + "/query.txt";
    std::ofstream(in, std::ios::binary) << sql << "\n";
    const std::string command = "sqlite3 -batch -separator '|' '" + database + "' < '" + in + "' > '" + out + "'";
    EXPECT_EQ(0, std::system(command.c_str())) << command;
    std::ifstream o(out, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(o, line);) lines.push_back(line);
    return lines;
}

TEST(ReadTool, OpensItsDatabaseInLibraryInWalModeWithTheBooksRow) {
    ReadBooks books;
    const std::string folder = books.folder.path(), home = folder + "/home";
    std::filesystem::create_directories(home + "/Documents/Books");
    const std::string book = home + "/Documents/Books/sample.drux";
    std::filesystem::copy_file(books.drux, book);
    // Twice: the book keeps its one row.
    for (int run = 0; run < 2; ++run) {
        auto read = RunReadTool("'" + book + "' --home '" + home + "' --view 384x512@1 -o '" + folder + "/out.png'",
                                folder);
        ASSERT_EQ(0, read.status) << read.err;
    }
    const std::string database = home + "/Library/lectra-read.sqlite";
    EXPECT_EQ(std::vector<std::string>{"wal"}, ReadSqlite(database, "PRAGMA journal_mode;", folder));
    EXPECT_EQ(std::vector<std::string>{"1|Books/sample.drux"},
              ReadSqlite(database, "SELECT FileID, FilePath FROM FileInfo;", folder));
    EXPECT_FALSE(std::filesystem::exists(home + "/Documents/lectra-read.sqlite"));

    // A database that cannot be opened is a failure of its own.
    const std::string other = folder + "/other";
    std::filesystem::create_directories(other + "/Library/lectra-read.sqlite");
    auto read = RunReadTool("'" + book + "' --home '" + other + "' -o '" + folder + "/out.png'", folder);
    EXPECT_EQ(3, read.status);
    EXPECT_NE(read.err.find("lectra-read: the database does not open"), std::string::npos) << read.err;
}

// The library's job through the document facade, without a scene: --info
// prints what each sample carries (the DRUX sample's title from its
// description, the EPUB fixture's title and author from its package
// document, none in the PDF sample or the plain-text book), and --cover
// draws the first page (the PDF's blue band across the top of its cover,
// the DRUX sample's red square, the plain-text book's black title).
TEST(ReadTool, InformationAndCoverComeFromTheDocumentFacade) {
    ReadBooks books;
    const std::string folder = books.folder.path();
    struct Case {
        std::string name, book, title, author;
        plat::Rect box;  // where the cover has ink of this colour, in parts of its size
        uint32_t colour;
        double share;    // of the box, at least
    };
    const Case cases[] = {
        {"drux", books.drux, "Sample", "", {0.10, 0.41, 0.08, 0.05}, 0xFFFF0000, 0.5},
        {"pdf", books.pdf, "", "", {0.1, 0.02, 0.8, 0.08}, 0xFF1A4DCC, 0.5},
        {"txt", books.txt, "", "", {0.1, 0.15, 0.8, 0.6}, 0xFF000000, 0.02},
        {"epub", books.epub, "Engine Book", "Ann Author", {}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = RunReadTool("'" + c.book + "' --info", folder);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<std::string> titles = ReadLines(run.out, "title: ");
        ASSERT_EQ(titles.size(), 1u) << run.out;
        EXPECT_EQ(titles[0], "title: " + c.title);
        EXPECT_EQ(ReadLines(run.out, "author: ").at(0), "author: " + c.author);
        EXPECT_EQ(ReadLines(run.out, "publisher: ").size(), 1u) << run.out;
        EXPECT_EQ(ReadLines(run.out, "number: ").size(), 1u) << run.out;

        const std::string png = folder + "/cover-" + c.name + ".png";
        run = RunReadTool("'" + c.book + "' --cover 200x300 -o '" + png + "'", folder);
        ASSERT_EQ(run.status, 0) << run.err;
        auto cover = plat::Image::fromFile(png);
        ASSERT_TRUE(cover);
        EXPECT_GE(cover->pixelWidth(), 200);
        EXPECT_GE(cover->pixelHeight(), 250);
        if (c.colour == 0) continue;
        const double w = cover->pixelWidth(), h = cover->pixelHeight();
        const plat::Rect box(c.box.origin.x * w, c.box.origin.y * h, c.box.size.width * w, c.box.size.height * h);
        EXPECT_GE(orveltest::OrvelNearCount(*cover, box, c.colour), box.size.width * box.size.height * c.share);
    }
}

// The reader's stored brightness dims the page through the scene's
// overlay: at 0.5 the PDF's white page under its text shows half grey,
// and brightness below the scene's 0.2 or above 1 is a usage error, as are
// --info and --cover with the scene's options or a cover without a file.
TEST(ReadTool, TheStoredBrightnessDimsThePage) {
    ReadBooks books;
    const std::string folder = books.folder.path();
    const plat::Rect white(40, 300, 300, 150);
    auto run = RunReadTool("'" + books.pdf + "' --view 384x512@1 -o '" + folder + "/full.png'", folder);
    ASSERT_EQ(run.status, 0) << run.err;
    run = RunReadTool("'" + books.pdf + "' --view 384x512@1 --brightness 0.5 -o '" + folder + "/half.png'", folder);
    ASSERT_EQ(run.status, 0) << run.err;
    auto full = plat::Image::fromFile(folder + "/full.png"), half = plat::Image::fromFile(folder + "/half.png");
    ASSERT_TRUE(full && half);
    const int area = static_cast<int>(white.size.width * white.size.height);
    EXPECT_GE(orveltest::OrvelNearCount(*full, white, 0xFFFFFFFF), area * 9 / 10);
    EXPECT_GE(orveltest::OrvelNearCount(*half, white, 0xFF808080), area * 9 / 10);
    EXPECT_EQ(orveltest::OrvelNearCount(*half, white, 0xFFFFFFFF), 0);
    for (const std::string arguments :
         {"--brightness 0.1 -o x.png", "--brightness 1.5 -o x.png", "--brightness half -o x.png", "--info --page 2",
          "--info -o x.png", "--cover 200x300", "--cover 0x300 -o x.png", "--cover 200 -o x.png",
          "--cover 200x300 --press 10,10 -o x.png"}) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(RunReadTool("'" + books.pdf + "' " + arguments, folder).status, 64);
    }
}

// Every PDF and EPUB of the shared corpus: a screen written, or a code with
// one line, never a crash (the address sanitizer runs the command too).
TEST(ReadTool, EveryCorpusBookIsShownOrSaysWhyNot) {
    plat::fs::TempFolder folder("lectra-read-corpus-");
    int books = 0, shown = 0;
    for (const char* corpus : {LECTRA_PDF_CORPUS, LECTRA_EPUB_CORPUS}) {
        if (!std::filesystem::is_directory(corpus)) continue;
        for (const auto& file : std::filesystem::directory_iterator(corpus)) {
            const std::string extension = file.path().extension().string();
            if (extension != ".pdf" && extension != ".epub") continue;
            ++books;
            SCOPED_TRACE(file.path().filename().string());
            const std::string png = folder.path() + "/" + file.path().stem().string() + ".png";
            auto run = RunReadTool("'" + file.path().string() + "' --view 384x512@1 -o '" + png + "'", folder.path());
            ASSERT_TRUE(run.status == 0 || run.status == 1 || run.status == 2 || run.status == 3)
                << run.status << "\n" << run.err;
            if (run.status == 0) {
                ++shown;
                EXPECT_TRUE(plat::Image::fromFile(png));
            } else {
                EXPECT_NE(run.err.find("lectra-read: "), std::string::npos) << run.err;
            }
        }
    }
    if (books == 0) GTEST_SKIP() << "no corpus";
    EXPECT_GT(shown, books / 2);
}

}  // namespace
