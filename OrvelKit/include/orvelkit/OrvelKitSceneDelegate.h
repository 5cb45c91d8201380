// OrvelKitSceneDelegate: what the reading application hears from an open
// book's scene (CMKScene). Every message is optional: a delegate overrides
// the ones it wants, and the others do nothing; isPageBreakExists answers
// nothing unless overridden, which the scene reads as "no".
//
// Threads. Taps, turns, menus and the page controller's reports arrive on
// the main thread. The engine's background reports (processingCatalog,
// completedCatalog, startingProcessPages, processingPages,
// savePagesBreakInfo, isPageBreakExists) arrive on the engine's background
// thread; a delegate that needs main for them may hand them over with
// MainLoop::invokeAndWait or post: the scene's own waits on main serve such
// hand-offs, so even a release of the scene never deadlocks on them.
//
// The scene holds its delegate weakly.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "core/Geometry.h"
#include "core/Value.h"

class OrvelKitSceneDelegate {
public:
    virtual ~OrvelKitSceneDelegate() = default;

    // A plain tap, at its point in the scene's view.
    virtual void singleTap(plat::Point) {}
    // Declared for the application; the scene never sends these four.
    virtual void doubleTap(plat::Point) {}
    virtual void touchMovingHorizontalWithPoints(int64_t, const plat::Value&) {}
    virtual void toucHMovingVerticalWithPoints(int64_t, const plat::Value&) {}
    virtual void didClosedDoc() {}

    virtual void didTurnPage() {}
    // Progress of the table of contents, 0 to 1 (background thread).
    virtual void processingCatalog(double) {}
    // The table of contents is built (background thread).
    virtual void completedCatalog() {}
    virtual void changedStrategy() {}
    virtual void popAnnotationViewController() {}
    virtual void didSelectedAnnotationViewController() {}
    // An annotation of the kind was added.
    virtual void didAnnotated(int64_t) {}

    // The four annotation styles to keep ("Highlight", "DeleteLine",
    // "UnderLine", "Freehand"; a key is absent when its style is unset),
    // sent when the scene is released.
    virtual void saveAnnData(const std::shared_ptr<plat::Dict>&) {}
    // The book closed without keeping the reader's marks: writing them
    // failed, or the book's own marks could not be read and were not
    // written over. What the book held is left as it was; a DRUX book's
    // marks of this session wait in the working table for its next
    // opening. Sent by the release (or a new open) that closed the book.
    virtual void didFailToSaveAnnotations() {}
    // The brightness to keep, at the end of a brightness drag.
    virtual void saveLightDegree(double) {}
    virtual void selectShareItem(const plat::Str&) {}
    virtual void selectDictionaryItem(const plat::Value&) {}
    // The current page has been drawn.
    virtual void donePageDrawing() {}
    virtual void updateFixedSettings() {}

    // Page breaks (background thread): the computation starts, its
    // progress (0 to 1), its result (passed on unchanged), and whether the
    // application already keeps the breaks of the layout at this scale.
    virtual void startingProcessPages() {}
    virtual void processingPages(double) {}
    virtual void savePagesBreakInfo(const std::shared_ptr<plat::Array>&) {}
    virtual std::optional<bool> isPageBreakExists(double) { return std::nullopt; }
};
