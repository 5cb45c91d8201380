// The content provider of a layout slot as the HTML block processor pulls
// from it: text pieces cut by charset and small-caps case with their items
// and stream indices, line breaks, ruby groups, the float area and inline
// objects, paragraph attributes under the reader's overrides; the layout
// slots of the manager and the page's item enumerator.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "epub/book/EKPageSlot.h"
#include "epub/layout/EKContentProvider.h"
#include "epub/layout/EKFlowState.h"
#include "epub/layout/EKVeskManager.h"
#include "epub/layout/EPKLayoutEnumeratorsImpl.h"
#include "epub/xhtml/EKElementIds.h"

using epubtest::ContentBuilder;

namespace {

// A piece with its texts copied out at the moment of the pull, so the text checks don't depend on
// how long the provider keeps its buffers. The piece itself is a plain copy with the provider's
// pointers: the ruby test reads piece.group after the last pull, so groups must live at least that
// long.
struct Pulled {
    ContentItem piece;
    std::wstring text;
    std::wstring base;        // ruby groups: the base runs' text
    std::wstring annotation;  // and the annotation runs'
};

std::wstring RunsText(const MPLayoutRun* runs, int32_t count)
{
    std::wstring text;
    for (int32_t i = 0; i < count; ++i)
        text.append(runs[i].text, size_t(runs[i].length));
    return text;
}

// Hands NextPiece the same ContentItem until it answers 0. The size test comes first in the
// condition: a provider that never ended would stop at 1000 pieces and fail the caller's count
// check instead of hanging the test.
std::vector<Pulled> PullAll(EKContentProvider& provider)
{
    std::vector<Pulled> pulled;
    ContentItem piece;
    while (pulled.size() < 1000 && EKContentProvider::NextPiece(&provider, &piece)) {
        Pulled p{piece, {}, {}, {}};
        if (piece.text && piece.length > 0)
            p.text.assign(piece.text, size_t(piece.length));
        if (piece.group) {
            p.base = RunsText(piece.group->baseRuns, piece.group->baseCount);
            p.annotation = RunsText(piece.group->annotationRuns, piece.group->annotationCount);
        }
        pulled.push_back(p);
    }
    return pulled;
}

class ContentProviderTest : public epubtest::LayoutTestBase {
protected:
    void SetUp() override
    {
        LayoutTestBase::SetUp();
        // A failed ASSERT here keeps the test body from running, so no test meets an empty
        // m_provider. The layout has to exist first, because the provider is built on its pointer.
        ASSERT_TRUE(harness.MakeLayout(1));
        m_provider = std::make_unique<EKContentProvider>(harness.layout.get());
    }
    // Pulls every piece of the builder's elements in a 400 by 400 column.
    std::vector<Pulled> Pull(const ContentBuilder& builder, EKFloatArea* area = nullptr)
    {
        // SetContent receives the address of this vector, so it is a member and not a local of
        // Pull: tests go on calling GetItem after Pull has returned. The next Pull replaces the
        // list.
        m_pending = builder.All();
        m_provider->SetContent(&m_pending, true, area, 0, 0, 400, 400);
        return PullAll(*m_provider);
    }
    double BasePixels() const { return harness.layout->GetFontSize(nullptr); }

    std::unique_ptr<EKContentProvider> m_provider;
    std::vector<EKContentElement*> m_pending;
};

// Ten characters take stream indices 1 to 10, and a piece starts where the one before ended: 1 + 3
// = 4, 4 + 2 = 6 and 6 + 3 = 9. The last piece has the same charset as def but comes from another
// element, so the two are not joined.
TEST_F(ContentProviderTest, TextIsCutByCharsetWithConsecutiveStreamIndices)
{
    ContentBuilder builder;
    builder.Add(kEKContentText, 0, nullptr, L"abc\u6587\u5b57def");
    builder.Add(kEKContentText, 0, nullptr, L"xy");
    const std::vector<Pulled> pieces = Pull(builder);
    ASSERT_EQ(4u, pieces.size());
    struct Expected {
        const wchar_t* text;
        int64_t stream;
        int64_t fontId;
    };
    const Expected expected[] = {{L"abc", 1, 1}, {L"\u6587\u5b57", 4, 2}, {L"def", 6, 1}, {L"xy", 9, 1}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].text, pieces[i].text);
        EXPECT_EQ(expected[i].stream, pieces[i].piece.position);
        EXPECT_EQ(kContentText, pieces[i].piece.type);
        EXPECT_EQ(kFontByHandle, pieces[i].piece.fontKind);
        EXPECT_NEAR(BasePixels(), pieces[i].piece.fontSize, 1e-9);
    }
    // Every stream index maps back to its element, charset and font.
    const int32_t charsets[] = {0, 0, 0, 0, 134, 134, 0, 0, 0, 0, 0};
    for (int64_t s = 1; s <= 10; ++s) {
        SCOPED_TRACE(s);
        const EKProviderItem* item = m_provider->GetItem(s);
        ASSERT_TRUE(item);
        EXPECT_EQ(charsets[s], item->charset);
        EXPECT_EQ(s <= 8 ? 0 : 1, item->elementIndex);
        EXPECT_EQ(item->charset == 134 ? 2 : 1, item->fontId);
        // firstStream belongs to the element and not to the piece: stream 6, the letter d, still
        // answers 1, and 6 - 1 = 5 is its place in the element's whole text.
        EXPECT_EQ(s <= 8 ? 1 : 9, item->firstStream);  // character i has stream first + i
        EXPECT_EQ(kEKColorRGB, item->color.kind);
    }
    // The count, in contrast, is that of the cut piece: 3 for abc and 2 for the Chinese pair, not
    // the element's 8.
    EXPECT_EQ(3, m_provider->GetItem(1)->count);
    EXPECT_EQ(2, m_provider->GetItem(4)->count);
    EXPECT_EQ(nullptr, m_provider->GetItem(0));
    EXPECT_EQ(nullptr, m_provider->GetItem(11));
    EXPECT_EQ(nullptr, m_provider->GetItem(-1));
    EXPECT_EQ(0, EKContentProvider::NextPiece(m_provider.get(), nullptr));
}

// The stream indices here: H is 1, the small capitals 2 to 5, the line break 6 and 7, the
// superscript 8. The break's two indices have to be counted, or the pieces after it would map to
// the wrong items.
TEST_F(ContentProviderTest, SmallCapsLineBreaksAndScripts)
{
    ContentBuilder builder;
    EKStyle& caps = builder.NewStyle();
    epubtest::FontOf(caps).fontVariant = kEKFontVariantSmallCaps;
    epubtest::TextOf(caps);
    EKStyle& bold = builder.NewStyle();
    epubtest::FontOf(bold).fontWeight = 700;
    epubtest::FontOf(bold).fontStyle = 3;
    builder.Add(kEKContentText, 0, &caps, L"Hello");
    builder.Add(kEKContentEmpty, kEKElemBr);
    builder.Add(kEKContentText, 0, &bold, L"2", kEKFlagSup);
    const std::vector<Pulled> pieces = Pull(builder);
    ASSERT_EQ(4u, pieces.size());
    const double size = BasePixels();
    EXPECT_EQ(L"H", pieces[0].text);
    EXPECT_NEAR(size, pieces[0].piece.fontSize, 1e-9);
    // The lower-case run is shown upper-cased at the smaller size.
    EXPECT_EQ(L"ELLO", pieces[1].text);
    EXPECT_NEAR(size / 1.2, pieces[1].piece.fontSize, 1e-9);
    EXPECT_EQ(2, pieces[1].piece.position);
    // A line break takes two stream indices.
    EXPECT_EQ(L"\r\n", pieces[2].text);
    EXPECT_EQ(6, pieces[2].piece.position);
    EXPECT_EQ(8, pieces[3].piece.position);
    EXPECT_EQ(2, pieces[3].piece.weight);
    EXPECT_EQ(2, pieces[3].piece.style);
    EXPECT_EQ(1, pieces[3].piece.superscript);
    EXPECT_NEAR(size / 1.2, pieces[3].piece.scriptSize, 1e-9);
    EXPECT_NEAR(size / 1.2, m_provider->GetItem(8)->fontSize, 1e-9);
    EXPECT_EQ(0, m_provider->GetItem(0) ? 1 : 0);
    // Index 7 is the second half of the break and answers with an item too. Its count is 2 while
    // its text is null, so a reader of items must test the text before using the count.
    ASSERT_TRUE(m_provider->GetItem(7));
    EXPECT_EQ(2, m_provider->GetItem(7)->count);
    EXPECT_EQ(nullptr, m_provider->GetItem(7)->text);
}

TEST_F(ContentProviderTest, RubyGroupsTakeStreamIndicesBaseBeforeAnnotation)
{
    // Both rounds are needed: the last group has to come out when another piece follows it and
    // also when the ruby end is the last element of the content.
    for (bool trailingText : {true, false}) {
        SCOPED_TRACE(trailingText);
        ContentBuilder builder;
        EKStyle& ruby = builder.NewStyle();
        ruby.ruby = new EKStyleRuby;
        ruby.ruby->align = 4;  // right
        builder.Add(kEKContentRubyStart, kEKElemRuby, &ruby);
        builder.Add(kEKContentText, 0, nullptr, L"\u6f22");
        // The part opened with 113 yields nothing: its bracket shows up in no run and takes no
        // stream index, or the second group would not start at 5.
        builder.Add(kEKContentRubyPartStart, 113);
        builder.Add(kEKContentText, 0, nullptr, L"(");
        builder.Add(kEKContentRubyPartEnd, 113);
        builder.Add(kEKContentRubyPartStart, 111);
        builder.Add(kEKContentText, 0, nullptr, L"kan");
        builder.Add(kEKContentRubyPartEnd, 111);
        builder.Add(kEKContentText, 0, nullptr, L"\u5b57");
        builder.Add(kEKContentRubyPartStart, 111);
        builder.Add(kEKContentText, 0, nullptr, L"ji");
        builder.Add(kEKContentRubyPartEnd, 111);
        builder.Add(kEKContentRubyEnd, kEKElemRuby);
        if (trailingText)
            builder.Add(kEKContentText, 0, nullptr, L"!");
        const std::vector<Pulled> pieces = Pull(builder);
        ASSERT_EQ(trailingText ? 3u : 2u, pieces.size());
        EXPECT_EQ(kContentRuby, pieces[0].piece.type);
        EXPECT_EQ(1, pieces[0].piece.position);
        EXPECT_EQ(L"\u6f22", pieces[0].base);
        EXPECT_EQ(L"kan", pieces[0].annotation);
        EXPECT_EQ(2, pieces[0].piece.group->rubyAlignment);
        // The first group used one index for its base and three for its annotation, so 1 + 1 + 3 =
        // 5; the second uses 1 + 2, which puts the trailing text at 8.
        EXPECT_EQ(5, pieces[1].piece.position);
        EXPECT_EQ(L"\u5b57", pieces[1].base);
        EXPECT_EQ(L"ji", pieces[1].annotation);
        // Base 1, annotation 2-4, base 5, annotation 6-7.
        const int32_t elementOf[] = {0, 1, 6, 6, 6, 8, 10, 10};
        // The table counts elements in the order they were added, markers included, which is why
        // it jumps from 1 to 6. Entry 0 is padding, as stream indices start at 1.
        for (int64_t s = 1; s <= 7; ++s)
            EXPECT_EQ(elementOf[s], m_provider->GetItem(s)->elementIndex) << s;
        EXPECT_EQ(134, m_provider->GetItem(5)->charset);
        if (trailingText) {
            EXPECT_EQ(L"!", pieces[2].text);
            EXPECT_EQ(8, pieces[2].piece.position);
        }
    }
}

// An intrusion 0.5 px wide makes no piece and takes no index, though it is 40 px high. At 100 by
// 40 the area comes out first as a float object, takes index 1 and moves the text to 2. The second
// Pull on the same provider starts numbering at 1 again.
TEST_F(ContentProviderTest, FloatAreaComesFirstOnlyWhenAPixelOrMore)
{
    ContentBuilder builder;
    builder.Add(kEKContentText, 0, nullptr, L"text");
    EKFloatArea thin;
    thin.intrusionWidth = 0.5;
    thin.intrusionHeight = 40;
    std::vector<Pulled> pieces = Pull(builder, &thin);
    ASSERT_EQ(1u, pieces.size());
    EXPECT_EQ(kContentText, pieces[0].piece.type);
    EXPECT_EQ(1, pieces[0].piece.position);

    EKFloatArea area;
    area.right = true;
    area.intrusionWidth = 100;
    area.intrusionHeight = 40;
    pieces = Pull(builder, &area);
    ASSERT_EQ(2u, pieces.size());
    const ContentItem& object = pieces[0].piece;
    EXPECT_EQ(kContentObject, object.type);
    EXPECT_EQ(kPlacementFloat, object.placement);
    EXPECT_EQ(1, object.alignment);
    EXPECT_EQ(1, object.centred);
    EXPECT_EQ(1, object.position);
    EXPECT_DOUBLE_EQ(100, object.box.X1 - object.box.X0);
    EXPECT_DOUBLE_EQ(40, object.box.Y1 - object.box.Y0);
    // The float's index lies inside the used range and still has no item, so a null from GetItem
    // does not mean the end of the content.
    EXPECT_EQ(nullptr, m_provider->GetItem(1));
    EXPECT_EQ(2, pieces[1].piece.position);
}

// The first image is halved to 400 by 300. The second has its size from CSS, with width and height
// each cut to 400, so the aspect is lost. The third has 400 - 50 - 100 = 250 px of width left; 250
// * 600 / 800 = 187.5 is expected as 187, the fraction dropped.
TEST_F(ContentProviderTest, ImagesAreSizedIntoTheColumnLessTheirMargins)
{
    ContentBuilder builder;
    EKStyle& css = builder.NewStyle();
    epubtest::BoxOf(css).width = epubtest::Px(800);
    epubtest::BoxOf(css).height = epubtest::Px(600);
    EKStyle& framed = builder.NewStyle();
    epubtest::MarginOf(framed).left = epubtest::Px(50);
    epubtest::MarginOf(framed).right = EKLength{kEKUnitPercent, 25};
    epubtest::BoxOf(framed).floatMode = 8;
    const EKStyle* styles[] = {nullptr, &css, &framed};
    for (const EKStyle* style : styles) {
        EKContentElement& image = builder.Add(kEKContentImage, kEKElemImg, style, L"");
        image.Run()->image = std::make_unique<EKImageRef>();
        image.Run()->image->path = L"OEBPS/images/wide.png";
        image.Run()->image->imageId = 7;
    }
    const std::vector<Pulled> pieces = Pull(builder);
    ASSERT_EQ(3u, pieces.size());
    struct Expected {
        double width, height;
        int32_t side;
    };
    // Natural 800 by 600 keeps its aspect; CSS sizes are clamped per
    // dimension; margins of 50 px and 25 % leave 250 px.
    const Expected expected[] = {{400, 300, 0}, {400, 400, 0}, {250, 187, 1}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const ContentItem& piece = pieces[i].piece;
        EXPECT_EQ(kContentObject, piece.type);
        EXPECT_EQ(kPlacementInlineSmall, piece.placement);
        EXPECT_EQ(int64_t(i + 1), piece.position);
        EXPECT_DOUBLE_EQ(expected[i].width, piece.box.X1 - piece.box.X0);
        EXPECT_DOUBLE_EQ(expected[i].height, piece.box.Y1 - piece.box.Y0);
        // The framed image's float mode 8 shows only as alignment 1; its placement stays
        // kPlacementInlineSmall, unlike that of the float area.
        EXPECT_EQ(expected[i].side, piece.alignment);
        ASSERT_TRUE(m_provider->GetItem(int64_t(i + 1)));
        EXPECT_TRUE(m_provider->GetItem(int64_t(i + 1))->image);
    }
    EXPECT_DOUBLE_EQ(50, pieces[2].piece.margins.left);
    EXPECT_DOUBLE_EQ(100, pieces[2].piece.margins.right);
    EXPECT_EQ(L"OEBPS/images/wide.png", harness.callback->images[7]);
}

// The three texts share one style and differ in their flag, so the differences within a row come
// from the flag. With headings spared the title keeps its own values; otherwise it is treated like
// the body. The cell takes the reader's alignment and line gap in both cases, but not the indent.
TEST_F(ContentProviderTest, OverridesSpareHeadingsWhenTheFirstSwitchIsOn)
{
    ContentBuilder builder;
    EKStyle& centred = builder.NewStyle();
    epubtest::TextOf(centred).textAlign = 3;
    epubtest::TextOf(centred).textIndent = EKLength{kEKUnitPercent, 10};
    epubtest::FontOf(centred).lineHeight = EKLength{kEKUnitEm, 1.5};
    builder.Add(kEKContentText, 0, &centred, L"Title", kEKFlagHeading);
    builder.Add(kEKContentText, 0, &centred, L"Body");
    builder.Add(kEKContentText, 0, &centred, L"Cell", kEKFlagTable);
    harness.overrides.overrides = kEKOverrideAlignment | kEKOverrideLineGap | kEKOverrideIndent;
    harness.overrides.alignment = 4;
    harness.overrides.lineGap = 2.0;
    harness.overrides.firstLineIndent = 3.0;
    struct Case {
        bool spareHeadings;
        int32_t alignment[3];
        double lineSpacing[3];  // a multiple of the fonts' line height
        double lineHeight[3];   // else a set line height in pixels
        double indent[3];
    };
    // The heading's own: centred, lines 1.5 em apart and an indent of 10 %
    // of 400 px in ems of its size; a table cell keeps its own indent.
    const double ownIndent = 40.0 / BasePixels();
    const double ownHeight = 1.5 * BasePixels();
    const Case cases[] = {
        {true, {2, 3, 3}, {1.0, 2.0, 2.0}, {ownHeight, 0, 0}, {ownIndent, 3.0, ownIndent}},
        {false, {3, 3, 3}, {2.0, 2.0, 2.0}, {0, 0, 0}, {3.0, 3.0, ownIndent}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spareHeadings);
        // The overrides change after the layout and the provider were made, so the provider has to
        // read them afresh for each content; values kept from SetUp would fail these cases.
        harness.overrides.spareHeadings = c.spareHeadings;
        const std::vector<Pulled> pieces = Pull(builder);
        ASSERT_EQ(3u, pieces.size());
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(c.alignment[i], pieces[i].piece.alignment) << i;
            EXPECT_NEAR(c.lineSpacing[i], pieces[i].piece.lineSpacing, 1e-9) << i;
            // A 0 in the lineHeight column stands for no set height: the mode must then be
            // proportional, and exactLineHeight is not looked at.
            EXPECT_EQ(c.lineHeight[i] > 0 ? kLineHeightSet : kLineHeightProportional,
                      pieces[i].piece.lineHeightMode) << i;
            if (c.lineHeight[i] > 0) {
                EXPECT_NEAR(c.lineHeight[i], pieces[i].piece.exactLineHeight, 1e-9) << i;
            }
            EXPECT_NEAR(c.indent[i], pieces[i].piece.firstLineIndent, 1e-9) << i;
            EXPECT_DOUBLE_EQ(2.0, pieces[i].piece.tabWidth);
        }
    }
}

// Each style here asks for an indent of 1 em, so a 0 in the tables means that the indent was
// dropped, not that none was given. The second case, without overrides, shows that markers and
// preformatted text lose the style's own indent too; only Body has one, 1.0 of its own or 2.0 from
// the reader.
TEST_F(ContentProviderTest, ListMarkersAndPreformattedTextTakeNoIndentOfTheReader)
{
    // The reader's justified alignment and indent apply to a paragraph's
    // text; a list marker takes neither (an outside one is set at the end
    // of its line, which ends where its item's text starts; an inside one
    // starts its item's line), and preformatted text keeps the blanks at
    // the start of its lines, which an indent would replace.
    ContentBuilder builder;
    EKStyle& plain = builder.NewStyle();
    epubtest::TextOf(plain).textIndent = EKLength{kEKUnitEm, 1};
    EKStyle& inside = builder.NewStyle();
    epubtest::TextOf(inside).textIndent = EKLength{kEKUnitEm, 1};
    epubtest::ListOf(inside).position = 1;
    EKStyle& pre = builder.NewStyle();
    epubtest::TextOf(pre).whiteSpace = kEKWhiteSpacePre;
    epubtest::TextOf(pre).textIndent = EKLength{kEKUnitEm, 1};
    builder.Add(kEKContentItemStart, 0, &plain, L"  1. ");
    builder.Add(kEKContentText, 0, &plain, L"Body");
    builder.Add(kEKContentText, 0, &pre, L"  code");
    builder.Add(kEKContentItemStart, 0, &inside, L"  2. ");
    struct Case {
        int32_t overrides;
        int32_t alignment[4];
        double indent[4];
    };
    const Case cases[] = {
        {kEKOverrideAlignment | kEKOverrideIndent, {1, 3, 3, 0}, {0, 2.0, 0, 0}},
        {0, {1, 0, 0, 0}, {0, 1.0, 0, 0}},
    };
    // Both values stay set while the second case clears the flags, which shows that the flags
    // decide and a stored value alone changes nothing.
    harness.overrides.alignment = 4;
    harness.overrides.firstLineIndent = 2.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overrides);
        harness.overrides.overrides = c.overrides;
        const std::vector<Pulled> pieces = Pull(builder);
        ASSERT_EQ(4u, pieces.size());
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(c.alignment[i], pieces[i].piece.alignment) << i;
            EXPECT_NEAR(c.indent[i], pieces[i].piece.firstLineIndent, 1e-9) << i;
        }
    }
}

TEST_F(ContentProviderTest, MeasureModeRecordsNoItems)
{
    ContentBuilder builder;
    builder.Add(kEKContentText, 0, nullptr, L"abc");
    harness.layout->SetMeasureMode(true);
    const std::vector<Pulled> pieces = Pull(builder);
    // The mode is off again before GetItem is asked, so the null below shows that nothing was
    // recorded during the pull, not that lookups are refused while measuring.
    harness.layout->SetMeasureMode(false);
    ASSERT_EQ(1u, pieces.size());
    EXPECT_EQ(nullptr, m_provider->GetItem(1));
    // Without content there is nothing to pull.
    m_provider->Reset();
    EXPECT_TRUE(PullAll(*m_provider).empty());
}

TEST_F(ContentProviderTest, SlotsAreNumberedAndNeedABlockProcessor)
{
    CEKVeskManager manager(harness.layout.get());
    EKLayoutSlot* first = manager.AcquireSlot();
    EKLayoutSlot* second = manager.AcquireSlot();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(1, first->id);
    EXPECT_EQ(2, second->id);
    EXPECT_TRUE(first->processor && first->provider);
    EXPECT_EQ(2, manager.GetSlotCount());

    // A helper without a font engine makes no block processor: no slot,
    // and the layout cannot start.
    CEPKEPubHelper noEngine(nullptr);
    epubtest::RecordingBookCallBack callback(&noEngine, epubtest::kLatinFamily, epubtest::kGBFamily);
    // A copy of the working layout's context with only the callback replaced, so the missing font
    // engine is the one difference that can make Init fail.
    EKLayoutContext context = harness.layout->GetContext();
    context.callback = &callback;
    CEKLayoutProcessor layout(context);
    EXPECT_FALSE(layout.Init(1));
    CEKVeskManager refused(&layout);
    // A manager can be built on a layout whose Init failed; the failure shows here as a null slot,
    // and the count stays 0, so a refused slot is not kept.
    EXPECT_EQ(nullptr, refused.AcquireSlot());
    EXPECT_EQ(0, refused.GetSlotCount());
}

TEST(PageItemEnumerator, WalksThePageEntriesInOrder)
{
    EKPageItem before;
    before.kind = 7;
    EKPageSlot empty;
    CEPKLayoutEnumeratorsImpl none(&empty);
    EXPECT_FALSE(none.Next());
    EXPECT_FALSE(none.Next());
    CEPKLayoutEnumeratorsImpl noSlot(nullptr);
    EXPECT_FALSE(noSlot.Next());

    EKPageSlot page;
    // The walk is made on a page without entries and they are added afterwards, so it has to look
    // at the live list at each Next and may keep neither a count nor a vector iterator, which
    // push_back can invalidate.
    CEPKLayoutEnumeratorsImpl walk(&page);
    for (int32_t kind : {kEKPageItemText, kEKPageItemImage}) {
        EKPageEntry entry;
        entry.item.reset(new EKPageItem);
        entry.item->kind = kind;
        page.entries.push_back(std::move(entry));
    }
    EKPageEntry placed;
    // This entry has no item, so there is nothing to copy into the record; that is why the image
    // kind is expected twice below.
    placed.placedObject = &page;
    page.entries.push_back(std::move(placed));

    EKPageItem record = before;
    walk.GetCurrent(&record);
    EXPECT_EQ(7, record.kind);  // before the first Next
    const int32_t expected[] = {kEKPageItemText, kEKPageItemImage, kEKPageItemImage};
    for (int32_t kind : expected) {
        ASSERT_TRUE(walk.Next());
        walk.GetCurrent(&record);
        EXPECT_EQ(kind, record.kind);  // a placed record leaves it as it was
    }
    EXPECT_FALSE(walk.Next());
    // Entries added later are seen.
    EKPageEntry late;
    late.item.reset(new EKPageItem);
    late.item->kind = kEKPageItemText;
    page.entries.push_back(std::move(late));
    // The failed Next above must not have advanced: the late entry gets index 3, right behind the
    // last one read, and a walk that had already stepped there would pass over it.
    EXPECT_TRUE(walk.Next());
    walk.GetCurrent(&record);
    EXPECT_EQ(kEKPageItemText, record.kind);
}

}  // namespace
