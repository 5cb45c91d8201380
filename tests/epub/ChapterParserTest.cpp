// The XHTML chapter parser over the hand-written chapters of chapters.epub:
// each chapter's content list compared with an expected table (kind, code,
// flags, paragraph, then run text or image), anchors, inline rules, links,
// legacy code pages, frames and repeated spine entries.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ChapterDump.h"
#include "EpubTestSupport.h"
#include "epub/css/KitStyles.h"
#include "epub/package/EpubPackage.h"
#include "epub/xhtml/E2DBookPageParser.h"

using epubtest::Dump;
using epubtest::FixtureW;
using epubtest::Utf8;

namespace {

// Spine positions of chapters.epub.
enum Chapter : int32_t {
    kNoHead = 1,
    kWhitespace,
    kParagraphs,
    kIds,
    kInline,
    kImageLink,
    kBig5,
    kAfterBody,
    kSection,
    kObject,
    kAstral,
    kActions,
    kSvg,
    kFrameSelf,
    kFrameA,
    kFrameB,
    kDeep,
    kLinked,
    kWhitespaceAgain,
};

class ChapterParserTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InitStyleTables()); }

    void SetUp() override
    {
        m_package.reset(EpubPackageOpen(FixtureW("chapters.epub").c_str(), nullptr));
        ASSERT_TRUE(m_package);
        m_package->chapterParser = std::make_unique<CE2DBookPageParser>();
        ASSERT_EQ(0, EpubPackageParseMetadata(m_package.get()));
        ASSERT_EQ(static_cast<size_t>(kWhitespaceAgain), m_package->spine.size());
    }

    const EKChapterContent* Parse(int32_t chapter)
    {
        EXPECT_EQ(0, EpubPackageEnsureChapter(m_package.get(), chapter)) << "chapter " << chapter;
        return m_package->spine[static_cast<size_t>(chapter) - 1]->content;
    }

    struct Deleter {
        void operator()(EpubPackage* p) const { EpubPackageDestroy(p); }
    };
    std::unique_ptr<EpubPackage, Deleter> m_package;
};

TEST_F(ChapterParserTest, ContentListsOfChapters)
{
    struct Case {
        Chapter chapter;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // No head: the body is never entered.
        {kNoHead, {}},
        // Leading blanks of a block dropped, inner runs collapsed to one
        // space, the trailing blank kept; one paragraph.
        {kWhitespace, {"5 14 0x0 0", "6 64 0x0 1", "1 0 0x1 1 \"Hello \"", "1 0 0x1 1 \"world\" bold",
                       "1 0 0x1 1 \" \"", "7 64 0x0 1"}},
        // A list is one paragraph, its p none of its own; an hr inside a
        // table starts none, one in the body does.
        {kParagraphs, {"5 14 0x0 0", "8 90 0x200 1", "10 53 0x200 1", "6 64 0x200 1", "1 0 0x201 1 \"item\"",
                       "7 64 0x200 1", "11 53 0x200 1", "9 90 0x200 1", "16 79 0x40 2", "18 87 0x40 2",
                       "18 81 0x40 2", "4 43 0x40 2", "19 81 0x40 2", "19 87 0x40 2", "17 79 0x40 2",
                       "4 43 0x0 3", "6 64 0x0 4", "1 0 0x1 4 \"after\"", "7 64 0x0 4"}},
        // An image inside a link carries the image and link bits.
        {kImageLink, {"5 14 0x0 0", "6 64 0x0 1", "2 0 0xC 1 img OEBPS/images/pic.png link#note", "7 64 0x0 1"}},
        // Read again from code page 950: the content of the second pass only.
        {kBig5, {"5 14 0x0 0", "6 64 0x0 1", "1 0 0x1 1 \"\u4e2d\u6587\"", "7 64 0x0 1"}},
        // Nothing after the body's end tag.
        {kAfterBody, {"5 14 0x0 0", "6 64 0x0 1", "1 0 0x1 1 \"inside\"", "7 64 0x0 1"}},
        // A section is a block, as a browser shows it, around its p.
        {kSection, {"5 14 0x0 0", "6 127 0x0 1", "6 64 0x0 2", "1 0 0x1 2 \"one\"", "7 64 0x0 2",
                    "7 127 0x0 2", "6 64 0x0 3", "1 0 0x1 3 \"two\"", "7 64 0x0 3"}},
        // The fallback text of object starts the next run.
        {kObject, {"5 14 0x0 0", "6 64 0x0 1", "2 0 0x4 1 img OEBPS/images/pic.png", "7 64 0x0 1",
                   "6 64 0x0 2", "1 0 0x1 2 \"fallbacknext\"", "7 64 0x0 2"}},
        // Inline elements: floated (24/25), displayed as a block (6/7, a
        // paragraph of its own), plain (nothing); an img without src adds
        // nothing.
        {kActions, {"5 14 0x0 0", "6 64 0x0 1", "1 0 0x1 1 \"a\"", "4 15 0x0 1", "1 0 0x1 1 \"b\"",
                    "4 15 0x0 1", "1 0 0x1 1 \"c\"", "4 15 0x0 1", "1 0 0x1 1 \"d\"", "7 64 0x0 1",
                    "16 79 0x40 2", "18 87 0x40 2", "18 81 0x40 2", "1 0 0x41 2 \"x\"", "19 81 0x40 2",
                    "18 81 0x40 2", "1 0 0x41 2 \"y\"", "19 81 0x40 2", "19 87 0x40 2", "17 79 0x40 2",
                    "6 64 0x0 3", "24 73 0x0 3", "1 0 0x1 3 \"floated\"", "25 73 0x0 3", "6 73 0x0 4",
                    "1 0 0x1 4 \"block\"", "7 73 0x0 4", "1 0 0x1 4 \"plain\"", "7 64 0x0 4", "6 64 0x0 5",
                    "1 0 0x1 5 \"z\"", "7 64 0x0 5"}},
        // Shapes without geometry are dropped; an svg whose first child is
        // an a adds nothing; a flush inside an svg adds the drawing there and
        // drops what follows; text in an svg outside its text elements is
        // no text of the chapter.
        {kSvg, {"5 14 0x0 0", "3 0 0x0 0 shapes 4", "3 0 0x0 0 shapes 1", "3 0 0x0 0 shapes 1"}},
        // Frames that name their own document or each other parse once.
        {kFrameSelf, {"12 35 0x0 1", "14 34 0x0 2"}},
        {kFrameA, {"12 35 0x0 1", "14 34 0x0 2"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Dump(Parse(c.chapter))) << "chapter " << c.chapter;
}


TEST_F(ChapterParserTest, HiddenElementsAddNothing)
{
    // The hidden chapter of the styles book (the fourth of its spine).
    m_package.reset(EpubPackageOpen(FixtureW("styles.epub").c_str(), nullptr));
    ASSERT_TRUE(m_package);
    m_package->chapterParser = std::make_unique<CE2DBookPageParser>();
    ASSERT_EQ(0, EpubPackageParseMetadata(m_package.get()));
    const EKChapterContent* content = Parse(4);
    ASSERT_TRUE(content);
    // Hidden by a class, an element rule and a style attribute, with
    // descendants that ask to show; the text around a hidden span is one.
    const std::vector<std::string> expected = {
        "5 14 0x0 0",         "6 64 0x0 1", "1 0 0x1 1 \"shown\"", "7 64 0x0 1", "6 64 0x0 2",
        "1 0 0x1 2 \"a b\"", "7 64 0x0 2", "6 64 0x0 3",          "1 0 0x1 3 \"last\"", "7 64 0x0 3"};
    EXPECT_EQ(expected, Dump(content));
    // A hidden element's anchor still leads to where it stood.
    EXPECT_EQ(1u, content->anchors.count(CUnicodeString(L"inside")));
}

TEST_F(ChapterParserTest, TitleAnchorsAndCharacters)
{
    const EKChapterContent* ids = Parse(kIds);
    ASSERT_TRUE(ids);
    EXPECT_EQ("T", Utf8(ids->title));
    // The first element with an id keeps it: "dup" is the first p (after
    // the body start), not the second.
    ASSERT_EQ(2u, ids->anchors.size());
    EXPECT_EQ(1, ids->anchors.at(CUnicodeString(L"dup")));
    EXPECT_EQ(7, ids->anchors.at(CUnicodeString(L"other")));

    // A character outside the Basic Multilingual Plane is one character.
    const EKChapterContent* astral = Parse(kAstral);
    ASSERT_TRUE(astral);
    const EKTextRun* run = astral->elements[2]->Run();
    ASSERT_TRUE(run);
    ASSERT_EQ(5u, run->text.GetLength());
    EXPECT_EQ(static_cast<wchar_t>(0x1F600), run->text[1]);
    EXPECT_EQ(static_cast<wchar_t>(0x20000), run->text[3]);

    // The Big5 chapter's title is converted too.
    EXPECT_EQ("\u7e41\u9ad4", Utf8(Parse(kBig5)->title));
}

TEST_F(ChapterParserTest, InlineStylesBecomeRulesOnce)
{
    const EKChapterContent* content = Parse(kInline);
    ASSERT_TRUE(content);
    EKChapterRecord* record = m_package->spine[kInline - 1];
    const int64_t key = record->sheetKey;
    ASSERT_GT(key, 0);
    const std::wstring prefix = L".@CSSIN" + std::to_wstring(key) + L"_";
    // The style attribute's rule colours the span's run.
    const EKStyle* styled = content->elements[2]->style;
    ASSERT_TRUE(styled && styled->font);
    EXPECT_EQ(255, styled->font->color.red);
    EXPECT_EQ(0, styled->font->color.blue);
    // The td of align center width 50 is centred (its rule says
    // text-align:center;width:50px;); the one of width 50% keeps percent.
    const EKStyle* centred = content->elements[7]->style;
    ASSERT_TRUE(centred && centred->text);
    int32_t center = 0;
    ASSERT_TRUE(EKStyleTables::Find(GetStyleTables()->textAlign, EKStyleTables::RangeOf(L"center"), &center));
    EXPECT_EQ(center, centred->text->textAlign);
    // The cells' markers carry their widths: 50 as pixels, 50% as percent.
    const EKStyle* cells[] = {content->elements[6]->style, content->elements[9]->style};
    const EKLength widths[] = {{kEKUnitPx, 50.0}, {kEKUnitPercent, 50.0}};
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(cells[i] && cells[i]->box) << i;
        EXPECT_EQ(widths[i].unit, cells[i]->box->width.unit) << i;
        EXPECT_EQ(widths[i].value, cells[i]->box->width.value) << i;
    }

    // The same names come again after a release, and no rule is added.
    std::vector<EKElementFrame*> stack;
    EKElementFrame span;
    span.elementId = 73;
    span.tokens.push_back({CUnicodeString((prefix + L"0").c_str()), 1});
    stack.push_back(&span);
    const EKStyle* byName = m_package->styles.ComputeElementStyle(stack, record->sheetKeys);
    ASSERT_TRUE(byName && byName->font);
    EXPECT_EQ(255, byName->font->color.red);
    const std::vector<std::string> firstDump = Dump(content);
    const int64_t before = m_package->NewID();
    EpubPackageReleaseChapter(m_package.get(), kInline);
    const EKChapterContent* again = Parse(kInline);
    ASSERT_TRUE(again);
    EXPECT_EQ(firstDump, Dump(again));
    EXPECT_EQ(key, record->sheetKey);
    const EKStyle* stillRed = again->elements[2]->style;
    ASSERT_TRUE(stillRed && stillRed->font);
    EXPECT_EQ(255, stillRed->font->color.red);
    // Parsing the rules again would have drawn serials for new rule styles.
    const int64_t after = m_package->NewID();
    EXPECT_EQ(before + 1, after);
}

// A link to a fragment of the same chapter names no document of the book.
TEST_F(ChapterParserTest, FragmentLinkHasNoTarget)
{
    const EKChapterContent* content = Parse(kImageLink);
    ASSERT_TRUE(content);
    const EKTextRun* run = content->elements[2]->Run();
    ASSERT_TRUE(run && run->link && run->image);
    EXPECT_EQ("#note", Utf8(run->link->href));
    EXPECT_EQ("note", Utf8(run->link->fragment));
    EXPECT_EQ(nullptr, run->link->targetResource);
    EXPECT_EQ(0, run->link->target);
    EXPECT_GT(run->image->imageId, 0);
    EXPECT_EQ(m_package->FindResource(CUnicodeString(L"OEBPS/images/pic.png")), run->image->resource);
}

TEST_F(ChapterParserTest, TagActionRecords)
{
    const EKChapterContent* content = Parse(kActions);
    ASSERT_TRUE(content);
    // br clear: all → 3, another value → 0, none without clear.
    ASSERT_TRUE(content->elements[3]->data);
    EXPECT_EQ(3, *content->elements[3]->Data<int32_t>());
    ASSERT_TRUE(content->elements[5]->data);
    EXPECT_EQ(0, *content->elements[5]->Data<int32_t>());
    EXPECT_FALSE(content->elements[7]->data);
    // table frame hsides rules groups; td colspan 2 rowspan 0; td without
    // attributes has no description.
    const EKTableDesc* table = content->elements[10]->Data<EKTableDesc>();
    ASSERT_TRUE(table);
    EXPECT_EQ(4, table->frame);
    EXPECT_EQ(2, table->rules);
    EXPECT_FALSE(content->elements[11]->data);  // tr without attributes
    const EKCellDesc* cell = content->elements[12]->Data<EKCellDesc>();
    ASSERT_TRUE(cell);
    EXPECT_EQ(2, cell->columnSpan);
    EXPECT_EQ(1, cell->rowSpan);
    EXPECT_FALSE(content->elements[15]->data);
}

TEST_F(ChapterParserTest, SvgGeometry)
{
    const EKChapterContent* content = Parse(kSvg);
    ASSERT_TRUE(content);
    const EKSVGGroup* drawing = content->elements[1]->Data<EKSVGGroup>();
    ASSERT_TRUE(drawing && drawing->view);
    EXPECT_EQ(kEKUnitPx, drawing->width.unit);
    EXPECT_EQ(100.0, drawing->width.value);
    EXPECT_EQ(kEKUnitPercent, drawing->height.unit);
    EXPECT_EQ(20.0, drawing->view->viewBox.y1);
    EXPECT_EQ(2, drawing->view->alignX);
    EXPECT_EQ(2, drawing->view->alignY);
    EXPECT_TRUE(drawing->view->slice);
    const EKSVGGroup* none = content->elements[2]->Data<EKSVGGroup>();
    ASSERT_TRUE(none && none->view);
    EXPECT_EQ(0, none->view->alignX);
    EXPECT_EQ(0, none->view->alignY);
    EXPECT_FALSE(none->view->slice);

    struct Shape {
        std::vector<EKPathPoint> points;
        bool fill;
        bool stroke;
    };
    const Shape expected[] = {
        {{{1, 0, 0}, {3, 10, 0}, {3, 10, 10}, {7, 1.0, 0}}, true, false},  // polygon
        {{{1, 10, 10}, {3, 15, 15}, {7, 0, 0}}, true, false},              // M10 10 l5 5 z
        {{{1, 0, 0}, {3, 10, 10}}, false, false},                          // M0 0 10 10, fill none
        {{{9, 1, 2}, {0, 5, 0.8}, {0, 90, 0}}, true, true},                // ellipse rx 3 ry 5
    };
    ASSERT_EQ(std::size(expected), drawing->shapes.size());
    for (size_t i = 0; i < std::size(expected); ++i) {
        const EKSVGShape& shape = *drawing->shapes[i];
        EXPECT_EQ(expected[i].fill, shape.fill) << i;
        EXPECT_EQ(expected[i].stroke, shape.stroke) << i;
        ASSERT_EQ(expected[i].points.size(), shape.points.size()) << i;
        for (size_t k = 0; k < shape.points.size(); ++k) {
            EXPECT_EQ(expected[i].points[k].type, shape.points[k].type) << i << "/" << k;
            EXPECT_NEAR(expected[i].points[k].x, shape.points[k].x, 1e-12) << i << "/" << k;
            EXPECT_NEAR(expected[i].points[k].y, shape.points[k].y, 1e-12) << i << "/" << k;
        }
    }
    EXPECT_EQ(255, drawing->shapes[3]->strokeColor.red);
    EXPECT_EQ((EKColor{kEKColorRGB, 255, 0, 0, 0}).kind, drawing->shapes[0]->fillColor.kind);
}

// Frames that name their own document or each other end without recursion,
// each document parsed once; the frame's record is its document's.
TEST_F(ChapterParserTest, FramesParseEachDocumentOnce)
{
    const EKChapterContent* self = Parse(kFrameSelf);
    ASSERT_TRUE(self);
    const EKFrameDesc* frame = self->elements[1]->Data<EKFrameDesc>();
    ASSERT_TRUE(frame);
    EXPECT_EQ(m_package->spine[kFrameSelf - 1], frame->document);
    const EKFramesetDesc* frameset = self->elements[0]->Data<EKFramesetDesc>();
    ASSERT_TRUE(frameset);
    ASSERT_EQ(2u, frameset->columns.size());
    EXPECT_EQ(kEKUnitPercent, frameset->columns[0].unit);

    const EKChapterContent* a = Parse(kFrameA);
    ASSERT_TRUE(a);
    // framea's frame names frameb, parsed with it; frameb's names framea,
    // which is not parsed again.
    EKChapterRecord* b = m_package->spine[kFrameB - 1];
    EXPECT_EQ(0, b->status);
    ASSERT_TRUE(b->content);
    const EKFrameDesc* back = b->content->elements[1]->Data<EKFrameDesc>();
    ASSERT_TRUE(back);
    EXPECT_EQ(m_package->spine[kFrameA - 1], back->document);
    EXPECT_EQ(2, back->scrolling);
    EXPECT_EQ("a", Utf8(back->name));
    EXPECT_EQ(a, m_package->spine[kFrameA - 1]->content);
}

// One chapter listed twice in the spine: parsed once, and releasing one
// position leaves the other's content in place (checked under the address
// sanitizer by reading it after the release).
TEST_F(ChapterParserTest, RepeatedSpineEntrySharesItsContent)
{
    const EKChapterContent* first = Parse(kWhitespace);
    EpubPackageSetChapterInUse(m_package.get(), kWhitespace, true);
    const EKChapterContent* second = Parse(kWhitespaceAgain);
    EpubPackageSetChapterInUse(m_package.get(), kWhitespaceAgain, true);
    EXPECT_EQ(first, second);
    EpubPackageReleaseChapter(m_package.get(), kWhitespace);
    ASSERT_EQ(second, m_package->spine[kWhitespaceAgain - 1]->content);
    EXPECT_EQ("1 0 0x1 1 \"Hello \"", Dump(second)[2]);
    EpubPackageReleaseChapter(m_package.get(), kWhitespaceAgain);
    EXPECT_FALSE(m_package->spine[kWhitespaceAgain - 1]->content);
}

// Elements nested past the bound open no frame and add no marker; their
// end tags close none, and their text stays.
TEST_F(ChapterParserTest, NestingIsBounded)
{
    const EKChapterContent* content = Parse(kDeep);
    ASSERT_TRUE(content);
    size_t starts = 0, ends = 0;
    std::string text;
    for (const auto& e : content->elements) {
        starts += e->kind == kEKContentBlockStart;
        ends += e->kind == kEKContentBlockEnd;
        if (e->kind == kEKContentText)
            text += Utf8(e->Run()->text);
    }
    // The body holds one frame of the bound.
    EXPECT_EQ(kEKMaxOpenElements - 1, starts);
    EXPECT_EQ(starts, ends);
    EXPECT_EQ("deep", text);
    EXPECT_EQ(kEKContentBlockEnd, content->elements.back()->kind);
}

// A linked sheet and the sheet it imports (UTF-16 with its byte-order
// mark) style the chapter; a link whose rel is not stylesheet is ignored.
TEST_F(ChapterParserTest, LinkedAndImportedSheets)
{
    const EKChapterContent* content = Parse(kLinked);
    ASSERT_TRUE(content);
    const EKChapterRecord* record = m_package->spine[kLinked - 1];
    ASSERT_EQ(3u, record->sheetKeys.size());
    EXPECT_EQ(record->sheetKey, record->sheetKeys[0]);
    ASSERT_EQ(5u, content->elements.size());
    const EKStyle* green = content->elements[2]->style;
    ASSERT_TRUE(green && green->font);
    EXPECT_EQ(255, green->font->color.green);
    EXPECT_EQ(0, green->font->color.red);
    EXPECT_EQ("1 0 0x1 1 \"bold\" bold", epubtest::DumpElement(*content->elements[3]));
}

// Parse codes: no container, no record, a missing entry, a document broken
// before its body.
TEST_F(ChapterParserTest, ParseCodes)
{
    CE2DBookPageParser parser;
    EKChapterRecord record;
    const CUnicodeString path(L"OEBPS/text/whitespace.xhtml");
    EXPECT_EQ(kEKChapterBadArgument, parser.ParseChapter(nullptr, path, m_package.get(), &record));
    EXPECT_EQ(kEKChapterBadArgument,
              parser.ParseChapter(m_package->container.get(), path, m_package.get(), nullptr));
    EXPECT_EQ(kEKChapterNoEntry, parser.ParseChapter(m_package->container.get(), CUnicodeString(L"OEBPS/none.xhtml"),
                                                     m_package.get(), &record));
    // The OPF is XML without a head or body.
    EXPECT_EQ(0, parser.ParseChapter(m_package->container.get(), CUnicodeString(L"OEBPS/content.opf"),
                                     m_package.get(), &record));
    ASSERT_TRUE(record.content);
    EXPECT_TRUE(record.content->elements.empty());
    parser.FreeContent(record.content);
    record.content = nullptr;
}

}  // namespace
