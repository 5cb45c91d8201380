// Style records: the kit-wide default style, merging in fill and override
// mode with relative font sizes, cloning, inheriting with shared sub-records,
// and the build of the kit-wide style state.
#include <gtest/gtest.h>

#include <memory>

#include "epub/css/KitStyles.h"

namespace {

// These tests build style records by hand, run them through merge, clone and inherit, and check
// which values survive and who owns the resulting records. The fixture builds the kit-wide tables
// before a test and frees them after, so the default and empty styles may be used only inside the
// test body. Merging takes the target first and the source second; fill mode lets the target's set
// values win, override mode the source's. The last test stands outside the fixture because it
// builds and frees the tables itself.
class StyleRecords : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(InitStyleTables()); }
    void TearDown() override { FreeStyleTables(); }
};

// Creates just the font record, so a merge under test has a font size to work on and little else.
std::unique_ptr<EKStyle> StyleWithFontSize(int32_t unit, double value)
{
    auto style = std::make_unique<EKStyle>();
    style->font = new EKStyleFont;
    style->font->fontSize = EKLength{unit, value};
    return style;
}

std::unique_ptr<EKStyle> StyleWithAlign(int32_t align)
{
    auto style = std::make_unique<EKStyle>();
    style->text = new EKStyleText;
    style->text->textAlign = align;
    return style;
}

}  // namespace

TEST_F(StyleRecords, DefaultStyleHoldsTheFallbackValues)
{
    const EKStyle* d = GetDefaultStyle();
    ASSERT_NE(nullptr, d);
    // Stops the test here if a record is absent, because the checks below dereference these
    // pointers.
    ASSERT_TRUE(d->font && d->text && d->list && d->table && d->extraEdges && d->box && d->padding &&
                d->margin && d->background && d->border && d->outline && d->pageBreak && d->ruby);
    EXPECT_EQ(400, d->font->fontWeight);
    EXPECT_EQ(kEKUnitEm, d->font->fontSize.unit);
    EXPECT_EQ(1.0, d->font->fontSize.value);
    EXPECT_EQ(kEKColorUnset, d->font->color.kind);
    EXPECT_EQ(255, d->font->color.alpha);
    EXPECT_EQ(kEKUnitInitial, d->font->lineHeight.unit);
    // -1 marks the alignment as unset, which is why fill mode may later replace it.
    EXPECT_EQ(-1, d->text->textAlign);
    EXPECT_EQ(16, d->text->textDecoration);
    EXPECT_EQ(2, d->list->type);
    EXPECT_FALSE(d->table->spacingH.IsSet());
    EXPECT_EQ(kEKUnitPx, d->margin->left.unit);
    EXPECT_EQ(1, d->box->display);
    EXPECT_EQ(1, d->box->floatMode);
    EXPECT_EQ(kEKColorDefaultBackground, d->background->color.kind);
    EXPECT_EQ(kEKUnitPercent, d->background->positionY.unit);
    EXPECT_EQ(kEKBorderWidthMedium, d->border->bottom.widthKind);
    EXPECT_FALSE(d->border->bottom.color.IsSet());
    EXPECT_EQ(kEKColorDefaultOutline, d->outline->side.color.kind);
    EXPECT_EQ(1, d->pageBreak->inside);
    EXPECT_EQ(1, d->ruby->align);

    // The empty style is a real object without these records, so callers must test a record before
    // reading it, unlike with the default style.
    const EKStyle* e = GetEmptyStyle();
    ASSERT_NE(nullptr, e);
    EXPECT_TRUE(!e->font && !e->text && !e->box && !e->ruby);
}

TEST_F(StyleRecords, RelativeFontSizes)
{
    // In fill mode the target's relative size is resolved against the source: 150% of 16 px gives
    // 24 px. In override mode the roles swap: a source of 2 em over a target of 10 px gives 20 px.
    // The result takes the unit of the absolute side. When the other side is unset or initial
    // there is nothing to multiply, so the relative size is kept.
    struct Case {
        bool fill;
        EKLength target;
        EKLength source;
        EKLength expected;
    } cases[] = {
        {true, {kEKUnitPercent, 150}, {kEKUnitPx, 16}, {kEKUnitPx, 24}},
        {true, {kEKUnitEm, 1.5}, {kEKUnitPt, 12}, {kEKUnitPt, 18}},
        {true, {kEKUnitEx, 2}, {kEKUnitPt, 10}, {kEKUnitPt, 20}},  // an ex counts as an em
        {true, {kEKUnitPx, 20}, {kEKUnitPt, 12}, {kEKUnitPx, 20}},
        {true, {kEKUnitEm, 2}, {kEKUnitInitial, 0}, {kEKUnitEm, 2}},
        {true, {kEKUnitUnset, 0}, {kEKUnitPx, 9}, {kEKUnitPx, 9}},
        {true, {kEKUnitEm, 2}, {kEKUnitUnset, 0}, {kEKUnitEm, 2}},
        {false, {kEKUnitPx, 10}, {kEKUnitEm, 2}, {kEKUnitPx, 20}},
        {false, {kEKUnitPt, 10}, {kEKUnitPercent, 50}, {kEKUnitPt, 5}},
        {false, {kEKUnitPt, 10}, {kEKUnitPx, 7}, {kEKUnitPx, 7}},
        // Sizes that compound through nesting stay within the length bound.
        {true, {kEKUnitPercent, kEKMaxLength}, {kEKUnitPx, kEKMaxLength}, {kEKUnitPx, kEKMaxLength}},
        {false, {kEKUnitPx, 2 * 65536}, {kEKUnitEm, 1000}, {kEKUnitPx, kEKMaxLength}},
        {false, {kEKUnitPx, -100}, {kEKUnitEm, kEKMaxLength}, {kEKUnitPx, -kEKMaxLength}},
    };
    for (const Case& c : cases) {
        auto target = StyleWithFontSize(c.target.unit, c.target.value);
        auto source = StyleWithFontSize(c.source.unit, c.source.value);
        // The last argument turns on relative sizes. The result is 1 even when the target keeps
        // its own size, as with 20 px over 12 pt, so it does not signal a change.
        EXPECT_EQ(1, MergeFontAndText(target.get(), source.get(), c.fill, true));
        EXPECT_EQ(c.expected.unit, target->font->fontSize.unit) << c.target.value << " over " << c.source.value;
        EXPECT_DOUBLE_EQ(c.expected.value, target->font->fontSize.value) << c.target.value;
    }
    // Without the relative mode a size is an ordinary length.
    auto target = StyleWithFontSize(kEKUnitEm, 1.5);
    auto source = StyleWithFontSize(kEKUnitPt, 12);
    // With relative mode the result would be 18 pt. Here 1.5 em simply counts as set, so fill
    // keeps it and the override below replaces it with 12 pt.
    MergeStyle(target.get(), source.get(), true);
    EXPECT_EQ(kEKUnitEm, target->font->fontSize.unit);
    MergeStyle(target.get(), source.get(), false);
    EXPECT_EQ(kEKUnitPt, target->font->fontSize.unit);
}

TEST_F(StyleRecords, FillTakesOnlyUnsetFieldsAndOverrideTakesEverySetField)
{
    struct Case {
        int32_t target;
        bool fill;
        int32_t expected;
    } cases[] = {{-1, true, 3}, {1, true, 1}, {1, false, 3}};
    for (const Case& c : cases) {
        auto target = StyleWithAlign(c.target);
        auto source = StyleWithAlign(3);
        MergeStyle(target.get(), source.get(), c.fill);
        EXPECT_EQ(c.expected, target->text->textAlign);
    }

    // A colour is one value: kind and components together, and only into an
    // unset colour in fill mode.
    auto source = std::make_unique<EKStyle>();
    source->font = new EKStyleFont;
    // The order is kind, alpha, red, green, blue, so the checks below expect 3 for blue and 2 for
    // green.
    source->font->color = EKColor{kEKColorRGB, 255, 1, 2, 3};
    auto unset = std::make_unique<EKStyle>();
    unset->font = new EKStyleFont;
    auto set = std::make_unique<EKStyle>();
    set->font = new EKStyleFont;
    set->font->color = EKColor{kEKColorRGB, 255, 9, 9, 9};
    MergeStyle(unset.get(), source.get(), true);
    MergeStyle(set.get(), source.get(), true);
    EXPECT_EQ(3, unset->font->color.blue);
    EXPECT_EQ(9, set->font->color.blue);

    // A record the target lacks arrives as a copy of the source's.
    auto empty = std::make_unique<EKStyle>();
    MergeStyle(empty.get(), source.get(), true);
    ASSERT_NE(nullptr, empty->font);
    EXPECT_NE(source->font, empty->font);
    EXPECT_EQ(2, empty->font->color.green);

    // A null source, target or base is reported as 0 instead of being dereferenced.
    EXPECT_EQ(0, MergeStyle(empty.get(), nullptr, true));
    EXPECT_EQ(0, MergeFontAndText(nullptr, source.get(), true, true));
    EXPECT_EQ(0, InheritStyle(empty.get(), nullptr));
}

TEST_F(StyleRecords, CloneOfTheDefaultOwnsEveryRecord)
{
    const EKStyle* d = GetDefaultStyle();
    std::unique_ptr<EKStyle> copy(CloneStyle(d, 77));
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(77, copy->serial);
    EXPECT_EQ(nullptr, copy->base);
    // Both arrays must list the records in the same order, since they are compared by index. A
    // record added to the style has to go into both, and the loop bound must grow with them.
    const void* mine[] = {copy->font,   copy->text,   copy->list,       copy->table,  copy->extraEdges,
                          copy->box,    copy->padding, copy->margin,    copy->background, copy->border,
                          copy->outline, copy->pageBreak, copy->ruby};
    const void* theirs[] = {d->font,   d->text,    d->list,      d->table,  d->extraEdges,
                            d->box,    d->padding, d->margin,    d->background, d->border,
                            d->outline, d->pageBreak, d->ruby};
    for (size_t i = 0; i < 13; ++i) {
        EXPECT_NE(nullptr, mine[i]) << i;
        EXPECT_NE(theirs[i], mine[i]) << i;
    }
    // Distinct pointers alone would also fit blank records; this shows that the contents were
    // copied.
    EXPECT_EQ(400, copy->font->fontWeight);
    EXPECT_EQ(nullptr, CloneStyle(nullptr, 1));
}

TEST_F(StyleRecords, InheritingSharesTheBaseRecordsAndNeverWritesThem)
{
    const EKStyle* d = GetDefaultStyle();
    {
        // Nothing of its own: every record is the default's, and destroying
        // the style leaves the default intact (a sanitizer run also sees no
        // double free).
        EKStyle computed;
        InheritStyle(&computed, d);
        EXPECT_EQ(d->font, computed.font);
        EXPECT_EQ(d->ruby, computed.ruby);
        EXPECT_TRUE(IsSharedPart(computed, &EKStyle::margin));
    }
    // Read after the computed style is destroyed, so a destructor that deleted borrowed records
    // would show up here.
    EXPECT_EQ(400, d->font->fontWeight);

    // A record of its own is filled from the default and stays its own.
    auto style = StyleWithAlign(3);
    // The style has only a text record, so that one is filled in place: alignment 3 stays and
    // decoration takes the default's 16. The font is merely borrowed, which sets up the merge
    // below.
    InheritStyle(style.get(), d);
    EXPECT_NE(d->text, style->text);
    EXPECT_EQ(3, style->text->textAlign);
    EXPECT_EQ(16, style->text->textDecoration);

    // A later merge into a shared record copies it first.
    auto bold = std::make_unique<EKStyle>();
    bold->font = new EKStyleFont;
    bold->font->fontWeight = 700;
    // At this point the style's font is still the default's own record. Writing 700 straight into
    // it would change the weight for every user of the default, hence the copy first.
    MergeStyle(style.get(), bold.get(), false);
    EXPECT_EQ(700, style->font->fontWeight);
    EXPECT_NE(d->font, style->font);
    EXPECT_EQ(400, d->font->fontWeight);

    // Inheriting from a second base keeps what the first one lent.
    std::unique_ptr<EKStyle> other(CloneStyle(d, 5));
    // Gives the second base a weight unlike the default's 400, so the check below can tell which
    // base won.
    other->font->fontWeight = 300;
    {
        EKStyle twice;
        InheritStyle(&twice, d);
        // The second call fills records borrowed from the first base, so they are copied before
        // being touched. The weight stays 400 because it was already set, and the font ends up
        // belonging to neither base.
        InheritStyle(&twice, other.get());
        EXPECT_NE(d->font, twice.font);
        EXPECT_NE(other->font, twice.font);
        EXPECT_EQ(400, twice.font->fontWeight);
        EXPECT_NE(d->ruby, twice.ruby);
    }
    EXPECT_EQ(400, d->font->fontWeight);
}

TEST(KitStyleState, BuildsOnceAndAgainAfterFreeing)
{
    ASSERT_TRUE(InitStyleTables());
    const EKStyleTables* tables = GetStyleTables();
    ASSERT_NE(nullptr, tables);
    // A repeated build succeeds and keeps the same tables. Builds are not counted: the single free
    // below undoes both calls.
    EXPECT_TRUE(InitStyleTables());
    EXPECT_EQ(tables, GetStyleTables());
    // Taken now because the tables pointer dangles once they are freed.
    const size_t colours = tables->colors.size();

    FreeStyleTables();
    EXPECT_EQ(nullptr, GetStyleTables());
    EXPECT_EQ(nullptr, GetDefaultStyle());
    EXPECT_EQ(nullptr, GetEmptyStyle());

    ASSERT_TRUE(InitStyleTables());
    ASSERT_NE(nullptr, GetStyleTables());
    // Compares contents, not addresses, since a rebuilt table may land at any address, even the
    // old one.
    EXPECT_EQ(colours, GetStyleTables()->colors.size());
    EXPECT_EQ(400, GetDefaultStyle()->font->fontWeight);
    FreeStyleTables();
}
