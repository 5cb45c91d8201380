// The PDF book's annotation store: the reader's marks written into pdfgen
// books through the SDK's PDF engine, saved as an incremental update that
// qpdf checks, read back into the same objects and drawn by pdftoppm; the
// kit's own drawing of them hidden; other tools' annotations read (colours,
// dashes, dates, ink lists) and never touched by a stale index; a note
// deleted with its own popup only; an encrypted book never changed; and a
// save failed at any step leaving the old file whole and the store changed.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "PDFEngineTestSupport.h"
#include "engines/pdf/CMKPDFAnnotation.h"
#include "engines/pdf/CMKPDFEngine.h"
#include "core/Text.h"
#include "pdf/annotations/DPKAnnotation.h"
#include "pdf/document/DLSaveFaults.h"
#include "testkit/Harness.h"
#include "support/WholeFile.h"

namespace {

using orvelpdf::OrvelPdfKit;
using orvelpdf::PdfFixture;
using orvelpdf::PdfNear;
using orvelpdf::PdfPixel;

const plat::Rect kAnnPage{0, 0, 300, 400};
// Half the page's size: two page units a view point.
const plat::Rect kAnnView{0, 0, 150, 200};

// A book of two 300 × 400 pages: page 1 shows two lines of Helvetica (at
// y 300 and 270) and has the annotations `annots` names, whose objects are
// numbered from 50 on; page 2 is empty.
std::string AnnBook(const std::string& annots = "", const std::vector<std::string>& objects = {},
                    const std::vector<std::string>& forms = {}) {
    pdfgen::Builder file;
    file.Raw("%" + std::string(200, '.') + "\n");
    file.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    file.Object(2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 /MediaBox [0 0 300 400] /Resources 20 0 R >>");
    file.Object(20, "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>");
    file.Object(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R" + (annots.empty() ? "" : " /Annots " + annots) +
                       " >>");
    file.Stream(4, "<< >>", "BT /F1 20 Tf 20 300 Td (Hello world) Tj ET BT /F1 20 Tf 20 270 Td (second line) Tj ET");
    file.Object(5, "<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>");
    file.Stream(6, "<< >>", "");
    for (size_t i = 0; i < objects.size(); ++i) file.Object(static_cast<int32_t>(50 + i), objects[i]);
    for (size_t i = 0; i < forms.size(); ++i)
        file.Stream(static_cast<int32_t>(80 + i), "<< /Type /XObject /Subtype /Form /BBox [200 20 280 80] >>",
                    forms[i]);
    file.Trailer("/Root 1 0 R");
    file.XRefTable();
    file.StartXRef();
    return file.Bytes();
}

std::string AnnBytes(const plat::Str& path) {
    std::ifstream in(plat::str::toUtf8(path), std::ios::binary);
    return testsupport::ReadWholeStream<std::string>(in);
}

// What a command printed and how it ended.
int AnnRun(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

bool AnnQpdfChecks(const plat::Str& path) { return AnnRun("qpdf --check '" + plat::str::toUtf8(path) + "'") == 0; }

// Page 1 as pdftoppm draws it at 72 dots an inch (one pixel a unit), as
// rows of RGB; empty when it could not.
struct AnnPeerImage {
    int32_t width = 0, height = 0;
    std::string rgb;
    // The colour at a page point, 0xRRGGBB.
    uint32_t at(double x, double y) const {
        const auto px = static_cast<size_t>(x), py = static_cast<size_t>(height - y);
        const size_t i = (py * static_cast<size_t>(width) + px) * 3;
        return static_cast<uint32_t>(static_cast<uint8_t>(rgb[i])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(rgb[i + 1])) << 8 | static_cast<uint8_t>(rgb[i + 2]);
    }
};

AnnPeerImage AnnPeerDraw(const plat::Str& path, const std::string& folder) {
    AnnPeerImage image;
    const std::string out = folder + "/peer";
    if (AnnRun("pdftoppm -r 72 -f 1 -l 1 -singlefile '" + plat::str::toUtf8(path) + "' '" + out + "'") != 0)
        return image;
    std::ifstream in(out + ".ppm", std::ios::binary);
    std::string magic;
    int32_t maxValue = 0;
    in >> magic >> image.width >> image.height >> maxValue;
    in.get();
    if (magic != "P6" || maxValue != 255 || image.width <= 0 || image.height <= 0) return AnnPeerImage();
    image.rgb.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
    in.read(image.rgb.data(), static_cast<std::streamsize>(image.rgb.size()));
    if (!in) return AnnPeerImage();
    std::remove((out + ".ppm").c_str());
    return image;
}

std::shared_ptr<CMKPDFEngine> AnnEngine(const plat::Str& path, const std::optional<std::string>& password = {}) {
    auto engine =
        std::dynamic_pointer_cast<CMKPDFEngine>(CMKDocEngine::createEngineWithType(CMKDocEngine::kDocTypePDF));
    int32_t opened = 0;
    if (password) {
        plat::Secret secret(*password);
        opened = engine->openBookfromPathWithCode(path, &secret);
    } else {
        opened = engine->openBookfromPath(path);
    }
    EXPECT_EQ(CMKDocEngine::kOpenDone, opened);
    return engine;
}

std::shared_ptr<CMKPDFAnnotation> AnnStore(const std::shared_ptr<CMKPDFEngine>& engine) {
    return std::dynamic_pointer_cast<CMKPDFAnnotation>(engine->annotationStore());
}

std::shared_ptr<plat::Array> AnnRects(const std::vector<plat::Rect>& rects) {
    auto array = plat::Array::make();
    for (const plat::Rect& r : rects) array->push(r);
    return array;
}

std::shared_ptr<plat::Array> AnnPoints(const std::vector<plat::Point>& points) {
    auto array = plat::Array::make();
    for (const plat::Point& p : points) array->push(p);
    return array;
}

template <class Kind>
std::shared_ptr<Kind> AnnMark(const std::vector<plat::Rect>& rects, std::optional<plat::Color> color = {}) {
    auto mark = std::make_shared<Kind>();
    mark->setNPageNumber(1);
    mark->setRectsArray(AnnRects(rects));
    if (color) mark->setColor(color);
    return mark;
}

std::shared_ptr<CMKAnnNoteObject> AnnNote(plat::Point at, const plat::Str& text) {
    auto note = std::make_shared<CMKAnnNoteObject>();
    note->setNPageNumber(1);
    note->setPtPosition(at);
    note->setStrContent(text);
    return note;
}

// The objects the store reads from a page, in order.
std::vector<std::shared_ptr<CMKAnnotationObject>> AnnRead(CMKPDFAnnotation& store, int64_t page = 1) {
    std::vector<std::shared_ptr<CMKAnnotationObject>> read;
    auto objects = store.getAnnObjectsfromPageWithViewRectWithPageRect(page, kAnnView, kAnnPage);
    if (!objects) return read;
    for (const plat::Value& value : objects->annObjects()->items())
        read.push_back(std::dynamic_pointer_cast<CMKAnnotationObject>(value.objectPtr()));
    return read;
}

std::vector<plat::Rect> AnnRectsOf(const std::shared_ptr<plat::Array>& array) {
    std::vector<plat::Rect> rects;
    for (const plat::Value& value : array->items()) rects.push_back(value.toRect());
    return rects;
}

std::vector<plat::Point> AnnPointsOf(const std::shared_ptr<plat::Array>& array) {
    std::vector<plat::Point> points;
    for (const plat::Value& value : array->items()) points.push_back(value.toPoint());
    return points;
}

// The subtypes of page 1's annotations as the kit reads them.
std::vector<int32_t> AnnSubtypes(IDPKDoc* document) {
    std::vector<int32_t> subtypes;
    IDPKPage* page = document->GetPage(1);
    IDPKAnnotList* list = page ? page->GetAnnotList() : nullptr;
    for (int32_t i = 0; list && i < list->GetCount(); ++i) subtypes.push_back(list->GetAt(i)->GetSubtype());
    if (page) document->ReleasePage(page, 0);
    return subtypes;
}

// Rect of page 1's annotation at the index.
DPKBox AnnRectAt(IDPKDoc* document, int32_t index) {
    DPKBox box;
    IDPKPage* page = document->GetPage(1);
    if (IDPKAnnotList* list = page ? page->GetAnnotList() : nullptr)
        if (IDPKAnnotation* annot = list->GetAt(index)) annot->GetRect(&box);
    if (page) document->ReleasePage(page, 0);
    return box;
}

const plat::Color kYellow = plat::Color::rgba(1, 0.75, 0, 1);
const plat::Color kBlue = plat::Color::rgba(0, 0, 1, 1);
// The two lines of page 1, as a selection gives them: top left, negative
// heights.
const std::vector<plat::Rect> kTwoLines{{20, 316, 110, -22}, {20, 286, 90, -22}};

TEST(PDFAnnotation, MarksAreWrittenIntoTheFileAndReadBackIntoTheSameObjects) {
    plat::test::Harness h;
    OrvelPdfKit kit;
    const plat::Str path = kit.Write(AnnBook());
    const std::string before = AnnBytes(path);
    {
        auto engine = AnnEngine(path);
        auto store = AnnStore(engine);
        ASSERT_NE(nullptr, store);
        EXPECT_EQ(nullptr, store->getAnnObjectsfromPageWithViewRectWithPageRect(1, kAnnView, kAnnPage));

        auto highlight = AnnMark<CMKAnnHighlightObject>(kTwoLines, kYellow);
        ASSERT_TRUE(store->addAnnot(highlight));
        EXPECT_EQ(0u, highlight->nIndex());
        auto note = AnnNote({100, 200}, u"a note \u4E2D \U0001F600");
        ASSERT_TRUE(store->addAnnot(note));
        EXPECT_EQ(1u, note->nIndex());
        EXPECT_FALSE(note->bAddedNew());
        // Width 3 is drawn, the border stays 1; style 3 is written [2 5].
        auto underline = AnnMark<CMKAnnUnderlineObject>({{20, 250, 50, -10}}, kBlue);
        underline->setStyle(3);
        underline->setWidth(3);
        ASSERT_TRUE(store->addAnnot(underline));
        EXPECT_EQ(3u, underline->nIndex());
        auto cross = AnnMark<CMKAnnCrosslineObject>({{100, 250, 50, -10}});
        ASSERT_TRUE(store->addAnnot(cross));
        auto pencil = std::make_shared<CMKAnnPencilObject>();
        pencil->setNPageNumber(1);
        pencil->setArrayPoints(AnnPoints({{10, 10}, {20, 15}, {30, 12}}));
        pencil->setWidth(2);
        ASSERT_TRUE(store->addAnnot(pencil));
        EXPECT_EQ(5u, pencil->nIndex());
        // A rectangle given bottom up (a positive height) is a mark too.
        auto upward = AnnMark<CMKAnnHighlightObject>({{150, 100, 60, 20}}, kBlue);
        ASSERT_TRUE(store->addAnnot(upward));
        EXPECT_EQ(6u, upward->nIndex());
        // Nothing to write: no rectangles, no points, no page, a bookmark.
        EXPECT_FALSE(store->addAnnot(AnnMark<CMKAnnHighlightObject>({})));
        auto empty = std::make_shared<CMKAnnPencilObject>();
        empty->setNPageNumber(1);
        EXPECT_FALSE(store->addAnnot(empty));
        auto away = AnnMark<CMKAnnHighlightObject>(kTwoLines);
        away->setNPageNumber(3);
        EXPECT_FALSE(store->addAnnot(away));
        auto bookmark = std::make_shared<CMKAnnBookmarkObject>();
        bookmark->setNPageNumber(1);
        EXPECT_FALSE(store->addAnnot(bookmark));

        EXPECT_TRUE(store->bChanged());
        EXPECT_TRUE(engine->closeBook());
    }
    const std::string after = AnnBytes(path);
    ASSERT_GT(after.size(), before.size());
    EXPECT_EQ(0, after.compare(0, before.size(), before)) << "an incremental update keeps the old bytes";
    EXPECT_TRUE(AnnQpdfChecks(path));

    auto engine = AnnEngine(path);
    auto store = AnnStore(engine);
    // The popup is not one of the reader's objects.
    const auto read = AnnRead(*store);
    ASSERT_EQ(6u, read.size());
    EXPECT_EQ(std::vector<plat::Rect>{plat::Rect(150, 100, 60, 20)},
              AnnRectsOf(std::dynamic_pointer_cast<CMKAnnHighlightObject>(read[5])->rectsArray()));
    const int32_t kinds[] = {CMKAnnTypeHighlight, CMKAnnTypeNote, CMKAnnTypeUnderline, CMKAnnTypeDeleteline,
                             CMKAnnTypePencil, CMKAnnTypeHighlight};
    const uint64_t indexes[] = {0, 1, 3, 4, 5, 6};
    const std::regex time("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d");
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kinds[i], read[i]->nType());
        EXPECT_EQ(indexes[i], read[i]->nIndex());
        EXPECT_EQ(1, read[i]->nPageNumber());
        EXPECT_EQ(u"Test Device", read[i]->author());
        EXPECT_TRUE(std::regex_match(plat::str::toUtf8(read[i]->createdTime()), time))
            << plat::str::toUtf8(read[i]->createdTime());
    }
    // Two quads: the page rectangles as given, the view ones at half size
    // with positive heights.
    auto back = std::dynamic_pointer_cast<CMKAnnHighlightObject>(read[0]);
    EXPECT_EQ(kTwoLines, AnnRectsOf(back->rectsArray()));
    EXPECT_EQ((std::vector<plat::Rect>{{10, 42, 55, 11}, {10, 57, 45, 11}}), AnnRectsOf(back->dataArray()));
    EXPECT_EQ(kYellow, *back->color());
    auto noteBack = std::dynamic_pointer_cast<CMKAnnNoteObject>(read[1]);
    EXPECT_EQ((plat::Point{100, 200}), noteBack->ptPosition());
    EXPECT_EQ(u"a note \u4E2D \U0001F600", noteBack->strContent());
    EXPECT_FALSE(noteBack->bAddedNew());
    auto underBack = std::dynamic_pointer_cast<CMKAnnUnderlineObject>(read[2]);
    EXPECT_EQ(3, underBack->style());
    EXPECT_EQ(1.0f, underBack->width());
    EXPECT_EQ(kBlue, *underBack->color());
    auto crossBack = std::dynamic_pointer_cast<CMKAnnCrosslineObject>(read[3]);
    EXPECT_EQ(1, crossBack->style());
    EXPECT_EQ(CMKAnnLineObject::initialColor(), *crossBack->color());
    auto pencilBack = std::dynamic_pointer_cast<CMKAnnPencilObject>(read[4]);
    EXPECT_EQ((std::vector<plat::Point>{{10, 10}, {20, 15}, {30, 12}}), AnnPointsOf(pencilBack->arrayPoints()));
    EXPECT_EQ((std::vector<plat::Point>{{5, 195}, {10, 192.5}, {15, 194}}), AnnPointsOf(pencilBack->dataArray()));
    EXPECT_EQ(2.0f, pencilBack->width());
    EXPECT_TRUE(pencilBack->bDone());

    // In the file: the highlight's Rect is the quads' box; the note's the
    // 29 × 25 box at its point, and its popup's the same.
    IDPKDoc* document = engine->document();
    EXPECT_EQ((std::vector<int32_t>{kDLAnnotHighlight, kDLAnnotText, kDLAnnotPopup, kDLAnnotUnderline,
                                    kDLAnnotStrikeOut, kDLAnnotInk, kDLAnnotHighlight}),
              AnnSubtypes(document));
    const DPKBox box = AnnRectAt(document, 0);
    EXPECT_EQ((std::vector<double>{20, 316, 130, 264}), (std::vector<double>{box.left, box.top, box.right, box.bottom}));
    for (int32_t index : {1, 2}) {
        const DPKBox noteBox = AnnRectAt(document, index);
        EXPECT_EQ((std::vector<double>{100, 225, 129, 200}),
                  (std::vector<double>{noteBox.left, noteBox.top, noteBox.right, noteBox.bottom}))
            << index;
    }
    auto text = store->getContentTextforAnnObject(back);
    ASSERT_NE(nullptr, text);
    // Style 3 is the dash array [2 5]; style 1 writes none.
    IDPKPage* marked = document->GetPage(1);
    const double* dashes = nullptr;
    ASSERT_EQ(2, marked->GetAnnotList()->GetAt(3)->GetBorderDash(&dashes));
    EXPECT_EQ((std::vector<double>{2, 5}), (std::vector<double>{dashes[0], dashes[1]}));
    EXPECT_EQ(0, marked->GetAnnotList()->GetAt(4)->GetBorderDash(&dashes));
    EXPECT_EQ(nullptr, dashes);
    // Border widths and flags as written: a highlight's border 5 and a
    // line's 1 whatever its width, a stroke's its own; print (4) on the text
    // marks, print, no zoom and no rotate (28) on the popup, none on the
    // note and the stroke.
    std::vector<double> borders;
    std::vector<int32_t> flags;
    for (int32_t i = 0; i < marked->GetAnnotList()->GetCount(); ++i) {
        IDPKAnnotation* annot = marked->GetAnnotList()->GetAt(i);
        if (annot->GetSubtype() != kDLAnnotText && annot->GetSubtype() != kDLAnnotPopup)
            borders.push_back(annot->GetBorderWidth());
        flags.push_back(annot->GetFlags());
    }
    EXPECT_EQ((std::vector<double>{5, 1, 1, 2, 5}), borders);
    EXPECT_EQ((std::vector<int32_t>{4, 0, 28, 4, 4, 0, 4}), flags);
    document->ReleasePage(marked, 0);
    // The text under the highlight, each line's within its rectangle (the
    // second is shorter than its line).
    EXPECT_EQ(u"Hello worldsecond lin", text->strContent());
    EXPECT_EQ(nullptr, store->getContentTextforAnnObject(AnnMark<CMKAnnHighlightObject>({{200, 100, 50, -20}})));
    EXPECT_EQ(nullptr, store->getContentTextforAnnObject(AnnMark<CMKAnnHighlightObject>({})));
    // A page without annotations, or a view without size, gives none.
    EXPECT_EQ(nullptr, store->getAnnObjectsfromPageWithViewRectWithPageRect(2, kAnnView, kAnnPage));
    EXPECT_EQ(nullptr, store->getAnnObjectsfromPageWithViewRectWithPageRect(1, plat::Rect(), kAnnPage));
    // Opened and closed without a change: the file stays as it is.
    EXPECT_TRUE(engine->closeBook());
    EXPECT_EQ(after, AnnBytes(path));
}

// A page image drawn by the engine, 0xRRGGBB at a page point (a tablet:
// two pixels a unit for a view of the page's size).
struct AnnEngineImage {
    CMKDocEngineBuilder::PixelBuffer pixels;
    int64_t width = 0, height = 0;
    uint32_t at(double x, double y) const {
        return PdfPixel(pixels.get(), width, static_cast<int64_t>(x * 2), static_cast<int64_t>((400 - y) * 2));
    }
};

AnnEngineImage AnnEngineDraw(CMKPDFEngine& engine) {
    auto data = std::make_shared<CMKDocPageData>();
    data->setNPageNumber(1);
    data->setRcPage(kAnnPage);
    AnnEngineImage image;
    image.pixels = engine.getPageImageBytesToWidthToHeight(data, &image.width, &image.height);
    return image;
}

TEST(PDFAnnotation, OtherReadersDrawTheMarksWhileTheEngineLeavesThemToTheViews) {
    plat::test::Harness h;
    OrvelPdfKit kit;
    // Another tool's square, with its appearance, at 200..280 × 20..80.
    const plat::Str path =
        kit.Write(AnnBook("[50 0 R]", {"<< /Type /Annot /Subtype /Square /Rect [200 20 280 80] /AP << /N 80 0 R >> >>"},
                          {"0 0 1 rg 200 20 80 60 re f"}));
    {
        auto engine = AnnEngine(path);
        // Over an empty part of the page, in two quads.
        ASSERT_TRUE(AnnStore(engine)->addAnnot(
            AnnMark<CMKAnnHighlightObject>({{40, 200, 200, -30}, {40, 160, 120, -30}}, kYellow)));
        auto underline = AnnMark<CMKAnnUnderlineObject>({{40, 100, 100, -20}}, kBlue);
        underline->setWidth(4);
        ASSERT_TRUE(AnnStore(engine)->addAnnot(underline));
        // A note at 200, 300: its icon over 200..229 × 300..325.
        ASSERT_TRUE(AnnStore(engine)->addAnnot(AnnNote({200, 300}, u"Read again")));
        EXPECT_TRUE(engine->closeBook());
    }
    const AnnPeerImage peer = AnnPeerDraw(path, kit.folder());
    ASSERT_EQ(300, peer.width);
    ASSERT_EQ(400, peer.height);
    const uint32_t yellow = 0xFFBF00;
    EXPECT_TRUE(PdfNear(yellow, peer.at(140, 185))) << std::hex << peer.at(140, 185);
    EXPECT_TRUE(PdfNear(yellow, peer.at(100, 145))) << std::hex << peer.at(100, 145);
    // Between the quads, beside the shorter one: the page.
    EXPECT_TRUE(PdfNear(0xFFFFFF, peer.at(140, 165))) << std::hex << peer.at(140, 165);
    EXPECT_TRUE(PdfNear(0xFFFFFF, peer.at(200, 145))) << std::hex << peer.at(200, 145);
    // The underline along the lower edge, four units wide.
    EXPECT_TRUE(PdfNear(0x0000FF, peer.at(90, 80.5))) << std::hex << peer.at(90, 80.5);
    EXPECT_TRUE(PdfNear(0xFFFFFF, peer.at(90, 86))) << std::hex << peer.at(90, 86);
    EXPECT_TRUE(PdfNear(0x0000FF, peer.at(240, 50)));
    // The note is drawn as the reader's icon: a yellow sheet (its folded
    // corner the page) with a dark line across it.
    const uint32_t sheet = 0xFFDB4C;
    EXPECT_TRUE(PdfNear(sheet, peer.at(203, 303))) << std::hex << peer.at(203, 303);
    EXPECT_TRUE(PdfNear(sheet, peer.at(210, 322))) << std::hex << peer.at(210, 322);
    EXPECT_TRUE(PdfNear(0xFFFFFF, peer.at(228, 324))) << std::hex << peer.at(228, 324);
    int lined = 0;
    for (double y = 314; y < 319; y += 1)
        lined += (peer.at(214, y) & 0xFF) < 0x40 ? 1 : 0;
    EXPECT_GT(lined, 0);

    // The engine's page image leaves the reader's marks to the annotation
    // views and keeps the square.
    auto engine = AnnEngine(path);
    const AnnEngineImage own = AnnEngineDraw(*engine);
    ASSERT_NE(nullptr, own.pixels);
    EXPECT_TRUE(PdfNear(0xFFFFFF, own.at(140, 185))) << std::hex << own.at(140, 185);
    EXPECT_TRUE(PdfNear(0xFFFFFF, own.at(90, 80.5))) << std::hex << own.at(90, 80.5);
    EXPECT_TRUE(PdfNear(0x0000FF, own.at(240, 50))) << std::hex << own.at(240, 50);
    // Hiding is never written: after a save of the drawn page the marks
    // still show elsewhere.
    ASSERT_TRUE(AnnStore(engine)->addAnnot(AnnMark<CMKAnnHighlightObject>({{40, 380, 100, -20}}, kYellow)));
    EXPECT_TRUE(engine->closeBook());
    const AnnPeerImage saved = AnnPeerDraw(path, kit.folder());
    ASSERT_EQ(300, saved.width);
    EXPECT_TRUE(PdfNear(yellow, saved.at(140, 185))) << std::hex << saved.at(140, 185);
    EXPECT_TRUE(PdfNear(yellow, saved.at(90, 370))) << std::hex << saved.at(90, 370);
}

TEST(PDFAnnotation, OtherToolsMarksReadWithTheirColoursDashesDatesAndFirstInkList) {
    plat::test::Harness h;
    OrvelPdfKit kit;
    const std::string quad = "/QuadPoints [20 300 120 300 20 280 120 280] /Rect [20 280 120 300]";
    const plat::Str path = kit.Write(AnnBook(
        "[50 0 R 51 0 R 52 0 R 53 0 R 54 0 R 55 0 R 56 0 R 57 0 R 58 0 R 59 0 R 60 0 R]",
        {"<< /Type /Annot /Subtype /Ink /Rect [0 0 100 100] /InkList [[1 2 3 4] [5 6 7 8] [9 10]]"
         " /C [0.2 0.4 0 0.5] /BS << /W 3 >> /T (Other) /CreationDate (D:20250102030405+08'00') >>",
         "<< /Type /Annot /Subtype /Highlight " + quad + " /C [0.5] /CreationDate (D:2025010203) >>",
         "<< /Type /Annot /Subtype /Underline " + quad + " /C [0 1 0] /Border [0 0 2 []] >>",
         "<< /Type /Annot /Subtype /Underline " + quad + " /Border [0 0 1 [3]] >>",
         "<< /Type /Annot /Subtype /Underline " + quad + " /Border [0 0 1 [8 4]] >>",
         "<< /Type /Annot /Subtype /StrikeOut " + quad + " /Border [0 0 1 [2 5]] >>",
         "<< /Type /Annot /Subtype /StrikeOut " + quad + " /Border [0 0 1 [8 4 2 4]] >>",
         "<< /Type /Annot /Subtype /StrikeOut " + quad + " >>",
         "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] >>",
         "<< /Type /Annot /Subtype /Text /Rect [50 60 79 85] /Contents (plain) >>",
         "<< /Type /Annot /Subtype /Ink /Rect [0 0 100 100] >>"}));
    auto engine = AnnEngine(path);
    auto store = AnnStore(engine);
    const auto read = AnnRead(*store);
    // The link and the ink annotation without an ink list are not the
    // reader's.
    ASSERT_EQ(9u, read.size());

    auto ink = std::dynamic_pointer_cast<CMKAnnPencilObject>(read[0]);
    ASSERT_NE(nullptr, ink);
    EXPECT_EQ((std::vector<plat::Point>{{1, 2}, {3, 4}}), AnnPointsOf(ink->arrayPoints()));
    // CMYK: (1 - c)(1 - k) a channel.
    EXPECT_EQ(plat::Color::rgba(0.4, 0.3, 0.5, 1), *ink->color());
    EXPECT_EQ(3.0f, ink->width());
    EXPECT_EQ(u"Other", ink->author());
    EXPECT_EQ(u"2025-01-02 03:04:05", ink->createdTime());
    // A grey colour is none (a highlight then takes its own); a short date
    // sets no time.
    EXPECT_EQ(CMKAnnHighlightObject::initialColor(), *read[1]->color());
    EXPECT_EQ(u"", read[1]->createdTime());
    const struct {
        size_t at;
        int32_t kind, style;
    } lines[] = {{2, CMKAnnTypeUnderline, 1}, {3, CMKAnnTypeUnderline, 1}, {4, CMKAnnTypeUnderline, 2},
                 {5, CMKAnnTypeDeleteline, 3}, {6, CMKAnnTypeDeleteline, 4}, {7, CMKAnnTypeDeleteline, 1}};
    for (const auto& line : lines) {
        auto object = std::dynamic_pointer_cast<CMKAnnLineObject>(read[line.at]);
        ASSERT_NE(nullptr, object) << line.at;
        EXPECT_EQ(line.kind, object->nType()) << line.at;
        EXPECT_EQ(line.style, object->style()) << line.at;
    }
    EXPECT_EQ(2.0f, std::dynamic_pointer_cast<CMKAnnLineObject>(read[2])->width());
    EXPECT_EQ(plat::Color::rgba(0, 1, 0, 1), *read[2]->color());
    auto plain = std::dynamic_pointer_cast<CMKAnnNoteObject>(read[8]);
    EXPECT_EQ(9u, plain->nIndex());
    EXPECT_EQ((plat::Point{50, 60}), plain->ptPosition());
    EXPECT_EQ(u"plain", plain->strContent());

    // Editing the stroke replaces its three ink lists by the one stroke.
    ink->setArrayPoints(AnnPoints({{40, 40}, {60, 70}}));
    store->updateAnnObject(ink);
    EXPECT_TRUE(store->bChanged());
    EXPECT_TRUE(engine->closeBook());
    EXPECT_TRUE(AnnQpdfChecks(path));
    auto again = AnnEngine(path);
    const auto reread = AnnRead(*AnnStore(again));
    ASSERT_EQ(9u, reread.size());
    EXPECT_EQ((std::vector<plat::Point>{{40, 40}, {60, 70}}),
              AnnPointsOf(std::dynamic_pointer_cast<CMKAnnPencilObject>(reread[0])->arrayPoints()));
    IDPKPage* page = again->document()->GetPage(1);
    auto* inkRead = static_cast<IDPKInkAnnot*>(page->GetAnnotList()->GetAt(0)->QueryInterface(kDPKInterfaceInkAnnot));
    EXPECT_EQ(1u, inkRead->GetPathCount());
    again->document()->ReleasePage(page, 0);
    EXPECT_TRUE(again->closeBook());
}

TEST(PDFAnnotation, DeletingANoteTakesItsOwnPopupAndAStaleIndexTouchesNothing) {
    plat::test::Harness h;
    OrvelPdfKit kit;
    // Another tool's popup without a parent, and a link.
    const plat::Str path =
        kit.Write(AnnBook("[50 0 R 51 0 R]", {"<< /Type /Annot /Subtype /Popup /Rect [200 300 280 380] >>",
                                              "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] >>"}));
    auto engine = AnnEngine(path);
    auto store = AnnStore(engine);
    auto note = AnnNote({100, 200}, u"mine");
    ASSERT_TRUE(store->addAnnot(note));
    ASSERT_EQ(2u, note->nIndex());
    auto highlight = AnnMark<CMKAnnHighlightObject>(kTwoLines, kYellow);
    ASSERT_TRUE(store->addAnnot(highlight));
    ASSERT_EQ(4u, highlight->nIndex());
    IDPKDoc* document = engine->document();
    const std::vector<int32_t> all{kDLAnnotPopup, kDLAnnotLink, kDLAnnotText, kDLAnnotPopup, kDLAnnotHighlight};
    ASSERT_EQ(all, AnnSubtypes(document));

    // An index that names another kind is refused, for deleting and editing.
    const struct {
        const char* what;
        std::shared_ptr<CMKAnnotationObject> object;
        uint64_t index;
    } stale[] = {
        {"a highlight at the link", AnnMark<CMKAnnHighlightObject>(kTwoLines), 1},
        {"a note at the other popup", AnnNote({0, 0}, u""), 0},
        {"a highlight at the note", AnnMark<CMKAnnHighlightObject>(kTwoLines), 2},
        {"a note past the list", AnnNote({0, 0}, u""), 5},
    };
    for (const auto& c : stale) {
        SCOPED_TRACE(c.what);
        c.object->setNPageNumber(1);
        c.object->setNIndex(c.index);
        EXPECT_FALSE(store->deleteAnnot(c.object));
        store->updateAnnObject(c.object);
        EXPECT_EQ(all, AnnSubtypes(document));
    }
    const auto before = AnnRead(*store);
    ASSERT_EQ(2u, before.size());
    EXPECT_EQ(u"mine", std::dynamic_pointer_cast<CMKAnnNoteObject>(before[0])->strContent());
    EXPECT_EQ(kTwoLines, AnnRectsOf(std::dynamic_pointer_cast<CMKAnnHighlightObject>(before[1])->rectsArray()));

    ASSERT_TRUE(store->deleteAnnot(note));
    EXPECT_EQ((std::vector<uint64_t>{3, 2}), store->removedIndexes());
    // Renumbering the shown highlight by each removed place gives its place.
    uint64_t shown = highlight->nIndex();
    for (uint64_t removed : store->removedIndexes())
        if (shown > removed) --shown;
    EXPECT_EQ(2u, shown);
    // The deletion is saved; the close says that the refused edits are not.
    EXPECT_FALSE(engine->closeBook());
    EXPECT_TRUE(AnnQpdfChecks(path));

    auto again = AnnEngine(path);
    EXPECT_EQ((std::vector<int32_t>{kDLAnnotPopup, kDLAnnotLink, kDLAnnotHighlight}), AnnSubtypes(again->document()));
    const auto read = AnnRead(*AnnStore(again));
    ASSERT_EQ(1u, read.size());
    EXPECT_EQ(shown, read[0]->nIndex());
    // The highlight at its new place can be deleted; the list is then the
    // other tool's.
    ASSERT_TRUE(AnnStore(again)->deleteAnnot(read[0]));
    EXPECT_EQ((std::vector<uint64_t>{2}), AnnStore(again)->removedIndexes());
    EXPECT_EQ((std::vector<int32_t>{kDLAnnotPopup, kDLAnnotLink}), AnnSubtypes(again->document()));
    EXPECT_TRUE(again->closeBook());
}

TEST(PDFAnnotation, AnEditRewritesTheMarkAndANoteGetsItsModificationDate) {
    plat::test::Harness h;
    OrvelPdfKit kit;
    const plat::Str path = kit.Write(AnnBook());
    {
        auto engine = AnnEngine(path);
        auto store = AnnStore(engine);
        auto highlight = AnnMark<CMKAnnHighlightObject>(kTwoLines, kYellow);
        auto note = AnnNote({100, 200}, u"first");
        ASSERT_TRUE(store->addAnnot(highlight));
        ASSERT_TRUE(store->addAnnot(note));
        ASSERT_TRUE(engine->closeBook());
    }
    {
        auto engine = AnnEngine(path);
        auto store = AnnStore(engine);
        const auto read = AnnRead(*store);
        ASSERT_EQ(2u, read.size());
        read[0]->setColor(kBlue);
        std::dynamic_pointer_cast<CMKAnnHighlightObject>(read[0])->setRectsArray(AnnRects({{40, 200, 100, -30}}));
        store->updateAnnObject(read[0]);
        std::dynamic_pointer_cast<CMKAnnNoteObject>(read[1])->setStrContent(u"second");
        store->updateAnnObject(read[1]);
        ASSERT_TRUE(engine->closeBook());
    }
    EXPECT_TRUE(AnnQpdfChecks(path));
    // The old appearance went with the edit: the peer draws the new one
    // only.
    const AnnPeerImage peer = AnnPeerDraw(path, kit.folder());
    ASSERT_EQ(300, peer.width);
    EXPECT_TRUE(PdfNear(0x0000FF, peer.at(90, 185))) << std::hex << peer.at(90, 185);
    EXPECT_FALSE(PdfNear(0xFFBF00, peer.at(110, 270))) << std::hex << peer.at(110, 270);

    auto engine = AnnEngine(path);
    const auto read = AnnRead(*AnnStore(engine));
    ASSERT_EQ(2u, read.size());
    EXPECT_EQ(kBlue, *read[0]->color());
    EXPECT_EQ(std::vector<plat::Rect>{plat::Rect(40, 200, 100, -30)},
              AnnRectsOf(std::dynamic_pointer_cast<CMKAnnHighlightObject>(read[0])->rectsArray()));
    EXPECT_EQ(u"second", std::dynamic_pointer_cast<CMKAnnNoteObject>(read[1])->strContent());
    IDPKPage* page = engine->document()->GetPage(1);
    const wchar_t* modified = page->GetAnnotList()->GetAt(1)->GetModificationDate();
    ASSERT_NE(nullptr, modified);
    const std::regex form("D:\\d{14}[+-]\\d\\d'\\d\\d'");
    const std::string text = plat::str::toUtf8(*CMKDocEngineBuilder::WCharArrayToNSString(modified));
    EXPECT_TRUE(std::regex_match(text, form)) << text;
    EXPECT_TRUE(std::regex_match(CMKPDFAnnotation::getCurrentTime(), form)) << CMKPDFAnnotation::getCurrentTime();
    engine->document()->ReleasePage(page, 0);
    EXPECT_TRUE(engine->closeBook());
}

TEST(PDFAnnotation, AnEncryptedBookIsNeitherChangedNorSaved) {
    plat::test::Harness h;
    OrvelPdfKit kit;
    const plat::Str path = kit.Write(AnnBytes(PdfFixture("enc_r4_aes_128.pdf")), "locked.pdf");
    const std::string before = AnnBytes(path);
    auto engine = AnnEngine(path, "user");
    auto store = AnnStore(engine);
    ASSERT_NE(nullptr, store);
    EXPECT_FALSE(engine->enableAnnotation());
    auto highlight = AnnMark<CMKAnnHighlightObject>(kTwoLines, kYellow);
    EXPECT_FALSE(store->addAnnot(highlight));
    store->updateAnnObject(highlight);
    EXPECT_FALSE(store->deleteAnnot(highlight));
    store->hiddenAnnot(1);
    EXPECT_FALSE(store->bChanged());
    EXPECT_TRUE(engine->closeBook());
    EXPECT_EQ(before, AnnBytes(path));
}

// Counts the steps of a save and fails the one at an index.
struct AnnSaveFaults {
    int32_t seen = 0;
    int32_t failAt = -1;
    std::vector<DLSaveStep> steps;
};

bool AnnFailPlannedStep(DLSaveStep step, void* context) {
    auto* plan = static_cast<AnnSaveFaults*>(context);
    plan->steps.push_back(step);
    return plan->seen++ == plan->failAt;
}

TEST(PDFAnnotation, ASaveFailedAtAnyStepLeavesTheOldFileAndKeepsTheStoreChanged) {
    plat::test::Harness h;
    OrvelPdfKit kit;
    const std::string original = AnnBook();
    const plat::Str path = kit.Write(original);
    // The steps of a save that succeeds.
    AnnSaveFaults count;
    {
        auto engine = AnnEngine(path);
        ASSERT_TRUE(AnnStore(engine)->addAnnot(AnnMark<CMKAnnHighlightObject>(kTwoLines)));
        DLSetSaveFaultHook(AnnFailPlannedStep, &count);
        EXPECT_TRUE(AnnStore(engine)->saveAnnotation());
        DLSetSaveFaultHook(nullptr, nullptr);
        EXPECT_TRUE(engine->closeBook());
    }
    ASSERT_GE(count.steps.size(), 8u);
    for (int32_t k = 0; k < static_cast<int32_t>(count.steps.size()); ++k) {
        SCOPED_TRACE("step " + std::to_string(k) + " of kind " + std::to_string(int(count.steps[size_t(k)])));
        kit.Write(original);
        auto engine = AnnEngine(path);
        auto store = AnnStore(engine);
        ASSERT_TRUE(store->addAnnot(AnnMark<CMKAnnHighlightObject>(kTwoLines)));
        AnnSaveFaults plan;
        plan.failAt = k;
        DLSetSaveFaultHook(AnnFailPlannedStep, &plan);
        const bool saved = store->saveAnnotation();
        DLSetSaveFaultHook(nullptr, nullptr);
        if (count.steps[size_t(k)] == DLSaveStep::kFolderSync) {
            // The new file was in place before the folder's sync failed.
            EXPECT_TRUE(saved);
            EXPECT_FALSE(store->bChanged());
        } else {
            EXPECT_FALSE(saved);
            EXPECT_TRUE(store->bChanged());
            EXPECT_EQ(original, AnnBytes(path));
            // The document kept the change: the close writes it.
            EXPECT_TRUE(engine->closeBook());
        }
        engine->closeBook();
        EXPECT_TRUE(AnnQpdfChecks(path));
        auto again = AnnEngine(path);
        EXPECT_EQ(1u, AnnRead(*AnnStore(again)).size());
        again->closeBook();
    }
    // A close whose save fails says so, and the file is as it was.
    kit.Write(original);
    auto engine = AnnEngine(path);
    ASSERT_TRUE(AnnStore(engine)->addAnnot(AnnMark<CMKAnnHighlightObject>(kTwoLines)));
    AnnSaveFaults first;
    first.failAt = 0;
    DLSetSaveFaultHook(AnnFailPlannedStep, &first);
    EXPECT_FALSE(engine->closeBook());
    DLSetSaveFaultHook(nullptr, nullptr);
    EXPECT_EQ(original, AnnBytes(path));
}

}  // namespace
