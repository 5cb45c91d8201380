// The annotation and page-content model: initial values per class, the
// guarded width and colour setters, the container's count and the position
// record's argument order.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "annotations/CMKAnnotationObject.h"

namespace {

// Both constants are compared with EXPECT_EQ against whole optional colours, so the components
// must match the classes' values exactly. Yellow is therefore written as bytes over 255 and not as
// rounded decimals such as 0.94.
const plat::Color kAnnRed = plat::Color::rgba(1, 0, 0, 1);
const plat::Color kAnnYellow = plat::Color::rgba(1, 239.0 / 255, 113.0 / 255, 1);

// Seven kinds go through the same checks by way of the base class, and only the fields a kind adds
// are checked on separate objects afterwards. std::nullopt in the colour column means that the
// object reports no colour at all, which is different from black.
TEST(AnnotationModel, InitialValuesPerClass) {
    struct Row {
        const char* name;
        std::shared_ptr<CMKAnnotationObject> object;
        int32_t nType;
        std::optional<plat::Color> color;
    } rows[] = {
        {"base", std::make_shared<CMKAnnotationObject>(), 0, std::nullopt},
        {"text block", std::make_shared<CMKAnnTextBlockObject>(), 0, std::nullopt},
        {"simple text", std::make_shared<CMKAnnSimpleTextObject>(), 0, std::nullopt},
        {"note", std::make_shared<CMKAnnNoteObject>(), 1, std::nullopt},
        {"bookmark", std::make_shared<CMKAnnBookmarkObject>(), 3, std::nullopt},
        {"highlight", std::make_shared<CMKAnnHighlightObject>(), 4, kAnnYellow},
        {"underline", std::make_shared<CMKAnnUnderlineObject>(), 5, kAnnRed},
        {"cross-line", std::make_shared<CMKAnnCrosslineObject>(), 6, kAnnRed},
        {"pencil", std::make_shared<CMKAnnPencilObject>(), 7, kAnnRed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.object->nType(), row.nType);
        EXPECT_EQ(row.object->type(), CMKPageObjectTypeAnnotation);
        EXPECT_EQ(row.object->color(), row.color);
        EXPECT_EQ(row.object->nID(), 0u);
        EXPECT_EQ(row.object->nIndex(), 0u);
        EXPECT_EQ(row.object->nPageNumber(), 0);
        EXPECT_EQ(row.object->dataArray(), nullptr);
    }
    // A note made in memory starts with bAddedNew set. One read from the table must have it
    // cleared, as the table tests check.
    CMKAnnNoteObject note;
    EXPECT_TRUE(note.bAddedNew());
    EXPECT_FALSE(note.bOpened());
    EXPECT_EQ(note.ptPosition(), plat::Point());
    CMKAnnUnderlineObject underline;
    EXPECT_EQ(underline.width(), 1.0f);
    EXPECT_EQ(underline.style(), 1);
    CMKAnnCrosslineObject crossline;
    EXPECT_EQ(crossline.style(), 1);
    CMKAnnPencilObject pencil;
    EXPECT_EQ(pencil.width(), 1.0f);
    EXPECT_FALSE(pencil.bDone());
    EXPECT_EQ(pencil.arrayPoints(), nullptr);

    struct PageRow {
        std::shared_ptr<CMKPageObject> object;
        int32_t type;
    } pageRows[] = {
        {std::make_shared<CMKPageObject>(), 0},      {std::make_shared<CMKPageTextObject>(), 1},
        {std::make_shared<CMKPageImageObject>(), 2}, {std::make_shared<CMKPageVideoObject>(), 3},
        {std::make_shared<CMKPageAnnObject>(), 4},
    };
    for (const PageRow& row : pageRows) EXPECT_EQ(row.object->type(), row.type);
}

// One object per kind takes all five widths in turn, so a setter that ignored a bad value would
// leave the previous one behind and not 1. The 0.5 row shows that the guard is no lower limit of
// 1: small positive widths are kept.
TEST(AnnotationModel, WidthsOfZeroOrLessOrNotANumberBecomeOne) {
    CMKAnnUnderlineObject underline;
    CMKAnnCrosslineObject crossline;
    CMKAnnPencilObject pencil;
    struct Kind {
        const char* name;
        // The lambdas capture the three objects above by reference, so those must outlive this
        // array.
        std::function<void(float)> set;
        std::function<float()> get;
    } kinds[] = {
        {"underline", [&](float w) { underline.setWidth(w); }, [&] { return underline.width(); }},
        {"cross-line", [&](float w) { crossline.setWidth(w); }, [&] { return crossline.width(); }},
        {"pencil", [&](float w) { pencil.setWidth(w); }, [&] { return pencil.width(); }},
    };
    // NAN needs a row of its own because each ordered comparison with it is false: a guard written
    // as "w <= 0" would let it through. 0.5 and 7.25 have exact binary forms, so EXPECT_EQ on
    // floats is sound here.
    struct Row {
        float given, stored;
    } rows[] = {{0, 1}, {-3, 1}, {NAN, 1}, {0.5f, 0.5f}, {7.25f, 7.25f}};
    for (const Kind& kind : kinds)
        for (const Row& row : rows) {
            kind.set(row.given);
            EXPECT_EQ(kind.get(), row.stored) << kind.name << " given " << row.given;
        }
}

// The pencil is the odd one out: it starts red, yet clearing its colour leaves it with none, while
// the highlight, underline and cross-line fall back to their initial colour.
TEST(AnnotationModel, NoColourRestoresTheKindsInitialColour) {
    const plat::Color blue = plat::Color::rgba(0, 0, 1, 1);
    struct Row {
        const char* name;
        std::shared_ptr<CMKAnnotationObject> object;
        std::optional<plat::Color> afterNone;
    } rows[] = {
        {"highlight", std::make_shared<CMKAnnHighlightObject>(), kAnnYellow},
        {"underline", std::make_shared<CMKAnnUnderlineObject>(), kAnnRed},
        {"cross-line", std::make_shared<CMKAnnCrosslineObject>(), kAnnRed},
        {"pencil", std::make_shared<CMKAnnPencilObject>(), std::nullopt},
        {"note", std::make_shared<CMKAnnNoteObject>(), std::nullopt},
        {"bookmark", std::make_shared<CMKAnnBookmarkObject>(), std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Through the base, as the stores and views set it.
        CMKAnnotationObject& annotation = *row.object;
        // Blue comes first so that the reset has something to undo. Without it a setColor that
        // ignored std::nullopt would still pass for the kinds that start with a colour.
        annotation.setColor(blue);
        EXPECT_EQ(annotation.color(), blue);
        annotation.setColor(std::nullopt);
        EXPECT_EQ(annotation.color(), row.afterNone);
    }
}

TEST(AnnotationModel, ContainerCountAndPositionRecord) {
    CMKAnnotationObjects objects;
    // ASSERT and not EXPECT, because the pushes below dereference the list.
    ASSERT_NE(objects.annObjects(), nullptr);
    EXPECT_EQ(objects.getAnnotationCount(), 0);
    objects.annObjects()->push(plat::Value(std::shared_ptr<plat::Object>(std::make_shared<CMKAnnNoteObject>())));
    objects.annObjects()->push(plat::Value(std::shared_ptr<plat::Object>(std::make_shared<CMKAnnBookmarkObject>())));
    EXPECT_EQ(objects.getAnnotationCount(), 2);
    // A container whose list was taken away counts as empty, so callers may ask for the count
    // without checking the list first.
    objects.setAnnObjects(nullptr);
    EXPECT_EQ(objects.getAnnotationCount(), 0);

    // Five different numbers, so that two swapped constructor arguments of the same integer type
    // show up as a failure.
    CMKRefPosObject position(11, 22, 33, 44, 55);
    EXPECT_EQ(position.nRefID(), 11u);
    EXPECT_EQ(position.nPageNumber(), 22u);
    EXPECT_EQ(position.nObjectElemIndex(), 33u);
    EXPECT_EQ(position.nParaIndex(), 44u);
    EXPECT_EQ(position.nParaElemIndex(), 55u);
    // A new range has neither end, so code that walks ranges must check both pointers before use.
    CMKRefContentObject range;
    EXPECT_EQ(range.startPos(), nullptr);
    EXPECT_EQ(range.endPos(), nullptr);
}

}  // namespace
