// The annotation controller over a page group with two page cells, with a
// delegate that records what the controller passes on: the view and frame
// of each kind, the z-order under a selection, the identity of a shown
// annotation, deletion by identity after the delay on the test clock,
// renumbering, a changed look copied to the other views of one annotation,
// a finished stroke fitted to its points and a note shown, folded and
// opened.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "views/AnnNoteView.h"
#include "controller/CMKAnnotationController.h"
#include "views/CMKSelectionView.h"
#include "views/MagnifyView.h"
#include "core/Device.h"
#include "core/Text.h"
#include "testkit/Harness.h"
#include "ui/Controls.h"

namespace {

// Shows annotations through a real controller on a simulated device and checks where the views
// land, which page cell they are filed under and which calls come out at the delegate. Tests build
// a ControllerBench, make annotation objects with Mark, and show them through the bench, which
// hands back the view the controller filed. The delegate below logs calls in order and gives fixed
// answers that a test can change beforehand. take() empties that log, so a test drains it before
// an action and afterwards compares the exact sequence. Delayed work runs when a test moves the
// harness's clock forward, so a bench must exist before views are made for it.
class RecordingControllerDelegate : public CMKAnnotationControllerDelegate {
public:
    void touchPencilBegan(AnnotationView*) override { calls.push_back("touchPencilBegan"); }
    void touchPencilEnd(AnnotationView*) override { calls.push_back("touchPencilEnd"); }
    void doneAnnOjectWithView(AnnotationView* view) override {
        calls.push_back("doneAnnOjectWithView");
        // The hook runs inside the controller's call, after the name is logged. A test can
        // therefore change the annotation at the moment the page controller would store it, and
        // see whether the controller works with the changed data afterwards.
        if (onDone) onDone(view);
    }
    void closingNoteBegin(AnnotationView*) override { calls.push_back("closingNoteBegin"); }
    plat::Rect openNoteBegin(AnnotationView*) override {
        calls.push_back("openNoteBegin");
        // Four different numbers, so a relay that swapped or dropped a component would fail the
        // comparison in the relay test.
        return plat::Rect(1, 2, 3, 4);
    }
    void openNoteEnd(AnnotationView*) override { calls.push_back("openNoteEnd"); }
    void deleteNote(AnnotationView*) override { calls.push_back("deleteNote"); }
    void deleteAnnObject(AnnotationView*) override { calls.push_back("deleteAnnObject"); }
    void updateAnnObject(AnnotationView*) override { calls.push_back("updateAnnObject"); }
    bool isShowEditMenu() override {
        calls.push_back("isShowEditMenu");
        // True differs from the answer the controller gives without a delegate, so the relay test
        // can tell a passed-on answer from a default one.
        return true;
    }
    void cancelEditMenu(bool cancel) override { calls.push_back(cancel ? "cancelEditMenu:1" : "cancelEditMenu:0"); }
    void didShowEditMenu(AnnotationView*) override { calls.push_back("didShowEditMenu"); }
    void shareMenu(AnnotationView*) override { calls.push_back("shareMenu"); }
    plat::Rect getEditMenuRectBDown(const std::shared_ptr<plat::Array>&, bool* down) override {
        calls.push_back("getEditMenuRectBDown");
        // The second answer travels through the pointer, and a null pointer is accepted. The relay
        // test sets its flag to true first, so finding false there proves this write arrived.
        if (down) *down = false;
        return plat::Rect(5, 6, 7, 8);
    }
    std::shared_ptr<plat::View> getShowMenuView() override {
        calls.push_back("getShowMenuView");
        return menuView;
    }
    bool isShowShareMenu() override {
        calls.push_back("isShowShareMenu");
        return true;
    }
    bool getNotePositionInViewToPoint(const std::shared_ptr<CMKAnnotationObject>&, const std::shared_ptr<plat::View>&,
                                      const std::shared_ptr<plat::Dict>& result) override {
        // The request is logged before the anchor is looked at, so a refused request still appears
        // in the expected sequences. On refusal the dictionary is left untouched; on success the
        // point is stored under the key "point".
        calls.push_back("getNotePositionInViewToPoint");
        if (!noteAnchor) return false;
        result->set("point", *noteAnchor);
        return true;
    }
    // This answer and the next one are not logged. Expected call sequences therefore never name
    // them, and the controller may ask for them any number of times without breaking a test.
    plat::Rect getInitNoteRect(const std::shared_ptr<plat::View>&) override { return initNoteRect; }
    bool isNeedHandleCrossPageAnnot() override { return crossPage; }

    std::vector<std::string> take() {
        std::vector<std::string> taken;
        // Swapping with an empty list both returns the log and resets it, so the next comparison
        // sees just the calls made after this one.
        taken.swap(calls);
        return taken;
    }

    std::vector<std::string> calls;
    // Empty unless a test sets it; doneAnnOjectWithView checks for that before calling.
    std::function<void(AnnotationView*)> onDone;
    std::shared_ptr<plat::View> menuView = plat::View::make(plat::Rect(0, 0, 10, 10));
    // Where a closed note's lower left corner belongs, in the group's coordinates. Resetting it
    // makes the delegate refuse, which stands for a note whose place in the text cannot be found.
    std::optional<plat::Point> noteAnchor = plat::Point(40, 300);
    // The size of the tablet's group. A test on another device has to replace it with its own
    // group's bounds.
    plat::Rect initNoteRect = plat::Rect(0, 0, 768, 1024);
    // Chooses how the controller tells annotations apart. With true, the cases labelled DRUX, it
    // goes by nID; with false, the cases labelled PDF, it goes by nIndex on the page.
    bool crossPage = true;
};

// A page group that fills a tablet's screen with two page cells side by
// side, 384 × 512 each; annotation views go into the group.
struct ControllerBench {
    // The harness is set up in the initialiser list, before the body asks for the screen's bounds,
    // because those depend on the profile. The cells are siblings of the annotation views inside
    // the group, so a cell's frame is already in the coordinates the annotation views use.
    explicit ControllerBench(plat::DeviceProfile profile = plat::DeviceProfile::tablet()) : harness(Options(profile)) {
        group = plat::View::make(plat::Device::screenBounds());
        harness.window()->addSubview(group);
        left = plat::View::make(plat::Rect(0, 0, 384, 512));
        right = plat::View::make(plat::Rect(384, 0, 384, 512));
        group->addSubview(left);
        group->addSubview(right);
        controller->setDelegate(delegate);
    }
    static plat::test::HarnessOptions Options(plat::DeviceProfile profile) {
        plat::test::HarnessOptions options;
        options.profile = std::move(profile);
        return options;
    }
    // Shows `object` over `cell` at scale 1, as the page controller does.
    std::shared_ptr<AnnotationView> show(const std::shared_ptr<CMKAnnotationObject>& object,
                                         const std::shared_ptr<plat::View>& cell, float scale = 1) {
        // Counting first is what makes the result reliable. If the controller files nothing, as
        // for a bookmark or a note without an anchor, the list keeps its length and the answer is
        // null instead of an older view. Otherwise the new view is the last entry.
        const size_t before = controller->annotationViewsForKey(cell).size();
        // A highlight alone receives the cell as its layer view; the other kinds get null there.
        // The cell is passed again at the end as the key under which the view is filed.
        controller->showAnnotationInView(group, plat::Point(), object->nType() == CMKAnnTypeHighlight ? cell : nullptr,
                                         cell->frame(), scale, object, cell);
        auto views = controller->annotationViewsForKey(cell);
        return views.size() > before ? views.back() : nullptr;
    }
    // A null view counts as not in the group, so a failed show can be tested with the same call.
    // Being in the group and being filed under a cell are separate facts, and several tests check
    // both.
    bool inGroup(const std::shared_ptr<AnnotationView>& view) const { return view && view->superview() == group.get(); }

    // Declared first, so it is built before the views and the controller and destroyed after them.
    plat::test::Harness harness;
    std::shared_ptr<plat::View> group, left, right;
    std::shared_ptr<CMKAnnotationController> controller = std::make_shared<CMKAnnotationController>();
    std::shared_ptr<RecordingControllerDelegate> delegate = std::make_shared<RecordingControllerDelegate>();
};

std::shared_ptr<plat::Array> ValueList(std::initializer_list<plat::Value> values) {
    auto list = plat::Array::make();
    for (const auto& v : values) list->push(v);
    return list;
}

// Builds an annotation of the given kind with just its identity and geometry; other properties
// keep their defaults. An id of 0 stands for a mark not stored yet. Leaving out the data sets a
// null list, which is not the same as an empty one: a highlight with a null list covers the group,
// one with an empty list gets an empty frame.
template <class Kind>
std::shared_ptr<Kind> Mark(uint64_t id, int64_t page, std::shared_ptr<plat::Array> data = nullptr) {
    auto object = std::make_shared<Kind>();
    object->setNID(id);
    object->setNPageNumber(page);
    object->setDataArray(std::move(data));
    return object;
}

// Uses expectations, not assertions, so a wrong frame reports all of its differing components at
// once. Failures point at these lines and not at the caller, which is why the text naming the case
// is needed. The comparison allows the tiny rounding differences of floating-point sums.
void ExpectRect(plat::Rect expected, plat::Rect actual, const std::string& what) {
    EXPECT_DOUBLE_EQ(expected.origin.x, actual.origin.x) << what;
    EXPECT_DOUBLE_EQ(expected.origin.y, actual.origin.y) << what;
    EXPECT_DOUBLE_EQ(expected.size.width, actual.size.width) << what;
    EXPECT_DOUBLE_EQ(expected.size.height, actual.size.height) << what;
}

TEST(AnnotationController, EachKindGetsItsViewFramedOverItsPage) {
    // At scale 1 on a tablet a width of 3 points is 132 × 3 / 72 = 5.5 view units.
    const double w = 5.5;
    // The two rectangles span x from 5 to 40 and y from 20 to 45, a box of 35 × 25 at (5, 20).
    // Grown by 5.5 on each side, it becomes 46 × 36 at (-0.5, 14.5).
    auto underline = Mark<CMKAnnUnderlineObject>(1, 1, ValueList({plat::Rect(10, 20, 30, 5), plat::Rect(5, 40, 20, 5)}));
    underline->setWidth(3);
    // A single point counts as a box of 1 × 1, so the view is 12 × 12 at (44.5, 54.5) and not just
    // the line's width.
    auto pencil = Mark<CMKAnnPencilObject>(2, 1, ValueList({plat::Point(50, 60)}));
    pencil->setWidth(3);
    auto stroke = Mark<CMKAnnPencilObject>(3, 1, ValueList({plat::Point(50, 60), plat::Point(70, 90)}));
    stroke->setWidth(3);
    struct Case {
        const char* what;
        std::shared_ptr<CMKAnnotationObject> object;
        plat::Rect frame;
    };
    // Position and size are rounded separately for a highlight: 10.5 becomes 11, 20.4 becomes 20,
    // 30.5 becomes 31 and 5.5 becomes 6. The cross-line with the same rectangle keeps its
    // fractions, so the rounding must not be moved into code that both kinds share.
    const Case cases[] = {
        {"highlight rounded half away from zero",
         Mark<CMKAnnHighlightObject>(4, 1, ValueList({plat::Rect(10.5, 20.4, 30.5, 5.5)})), plat::Rect(11, 20, 31, 6)},
        {"highlight over two lines",
         Mark<CMKAnnHighlightObject>(5, 1, ValueList({plat::Rect(10, 20, 30, 5), plat::Rect(5, 40, 20, 5)})),
         plat::Rect(5, 20, 35, 25)},
        {"highlight without rectangles covers the group", Mark<CMKAnnHighlightObject>(6, 1),
         plat::Rect(0, 0, 768, 1024)},
        {"highlight with an empty list", Mark<CMKAnnHighlightObject>(7, 1, plat::Array::make()), plat::Rect()},
        {"underline grown by its line width", underline, plat::Rect(5 - w, 20 - w, 35 + 2 * w, 25 + 2 * w)},
        {"cross-line as its box", Mark<CMKAnnCrosslineObject>(8, 1, ValueList({plat::Rect(10.5, 20.4, 30.5, 5.5)})),
         plat::Rect(10.5, 20.4, 30.5, 5.5)},
        {"one-point pencil", pencil, plat::Rect(50 - w, 60 - w, 1 + 2 * w, 1 + 2 * w)},
        {"pencil stroke", stroke, plat::Rect(50 - w, 60 - w, 20 + 2 * w, 30 + 2 * w)},
        {"pencil being drawn covers the group", Mark<CMKAnnPencilObject>(9, 1), plat::Rect(0, 0, 768, 1024)},
    };
    for (const Case& c : cases) {
        // A fresh bench per case keeps the group free of earlier views. The annotation objects are
        // made outside the loop, so they outlive the benches and can be examined after it.
        ControllerBench bench;
        auto view = bench.show(c.object, bench.left);
        ASSERT_TRUE(bench.inGroup(view)) << c.what;
        ExpectRect(c.frame, view->frame(), c.what);
        EXPECT_EQ(view->dataObject(), c.object) << c.what;
        EXPECT_EQ(view->annotationDelegate(), bench.controller) << c.what;
        ExpectRect(bench.left->frame(), view->rcParentView(), c.what);
        EXPECT_EQ(0, view->backgroundColor().alpha) << c.what;
    }
    // The stroke's points are kept relative to its view.
    EXPECT_EQ(ValueList({plat::Point(w, w)})->items(), pencil->dataArray()->items());
    // Showing a stroke rewrites the object's own list. The frame starts at (44.5, 54.5), so (50,
    // 60) becomes (5.5, 5.5) and (70, 90) becomes (25.5, 35.5). Showing the same object again
    // would start from these shifted points, so each stroke here is shown once.
    EXPECT_EQ(ValueList({plat::Point(w, w), plat::Point(20 + w, 30 + w)})->items(), stroke->dataArray()->items());
}

// Checks the class of view made for a kind and the drawing properties handed to it, as opposed to
// its frame. The views pile up in one bench, which the count at the end relies on.
TEST(AnnotationController, KindsAndViewsCarryWhatTheyDrawWith) {
    ControllerBench bench;
    auto highlight = bench.show(Mark<CMKAnnHighlightObject>(1, 1, ValueList({plat::Rect(1, 1, 5, 5)})), bench.left);
    ASSERT_TRUE(std::dynamic_pointer_cast<AnnHighlightView>(highlight));
    EXPECT_EQ(bench.left, std::static_pointer_cast<AnnHighlightView>(highlight)->layerView());
    EXPECT_TRUE(std::dynamic_pointer_cast<AnnUnderlineView>(
        bench.show(Mark<CMKAnnUnderlineObject>(2, 1, ValueList({plat::Rect(1, 1, 5, 5)})), bench.left, 0.5f)));
    auto cross = bench.show(Mark<CMKAnnCrosslineObject>(3, 1, ValueList({plat::Rect(1, 1, 5, 5)})), bench.left, 0.5f);
    ASSERT_TRUE(std::dynamic_pointer_cast<AnnCrosslineView>(cross));
    EXPECT_DOUBLE_EQ(0.5, cross->scale());
    auto done = Mark<CMKAnnPencilObject>(4, 1, ValueList({plat::Point(3, 3), plat::Point(9, 9)}));
    done->setBDone(true);
    // Calls the controller directly because the bench's helper passes a zero origin. The negative
    // origin and the scale of 2 are values a default could not produce by accident.
    bench.controller->showAnnotationInView(bench.group, plat::Point(-7, -9), nullptr, bench.left->frame(), 2, done,
                                           bench.left);
    auto pencil = std::dynamic_pointer_cast<AnnPencilView>(bench.controller->annotationViewsForKey(bench.left).back());
    ASSERT_TRUE(pencil);
    EXPECT_TRUE(pencil->bDone());
    EXPECT_DOUBLE_EQ(2, pencil->scale());
    EXPECT_DOUBLE_EQ(-7, pencil->originInParent().x);
    EXPECT_DOUBLE_EQ(-9, pencil->originInParent().y);
    // A bookmark has no view; the page's list is there all the same.
    EXPECT_FALSE(bench.show(Mark<CMKAnnBookmarkObject>(5, 1), bench.right));
    EXPECT_TRUE(bench.controller->annotationViewsForKey(bench.right).empty());
    bench.controller->showAnnotationInView(bench.group, plat::Point(), nullptr, bench.left->frame(), 1, nullptr,
                                           bench.left);
    // The null annotation before this line must add nothing: highlight, underline, cross-line and
    // pencil make four. The bookmark was asked for on the right cell and does not count here.
    EXPECT_EQ(4u, bench.controller->annotationViewsForKey(bench.left).size());
}

// Overlays are plain views recognised by their tags, so the test needs none of the real selection
// or loupe classes to be working. It covers two rules: overlays end up above the annotations in a
// fixed order, and a note stays above marks that are shown after it.
TEST(AnnotationController, NewViewsNeverCoverTheSelectionLoupeOrGlass) {
    struct Case {
        const char* what;
        std::vector<int64_t> tags;  // the overlays in the group, bottom first
    };
    const Case cases[] = {
        {"selection, loupe and glass", {CMKSelectionView::kTag, MagnifyView::kTag, MagnifyGlass::kTag}},
        {"glass and loupe added in reverse", {MagnifyGlass::kTag, MagnifyView::kTag, CMKSelectionView::kTag}},
        {"the selection alone", {CMKSelectionView::kTag}},
        {"none", {}},
    };
    for (const Case& c : cases) {
        ControllerBench bench;
        for (int64_t tag : c.tags) {
            auto overlay = plat::View::make(plat::Rect(0, 0, 50, 50));
            overlay->setTag(tag);
            bench.group->addSubview(overlay);
        }
        // The note goes in first on purpose. The four marks that follow would cover it if new
        // views were simply added on top.
        auto note = Mark<CMKAnnNoteObject>(1, 1);
        bench.show(note, bench.left);
        for (int kind : {CMKAnnTypeHighlight, CMKAnnTypeUnderline, CMKAnnTypeDeleteline, CMKAnnTypePencil}) {
            std::shared_ptr<CMKAnnotationObject> object;
            if (kind == CMKAnnTypeHighlight) object = Mark<CMKAnnHighlightObject>(2, 1, ValueList({plat::Rect(1, 1, 5, 5)}));
            if (kind == CMKAnnTypeUnderline) object = Mark<CMKAnnUnderlineObject>(3, 1, ValueList({plat::Rect(1, 1, 5, 5)}));
            if (kind == CMKAnnTypeDeleteline) object = Mark<CMKAnnCrosslineObject>(4, 1, ValueList({plat::Rect(1, 1, 5, 5)}));
            if (kind == CMKAnnTypePencil) object = Mark<CMKAnnPencilObject>(5, 1, ValueList({plat::Point(1, 1)}));
            // The kind's number picks the cell. The cell affects where the view is filed and
            // framed, but the views all go into the same group, so one z-order covers both pages.
            ASSERT_TRUE(bench.show(object, kind % 2 ? bench.left : bench.right)) << c.what;
        }
        // From the top: the glass, the loupe, the selection, then the note.
        std::vector<int64_t> top;
        const auto& subviews = bench.group->subviews();
        // Subviews are listed bottom first, so the overlays must be the last entries, as many as
        // the case added. With no overlays the loop does not run and both lists stay empty.
        for (size_t i = subviews.size() - c.tags.size(); i < subviews.size(); ++i) top.push_back(subviews[i]->tag());
        std::vector<int64_t> expected;
        // The expected order comes from this fixed list, not from the order of adding. For the
        // case added as glass, loupe, selection the result must still be selection, loupe, glass,
        // so the controller has to rearrange overlays that are already there.
        for (int64_t tag : {CMKSelectionView::kTag, MagnifyView::kTag, MagnifyGlass::kTag})
            if (std::find(c.tags.begin(), c.tags.end(), tag) != c.tags.end()) expected.push_back(tag);
        EXPECT_EQ(expected, top) << c.what;
        // The view just below the overlays must be the note; without overlays that is the topmost
        // view.
        EXPECT_TRUE(dynamic_cast<AnnNoteView*>(subviews[subviews.size() - c.tags.size() - 1].get())) << c.what;
    }
}

// The question matters because a page may ask for an annotation again with a newly made object.
// The asked object is therefore a separate one carrying just an id, a page and an index, so in
// most cases comparing pointers would not be enough.
TEST(AnnotationController, AShownAnnotationIsKnownByItsIdentityOnItsPage) {
    struct Case {
        const char* what;
        bool crossPage;
        uint64_t id, index;
        int64_t page;
        bool rightCell;
        bool expected;
    };
    // Shown: nID 7, nIndex 2 on page 1 of the left cell.
    const Case cases[] = {
        {"DRUX: the same row", true, 7, 9, 1, false, true},
        {"DRUX: another row with the same index", true, 8, 2, 1, false, false},
        {"DRUX: the same row on another page", true, 7, 2, 2, false, false},
        {"DRUX: another cell", true, 7, 2, 1, true, false},
        {"DRUX: a mark not stored yet", true, 0, 2, 1, false, false},
        {"PDF: the same index", false, 8, 2, 1, false, true},
        {"PDF: another index", false, 7, 3, 1, false, false},
        {"PDF: the same index on another page", false, 7, 2, 2, false, false},
    };
    for (const Case& c : cases) {
        ControllerBench bench;
        bench.delegate->crossPage = c.crossPage;
        auto shown = Mark<CMKAnnHighlightObject>(7, 1, ValueList({plat::Rect(1, 1, 5, 5)}));
        shown->setNIndex(2);
        bench.show(shown, bench.left);
        auto asked = Mark<CMKAnnHighlightObject>(c.id, c.page);
        asked->setNIndex(c.index);
        EXPECT_EQ(c.expected, bench.controller->alreadyDrawedWithKey(asked, c.rightCell ? bench.right : bench.left))
            << c.what;
        // The shown object itself is recognised under either rule, whatever the case asked for
        // before.
        EXPECT_TRUE(bench.controller->alreadyDrawedWithKey(shown, bench.left)) << c.what;
    }
    // Two marks the table has not stored are two annotations.
    ControllerBench bench;
    // Both objects have nID 0 on page 1. Equal zeros must not count as a match, or a second new
    // mark on a page would be taken for the first and never shown; the same object is still found.
    auto unstored = Mark<CMKAnnHighlightObject>(0, 1, ValueList({plat::Rect(1, 1, 5, 5)}));
    bench.show(unstored, bench.left);
    EXPECT_FALSE(bench.controller->alreadyDrawedWithKey(Mark<CMKAnnHighlightObject>(0, 1), bench.left));
    EXPECT_TRUE(bench.controller->alreadyDrawedWithKey(unstored, bench.left));
}

// Deletion happens in two steps: the delegate is told at once, and the views leave the group and
// the lists later. The cases check which views belong to the deleted annotation under each
// identity rule.
TEST(AnnotationController, ADeletedAnnotationsViewsGoAfterTheDelay) {
    struct Case {
        const char* what;
        bool crossPage;
        uint64_t deletedID;
        // Which of: the two views of row 7 (left, right), row 8, and two marks
        // not stored yet, stay.
        std::vector<bool> stay;
    };
    const Case cases[] = {
        {"DRUX: both cells of a spread's highlight", true, 7, {false, false, true, true, true}},
        {"PDF: the view itself", false, 7, {false, true, true, true, true}},
        {"DRUX: one of two marks not stored", true, 0, {true, true, true, false, true}},
    };
    for (const Case& c : cases) {
        ControllerBench bench;
        bench.delegate->crossPage = c.crossPage;
        const auto rect = ValueList({plat::Rect(1, 1, 5, 5)});
        // A braced list is evaluated from left to right, so the views are made in the order the
        // flags of the cases describe. Each object gets its own copy of the rectangles, so nothing
        // the controller does to one list can reach another. The vector also keeps the views alive
        // after their removal, which the later checks need.
        std::vector<std::shared_ptr<AnnotationView>> views = {
            bench.show(Mark<CMKAnnHighlightObject>(7, 1, rect->copy()), bench.left),
            bench.show(Mark<CMKAnnHighlightObject>(7, 2, rect->copy()), bench.right),
            bench.show(Mark<CMKAnnHighlightObject>(8, 1, rect->copy()), bench.left),
            bench.show(Mark<CMKAnnHighlightObject>(0, 1, rect->copy()), bench.left),
            bench.show(Mark<CMKAnnHighlightObject>(0, 1, rect->copy()), bench.left),
        };
        // Row 7 is deleted through its left view, and an unstored mark through the first of the
        // two. In the last case views[4] has the same nID 0 and page, yet it must stay.
        AnnotationView* deleted = views[c.deletedID == 7 ? 0 : 3].get();
        bench.delegate->take();
        bench.controller->deleteAnnObject(deleted);
        EXPECT_EQ(std::vector<std::string>{"deleteAnnObject"}, bench.delegate->take()) << c.what;
        // The delayed removal does not keep the controller alive.
        EXPECT_EQ(1, bench.controller.use_count()) << c.what;
        // The two steps bracket the delay: after 0.19 seconds nothing may have gone, after 0.21
        // seconds the removal must be complete. A changed delay in the controller needs both
        // numbers adjusted.
        bench.harness.advance(plat::Seconds(0.19));
        for (const auto& view : views) EXPECT_TRUE(bench.inGroup(view)) << c.what << ": too early";
        bench.harness.advance(plat::Seconds(0.02));
        size_t filed = 0;
        for (size_t i = 0; i < views.size(); ++i) {
            EXPECT_EQ(c.stay[i], bench.inGroup(views[i])) << c.what << ", view " << i;
            // Adds 1 for each view expected to stay. In the first case that is 3 of 5, so the two
            // cells' lists together must hold 3 entries; a view taken from the group but left in a
            // list would show up here.
            filed += c.stay[i];
        }
        EXPECT_EQ(filed, bench.controller->annotationViewsForKey(bench.left).size() +
                             bench.controller->annotationViewsForKey(bench.right).size())
            << c.what;
    }
}

TEST(AnnotationController, ARemovalDueAfterTheControllerWentDoesNothing) {
    ControllerBench bench;
    auto view = bench.show(Mark<CMKAnnHighlightObject>(7, 1, ValueList({plat::Rect(1, 1, 5, 5)})), bench.left);
    bench.controller->deleteAnnObject(view.get());
    // This drops the last owner, so the controller is destroyed while its removal is still
    // pending. The pending work must notice that and leave the view where it is.
    bench.controller.reset();
    bench.harness.advance(plat::Seconds(0.5));
    EXPECT_TRUE(bench.inGroup(view));
}

// Where annotations are known by their index on a page, removing one leaves a gap that the later
// ones must close. The views themselves are not checked here, just the numbers on the objects.
TEST(AnnotationController, ADeletionRenumbersThePagesLaterAnnotations) {
    ControllerBench bench;
    bench.delegate->crossPage = false;
    std::vector<std::shared_ptr<CMKAnnotationObject>> page2;
    for (uint64_t index = 0; index <= 5; ++index) {
        auto object = Mark<CMKAnnUnderlineObject>(0, 2, ValueList({plat::Rect(1, 1, 5, 5)}));
        object->setNIndex(index);
        page2.push_back(object);
        bench.show(object, bench.left);
    }
    // Index 5 is shown on both cells through one object.
    bench.show(page2[5], bench.right);
    auto page3 = Mark<CMKAnnUnderlineObject>(0, 3, ValueList({plat::Rect(1, 1, 5, 5)}));
    page3->setNIndex(4);
    bench.show(page3, bench.right);
    // The arguments are the index, then the page. Index 4 on page 3 is also greater than 3 and
    // guards against renumbering that ignores the page.
    bench.controller->removeAnnotAtIndexAtPage(3, 2);
    // Indexes 0 to 2 lie before the removed one and stay. The removed object keeps its 3, while 4
    // becomes 3 and 5 becomes 4.
    const uint64_t expected[] = {0, 1, 2, 3, 3, 4};
    for (size_t i = 0; i < page2.size(); ++i) EXPECT_EQ(expected[i], page2[i]->nIndex()) << "index " << i;
    EXPECT_EQ(4u, page3->nIndex());
}

// One annotation can be shown on two cells through two separate objects. A change made on one
// object must be carried to the other by the controller, and just where annotations are matched
// across pages.
TEST(AnnotationController, AChangedLookReachesTheOtherViewsOfTheSameAnnotation) {
    const plat::Color red = plat::Color::rgba(1, 0, 0), blue = plat::Color::rgba(0, 0, 1);
    struct Case {
        const char* what;
        bool crossPage;
        int32_t kind;
        bool copied;
    };
    const Case cases[] = {
        {"DRUX underline", true, CMKAnnTypeUnderline, true},
        {"DRUX cross-line", true, CMKAnnTypeDeleteline, true},
        {"DRUX highlight", true, CMKAnnTypeHighlight, true},
        {"PDF underline", false, CMKAnnTypeUnderline, false},
    };
    for (const Case& c : cases) {
        ControllerBench bench;
        bench.delegate->crossPage = c.crossPage;
        // Makes a new object on each call, so a colour seen on the sibling cannot have got there
        // through a shared object. Style and width are left at their defaults, both 1, which the
        // checks below rely on.
        auto make = [&](uint64_t id, int64_t page) -> std::shared_ptr<CMKAnnotationObject> {
            std::shared_ptr<CMKAnnotationObject> object;
            if (c.kind == CMKAnnTypeUnderline) object = Mark<CMKAnnUnderlineObject>(id, page);
            if (c.kind == CMKAnnTypeDeleteline) object = Mark<CMKAnnCrosslineObject>(id, page);
            if (c.kind == CMKAnnTypeHighlight) object = Mark<CMKAnnHighlightObject>(id, page);
            object->setDataArray(ValueList({plat::Rect(1, 1, 5, 5)}));
            object->setColor(red);
            return object;
        };
        auto changed = bench.show(make(9, 1), bench.left);
        auto sibling = bench.show(make(9, 2), bench.right);
        auto other = bench.show(make(10, 1), bench.left);
        changed->dataObject()->setColor(blue);
        // The highlight is not a line object, so for it the cast gives null and just the colour is
        // tested.
        if (auto line = std::dynamic_pointer_cast<CMKAnnLineObject>(changed->dataObject())) {
            line->setStyle(3);
            line->setWidth(4);
        }
        bench.delegate->take();
        bench.controller->updateAnnObject(changed.get());
        EXPECT_EQ(std::vector<std::string>{"updateAnnObject"}, bench.delegate->take()) << c.what;
        // Red has 0 in its blue channel and blue has 1, so this one channel tells whether the
        // colour was copied.
        EXPECT_EQ(c.copied ? blue.blue : red.blue, sibling->dataObject()->color()->blue) << c.what;
        if (auto line = std::dynamic_pointer_cast<CMKAnnLineObject>(sibling->dataObject())) {
            // Style 3 must arrive at the sibling, but its width must stay 1 although the changed
            // object now has 4. Copying the whole look would break this.
            EXPECT_EQ(c.copied ? 3 : 1, line->style()) << c.what;
            EXPECT_FLOAT_EQ(1, line->width()) << c.what << ": the width is its own";
        }
        // Row 10 sits on the same cell and page as the changed view, so this catches copying by
        // place instead of by identity.
        EXPECT_EQ(red.blue, other->dataObject()->color()->blue) << c.what;
    }
}

TEST(AnnotationController, AFinishedStrokeIsStoredThenFittedToItsPoints) {
    ControllerBench bench;
    // A null list makes the view cover the whole group, which is the state while a stroke is being
    // drawn.
    auto stroke = Mark<CMKAnnPencilObject>(0, 1);
    stroke->setWidth(3);
    auto view = bench.show(stroke, bench.left);
    ASSERT_TRUE(view);
    // Without points when it finishes, nothing is stored and the view stays.
    bench.delegate->take();
    bench.controller->doneAnnotation(view.get());
    EXPECT_TRUE(bench.delegate->take().empty());
    ExpectRect(bench.group->bounds(), view->frame(), "a stroke without points");
    // With points, the page controller stores the stroke first (and moves
    // its points into the group's coordinates); then the view is fitted.
    stroke->setDataArray(ValueList({plat::Point(1, 1)}));
    // Replaces the point set above during the delegate's call. If the controller measured the
    // stroke before that call, it would fit the view to (1, 1) and the frame check below would
    // fail.
    bench.delegate->onDone = [&](AnnotationView*) {
        stroke->setDataArray(ValueList({plat::Point(100, 200), plat::Point(140, 230), plat::Point(120, 260)}));
    };
    bench.controller->doneAnnotation(view.get());
    EXPECT_EQ(std::vector<std::string>{"doneAnnOjectWithView"}, bench.delegate->take());
    const double w = 5.5;
    // The points span x from 100 to 140 and y from 200 to 260. With 5.5 added on each side, the
    // frame is 51 × 71 at (94.5, 194.5).
    ExpectRect(plat::Rect(100 - w, 200 - w, 40 + 2 * w, 60 + 2 * w), view->frame(), "fitted");
    // The list is now relative to the fitted frame: (140, 230) less (94.5, 194.5) gives (45.5,
    // 35.5). The order of the points is kept, since it is the path of the stroke.
    EXPECT_EQ(ValueList({plat::Point(w, w), plat::Point(40 + w, 30 + w), plat::Point(20 + w, 60 + w)})->items(),
              stroke->dataArray()->items());

    // Other kinds pass nothing on.
    bench.delegate->take();
    auto highlight = bench.show(Mark<CMKAnnHighlightObject>(1, 1, ValueList({plat::Rect(1, 1, 5, 5)})), bench.left);
    bench.controller->doneAnnotation(highlight.get());
    EXPECT_TRUE(bench.delegate->take().empty());
}

// Compares three ways of taking views away: those inside a given parent, a single view, and all of
// them. In each, the view's place on screen and its entry in a cell's list have to go together.
TEST(AnnotationController, FilingAndRemovingViews) {
    ControllerBench bench;
    auto rect = ValueList({plat::Rect(1, 1, 5, 5)});
    auto a = bench.show(Mark<CMKAnnHighlightObject>(1, 1, rect->copy()), bench.left);
    auto b = bench.show(Mark<CMKAnnHighlightObject>(2, 2, rect->copy()), bench.right);
    // A view shown a second time in another place: the removal takes the
    // last entry of a list.
    auto elsewhere = plat::View::make(plat::Rect(0, 0, 100, 100));
    bench.harness.window()->addSubview(elsewhere);
    auto c = bench.show(Mark<CMKAnnHighlightObject>(3, 1, rect->copy()), bench.left);
    // Adding the view to another parent takes it out of the group but leaves it filed under the
    // left cell, so its list entry and its parent now disagree.
    elsewhere->addSubview(c);

    // The left list holds a and c at this point. Just a has the group as its parent, so a goes and
    // c keeps both its entry and its new parent.
    bench.controller->removeAnnotationViewsInView(bench.group);
    EXPECT_FALSE(bench.inGroup(a));
    EXPECT_FALSE(bench.inGroup(b));
    EXPECT_EQ(elsewhere.get(), c->superview());
    EXPECT_EQ(std::vector<std::shared_ptr<AnnotationView>>{c}, bench.controller->annotationViewsForKey(bench.left));
    EXPECT_TRUE(bench.controller->annotationViewsForKey(bench.right).empty());

    // Removes a single view from whatever parent it has, here the one outside the group, and from
    // its cell's list as well.
    bench.controller->removeAnnfromArray(c.get());
    EXPECT_EQ(nullptr, c->superview());
    EXPECT_TRUE(bench.controller->annotationViewsForKey(bench.left).empty());

    auto d = bench.show(Mark<CMKAnnHighlightObject>(4, 1, rect->copy()), bench.left);
    auto e = bench.show(Mark<CMKAnnHighlightObject>(5, 2, rect->copy()), bench.right);
    bench.controller->clearAnnotaionsView();
    EXPECT_FALSE(bench.inGroup(d));
    EXPECT_FALSE(bench.inGroup(e));
    EXPECT_TRUE(bench.controller->annotationViewsForKey(bench.left).empty());
}

TEST(AnnotationController, PageKeysAreTheCellsNotTheirPlace) {
    ControllerBench bench;
    auto first = bench.show(Mark<CMKAnnHighlightObject>(1, 1, ValueList({plat::Rect(1, 1, 5, 5)})), bench.left);
    // A new cell in the same place is another page key, even where the old
    // cell has gone.
    auto replacement = plat::View::make(bench.left->frame());
    bench.left->removeFromSuperview();
    bench.left.reset();
    bench.group->addSubview(replacement);
    EXPECT_TRUE(bench.controller->annotationViewsForKey(replacement).empty());
    EXPECT_FALSE(bench.controller->alreadyDrawedWithKey(first->dataObject(), replacement));
}

// These two functions supply the boxes from which frames are worked out. They are static, so no
// bench is needed, and null and empty lists must both give an empty rectangle.
TEST(AnnotationController, BoundingBoxes) {
    struct Case {
        const char* what;
        std::shared_ptr<plat::Array> list;
        bool points;
        plat::Rect box;
    };
    // The two rectangles reach from 2 to 15 and from 10 to 32, giving 13 × 22. The three points
    // reach from -1 to 6 and from 4 to 9, giving 7 × 5. The extra size of 1 applies to a single
    // point and is not added to a larger spread.
    const Case cases[] = {
        {"no rectangles", nullptr, false, plat::Rect()},
        {"empty rectangles", plat::Array::make(), false, plat::Rect()},
        {"one rectangle", ValueList({plat::Rect(3, 4, 5, 6)}), false, plat::Rect(3, 4, 5, 6)},
        {"rectangles", ValueList({plat::Rect(10, 10, 5, 5), plat::Rect(2, 12, 3, 20)}), false, plat::Rect(2, 10, 13, 22)},
        {"no points", nullptr, true, plat::Rect()},
        {"one point", ValueList({plat::Point(3, 4)}), true, plat::Rect(3, 4, 1, 1)},
        {"points", ValueList({plat::Point(3, 4), plat::Point(-1, 9), plat::Point(6, 5)}), true, plat::Rect(-1, 4, 7, 5)},
    };
    for (const Case& c : cases)
        ExpectRect(c.box,
                   c.points ? CMKAnnotationController::getBoundaryBoxfromPointsArray(c.list)
                            : CMKAnnotationController::getBoundaryBoxfromArray(c.list),
                   c.what);
}

TEST(AnnotationController, ANoteIsShownWhereThePageControllerPlacesIt) {
    for (bool tablet : {true, false}) {
        ControllerBench bench(tablet ? plat::DeviceProfile::tablet() : plat::DeviceProfile::phone667());
        const std::string device = tablet ? "tablet" : "phone";
        // The default rectangle has the tablet's size, so the phone's run needs its own group's
        // bounds here before a note is shown.
        bench.delegate->initNoteRect = bench.group->bounds();
        auto note = Mark<CMKAnnNoteObject>(3, 1);
        note->setStrContent(u"Remember the harbour");
        note->setAuthor(u"Ada");
        note->setCreatedTime(u"2026-03-04 05:06:07");
        auto view = std::dynamic_pointer_cast<AnnNoteView>(bench.show(note, bench.left));
        ASSERT_TRUE(view) << device;
        EXPECT_EQ(bench.group, view->parentView()) << device;
        EXPECT_FALSE(view->bOpened()) << device;
        // The anchor marks the lower edge of the closed note, so the view sits above it: its top
        // is 300 less the closed height.
        ExpectRect(plat::Rect(40, 300 - AnnNoteView::kClosedHeight, AnnNoteView::kClosedWidth,
                              AnnNoteView::kClosedHeight),
                   view->frame(), device + ": closed at its anchor");
        EXPECT_EQ(u"Ada", view->authorlabel()->text()) << device;
        EXPECT_EQ(u"Remember the harbour", view->textViewRemarkContent()->text()) << device;
        EXPECT_EQ(u"2026-03-04 05:06:07", view->timelabel()->text()) << device;

        // A new note: the device's name and the time now; opened at once.
        auto fresh = Mark<CMKAnnNoteObject>(0, 1);
        // Neither author nor time is set on this one, which makes the controller fill them in. The
        // open flag on the object makes the view unfold while it is being shown.
        fresh->setBOpened(true);
        bench.delegate->take();
        auto opened = std::dynamic_pointer_cast<AnnNoteView>(bench.show(fresh, bench.right));
        ASSERT_TRUE(opened) << device;
        EXPECT_TRUE(opened->bOpened()) << device;
        EXPECT_EQ(plat::str::fromUtf8(plat::Device::profile().deviceName), opened->authorlabel()->text()) << device;
        // Checks the shape of the time and not its value, so the test does not depend on the
        // clock.
        EXPECT_TRUE(std::regex_match(plat::str::toUtf8(opened->timelabel()->text()),
                                     std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")))
            << device << ": " << plat::str::toUtf8(opened->timelabel()->text());
        // The anchor is asked for first, because without it no view is made at all. The end of
        // opening is already logged although the clock has not been moved.
        EXPECT_EQ((std::vector<std::string>{"getNotePositionInViewToPoint", "openNoteBegin", "openNoteEnd"}),
                  bench.delegate->take())
            << device;

        // Without an anchor there is no note.
        bench.delegate->noteAnchor.reset();
        EXPECT_FALSE(bench.show(Mark<CMKAnnNoteObject>(4, 1), bench.left)) << device;
    }
}

TEST(AnnotationController, AClosedNoteFoldsBackToItsAnchor) {
    struct Case {
        const char* what;
        std::optional<plat::Point> anchor;
        plat::Point closedAt;
    };
    const Case cases[] = {
        {"anchor known", plat::Point(120, 330), plat::Point(120, 330)},
        {"anchor lost", std::nullopt, plat::Point(0, 0)},
    };
    // Each note starts open, so closing it has a real change to make. The anchor is replaced after
    // showing, because a note without one at the start would never get a view.
    for (const Case& c : cases) {
        ControllerBench bench;
        auto note = Mark<CMKAnnNoteObject>(3, 1);
        note->setBOpened(true);
        auto view = std::dynamic_pointer_cast<AnnNoteView>(bench.show(note, bench.left));
        ASSERT_TRUE(view) << c.what;
        // The text goes into the view's field alone. Closing has to copy it to the annotation
        // object, or what the reader typed would be lost.
        view->textViewRemarkContent()->setText(u"typed");
        bench.delegate->noteAnchor = c.anchor;
        bench.delegate->take();
        bench.controller->closeView(view.get());
        // Moves the clock well forward so that any folding animation or delayed step has finished
        // before the frame is compared.
        bench.harness.advance(plat::Seconds(2));
        // Storing comes first, then the anchor is asked for again, since it may have moved since
        // the note was opened. A refused anchor does not stop the closing.
        EXPECT_EQ((std::vector<std::string>{"doneAnnOjectWithView", "getNotePositionInViewToPoint", "closingNoteBegin"}),
                  bench.delegate->take())
            << c.what;
        EXPECT_FALSE(view->bOpened()) << c.what;
        EXPECT_EQ(u"typed", note->strContent()) << c.what;
        // With the anchor lost the note folds to (0, 0), which puts its top above the group's edge
        // by the closed height.
        ExpectRect(plat::Rect(c.closedAt.x, c.closedAt.y - AnnNoteView::kClosedHeight, AnnNoteView::kClosedWidth,
                              AnnNoteView::kClosedHeight),
                   view->frame(), c.what);
    }
    // Closing another kind only tells the page controller.
    ControllerBench bench;
    auto highlight = bench.show(Mark<CMKAnnHighlightObject>(1, 1, ValueList({plat::Rect(1, 1, 5, 5)})), bench.left);
    bench.delegate->take();
    bench.controller->closeView(highlight.get());
    EXPECT_EQ(std::vector<std::string>{"doneAnnOjectWithView"}, bench.delegate->take());
}

TEST(AnnotationController, TheViewsEventsReachThePageController) {
    ControllerBench bench;
    auto view = bench.show(Mark<CMKAnnHighlightObject>(1, 1, ValueList({plat::Rect(1, 1, 5, 5)})), bench.left);
    AnnotationView* v = view.get();
    // The views reach the controller through this interface, so the calls are made through it too.
    // Several names differ on the two sides, for example openedNote comes out as openNoteEnd.
    AnnViewDelegate& relay = *bench.controller;
    struct Case {
        std::function<void()> call;
        std::string passed;
    };
    bool down = true;
    // The calls capture the local variables by reference and run later in the loop, so those
    // variables must stay in scope until it ends. Calls with a result also check the value the
    // delegate returned.
    const Case cases[] = {
        {[&] { relay.touchPencilBegan(v); }, "touchPencilBegan"},
        {[&] { relay.touchPencilEnd(v); }, "touchPencilEnd"},
        {[&] { relay.closingNotebegin(v); }, "closingNoteBegin"},
        {[&] { ExpectRect(plat::Rect(1, 2, 3, 4), relay.openingNote(v), "openingNote"); }, "openNoteBegin"},
        {[&] { relay.openedNote(v); }, "openNoteEnd"},
        {[&] { relay.deleteNote(v); }, "deleteNote"},
        {[&] { EXPECT_TRUE(relay.isShowEditMenu()); }, "isShowEditMenu"},
        {[&] { relay.cancelEditMenu(true); }, "cancelEditMenu:1"},
        {[&] { relay.didShowEditMenu(v); }, "didShowEditMenu"},
        {[&] { relay.shareMenu(v); }, "shareMenu"},
        {[&] {
             ExpectRect(plat::Rect(5, 6, 7, 8), relay.getEditMenuRectBDown(plat::Array::make(), &down), "menu rect");
             EXPECT_FALSE(down);
         },
         "getEditMenuRectBDown"},
        {[&] { EXPECT_EQ(bench.delegate->menuView, relay.getShowMenuView()); }, "getShowMenuView"},
        {[&] { EXPECT_TRUE(relay.isShowShareMenu()); }, "isShowShareMenu"},
    };
    for (const Case& c : cases) {
        bench.delegate->take();
        c.call();
        // Compares the whole log, so an event that arrived twice or brought another call with it
        // would fail as well.
        EXPECT_EQ(std::vector<std::string>{c.passed}, bench.delegate->take());
    }
    // Without a page controller every answer is empty.
    bench.controller->setDelegate({});
    EXPECT_FALSE(relay.isShowEditMenu());
    EXPECT_EQ(nullptr, relay.getShowMenuView());
    ExpectRect(plat::Rect(), relay.openingNote(v), "no delegate");
}

}  // namespace
